#pragma once
// The per-user settings store: text values under (program, section, key), one INI file per program in the
// user's configuration folder. Section and key names are compared without regard to case: a name keeps the
// spelling it was first written with, and later reads and writes in any case reach the same entry.

#include <QList>
#include <QPair>
#include <QString>

namespace settings {

struct Key;

// The folder holding the store's files; empty restores the user's configuration folder. Tests point it at a
// temporary folder.
void SetStoreFolder(const QString& folder);
QString StoreFolder();
// The INI file of one program: StoreFolder() + "/" + app + ".ini".
QString StoreFile(const QString& app);

// The value, or `defaultValue` when the section or key is missing.
QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue = {});
// Writes the value, creating section and key as needed.
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
// A setting of the table (SettingKeys.h): its stored text, or its default when it is missing; a folder's
// default is below `dataFolder`.
QString Read(const QString& app, const Key& key, const QString& dataFolder = {});
void Save(const QString& app, const Key& key, const QString& value);
// Removes one key, or with an empty key the whole section. Missing names are not an error.
void DeleteSetting(const QString& app, const QString& section, const QString& key = {});
// The section's keys and values, sorted by key name ("10" before "2"); empty when the section is missing.
QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section);

// While one lives, writes and removals are held in memory (reads see them) and each program's file is written
// once, when the last one ends: quitting stores many window positions and grid layouts at a time.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

} // namespace settings
