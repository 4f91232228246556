#include "platform/settings/Settings.h"

#include "platform/settings/SettingKeys.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

namespace settings {
namespace {

QString g_folder;
int g_batchDepth = 0;
// One settings object for each file, made once, and the lock that keeps one thread at a time in them.
// Never destroyed: nothing is left to write once the program ends, and the toolkit's own tables of settings
// files may be gone by then.
std::recursive_mutex g_mutex;
std::map<QString, std::unique_ptr<QSettings>>& Kept() {
    static auto* kept = new std::map<QString, std::unique_ptr<QSettings>>;
    return *kept;
}

// The store of one program, read afresh at each use outside a batch (sync() reads the file again when another
// program changed it, as a new object would), kept from one use to the next: a settings object made while
// memory runs short fails inside the toolkit instead of throwing. Within a batch what is set is held until
// the batch ends. `lock` keeps the store to this thread while it lives.
QSettings& Store(const QString& app, std::unique_lock<std::recursive_mutex>& lock) {
    lock = std::unique_lock(g_mutex);
    std::unique_ptr<QSettings>& kept = Kept()[StoreFile(app)];
    if (!kept) {
        kept = std::make_unique<QSettings>(StoreFile(app), QSettings::IniFormat);
    } else if (g_batchDepth == 0) {
        kept->sync();
    }
    // A use cut short (a shortage thrown) may have left a group open.
    while (!kept->group().isEmpty())
        kept->endGroup();
    return *kept;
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
    std::unique_lock<std::recursive_mutex> lock;
    QSettings& s = Store(app, lock);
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
    std::unique_lock<std::recursive_mutex> lock;
    QSettings& s = Store(app, lock);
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
    std::unique_lock<std::recursive_mutex> lock;
    QSettings& s = Store(app, lock);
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
    std::unique_lock<std::recursive_mutex> lock;
    QSettings& s = Store(app, lock);
    const QStringList groups = s.childGroups();
    if (!Contains(groups, section)) return out;
    s.beginGroup(Stored(groups, section));
    for (const QString& k : s.childKeys())
        out.append({k, ValueText(s.value(k))});
    s.endGroup();
    return out;
}

Batch::Batch() {
    const std::lock_guard lock(g_mutex);
    ++g_batchDepth;
}

Batch::~Batch() {
    const std::lock_guard lock(g_mutex);
    if (--g_batchDepth > 0) return;
    for (auto& [file, kept] : Kept())
        kept->sync();
}

} // namespace settings
