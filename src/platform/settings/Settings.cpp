#include "platform/settings/Settings.h"

#include "platform/settings/SettingKeys.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <map>
#include <memory>

namespace settings {
namespace {

QString g_folder;
int g_batchDepth = 0;
// The files held open by a batch, by path; written when the batch ends.
std::map<QString, std::unique_ptr<QSettings>> g_held;

// The store of one program: the batch's held one, or `own` made for this call alone. Within a batch every
// call must use the held one: opening the file anew writes what is held.
QSettings& Store(const QString& app, std::unique_ptr<QSettings>& own) {
    const QString file = StoreFile(app);
    if (g_batchDepth > 0) {
        std::unique_ptr<QSettings>& held = g_held[file];
        if (!held) held = std::make_unique<QSettings>(file, QSettings::IniFormat);
        return *held;
    }
    own = std::make_unique<QSettings>(file, QSettings::IniFormat);
    return *own;
}

void Written(QSettings& s) {
    if (g_batchDepth == 0) s.sync();
}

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
    std::unique_ptr<QSettings> own;
    QSettings& s = Store(app, own);
    const QStringList groups = s.childGroups();
    if (!Contains(groups, section)) return defaultValue;
    s.beginGroup(Stored(groups, section));
    const QStringList keys = s.childKeys();
    const QString value = Contains(keys, key) ? ValueText(s.value(Stored(keys, key))) : defaultValue;
    s.endGroup();
    return value;
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    QDir().mkpath(StoreFolder());
    std::unique_ptr<QSettings> own;
    QSettings& s = Store(app, own);
    s.beginGroup(Stored(s.childGroups(), section));
    s.setValue(Stored(s.childKeys(), key), value);
    s.endGroup();
    Written(s);
}

QString Read(const QString& app, const Key& key, const QString& dataFolder) {
    QString fallback = QString::fromLatin1(key.defaultValue);
    if (key.type == Type::Folder) fallback.prepend(dataFolder);
    return GetSetting(app, QString::fromLatin1(key.section), QString::fromLatin1(key.name), fallback);
}

void Save(const QString& app, const Key& key, const QString& value) {
    SaveSetting(app, QString::fromLatin1(key.section), QString::fromLatin1(key.name), value);
}

void DeleteSetting(const QString& app, const QString& section, const QString& key) {
    std::unique_ptr<QSettings> own;
    QSettings& s = Store(app, own);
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
    Written(s);
}

QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section) {
    QList<QPair<QString, QString>> out;
    std::unique_ptr<QSettings> own;
    QSettings& s = Store(app, own);
    const QStringList groups = s.childGroups();
    if (!Contains(groups, section)) return out;
    s.beginGroup(Stored(groups, section));
    for (const QString& k : s.childKeys())
        out.append({k, ValueText(s.value(k))});
    s.endGroup();
    return out;
}

Batch::Batch() {
    ++g_batchDepth;
}

Batch::~Batch() {
    if (--g_batchDepth > 0) return;
    for (auto& [file, held] : g_held)
        held->sync();
    g_held.clear();
}

} // namespace settings
