#include "platform/settings/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace settings {
namespace {

QString g_folder;

// The stored spelling of `name` among `names`, or `name` itself when none matches.
QString Stored(const QStringList& names, const QString& name) {
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return name;
}

bool Contains(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

QString ValueText(const QVariant& v) {
    // An unquoted value with commas, written by hand, reads back as a list: keep it as the text it was.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

} // namespace

void SetStoreFolder(const QString& folder) {
    g_folder = folder;
}

QString StoreFolder() {
    if (!g_folder.isEmpty()) return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Dunvary");
}

QString StoreFile(const QString& app) {
    return QDir(StoreFolder()).filePath(app + QStringLiteral(".ini"));
}

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue) {
    QSettings s(StoreFile(app), QSettings::IniFormat);
    const QStringList groups = s.childGroups();
    if (!Contains(groups, section)) return defaultValue;
    s.beginGroup(Stored(groups, section));
    const QStringList keys = s.childKeys();
    if (!Contains(keys, key)) return defaultValue;
    return ValueText(s.value(Stored(keys, key)));
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    QDir().mkpath(StoreFolder());
    QSettings s(StoreFile(app), QSettings::IniFormat);
    s.beginGroup(Stored(s.childGroups(), section));
    s.setValue(Stored(s.childKeys(), key), value);
    s.endGroup();
    s.sync();
}

void DeleteSetting(const QString& app, const QString& section, const QString& key) {
    QSettings s(StoreFile(app), QSettings::IniFormat);
    const QStringList groups = s.childGroups();
    if (!Contains(groups, section)) return;
    if (key.isEmpty()) {
        s.remove(Stored(groups, section));
    } else {
        s.beginGroup(Stored(groups, section));
        const QStringList keys = s.childKeys();
        if (Contains(keys, key)) s.remove(Stored(keys, key));
        s.endGroup();
    }
    s.sync();
}

QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section) {
    QList<QPair<QString, QString>> out;
    QSettings s(StoreFile(app), QSettings::IniFormat);
    const QStringList groups = s.childGroups();
    if (!Contains(groups, section)) return out;
    s.beginGroup(Stored(groups, section));
    for (const QString& k : s.childKeys())
        out.append({k, ValueText(s.value(k))});
    return out;
}

} // namespace settings
