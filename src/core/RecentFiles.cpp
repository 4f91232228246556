/*
 * Keeps the recent-files list in an array the caller owns, and splits paths for other code.
 * AddToMRU builds on the shift, find and remove functions; the changes stay in memory until
 * SaveMRU writes them.
 */
#include "core/RecentFiles.h"

#include "core/mdlGlobal.h"

#include <QFileInfo>

namespace {

// Must equal the size of MRUArray, because the loops index the array by it unchecked.
constexpr int kSlots = 21;

} // namespace

bool HasDocumentExtension(const QString& path) {
    const QString ext = path.right(4);
    return ext == QLatin1String(".dvp") || ext == QLatin1String(".dvl") || ext == QLatin1String(".dvt") ||
           ext == QLatin1String(".dvr");
}

void LoadMRU(const QString& section, MRUArray& list) {
    for (int slot = 0; slot < kSlots; ++slot) {
        const QString value = GetSetting(section, QString::number(slot), QString());
        if (value.isEmpty()) break;
        if (HasDocumentExtension(value)) list[slot] = value;
    }
}

void SaveMRU(const QString& section, const MRUArray& list) {
    for (int slot = 0; slot < kSlots; ++slot)
        SaveSetting(section, QString::number(slot), list[slot]);
}

qint16 FindInMRU(const QString& path, const MRUArray& list) {
    for (int slot = 1; slot < kSlots; ++slot)
        if (list[slot].compare(path, Qt::CaseInsensitive) == 0) return static_cast<qint16>(slot);
    return -1;
}

void AddToMRU(const QString& path, MRUArray& list) {
    ShiftMRUDown(list);
    list[0] = path;
    // A path that was in slot 2 is in slot 3 after the shift, so 3 is found and removed. The new
    // entry in slot 0 is not searched.
    const int k = FindInMRU(path, list);
    if (k > 0) RemoveMRUEntry(k, list);
}

void RemoveMRUEntry(int slot, MRUArray& list) {
    if (slot < 0 || slot >= kSlots) return;
    for (int i = slot; i < kSlots - 1; ++i)
        list[i] = list[i + 1];
    list[kSlots - 1].clear();
}

void ShiftMRUDown(MRUArray& list) {
    // Runs from the end so that each text is copied before it is overwritten.
    for (int i = kSlots - 1; i >= 1; --i)
        list[i] = list[i - 1];
}

bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString GetFileNamePart(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString GetFolderPart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString folder = slash >= 0 ? path.left(slash) : QString();
    // Keeps "a//b.dvp" at "a/" instead of doubling the slash.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}
