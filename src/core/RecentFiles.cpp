#include "core/RecentFiles.h"

#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"

#include <QFileInfo>

namespace {

constexpr int kSlots = 21;
constexpr int kMenuEntries = 6;

bool HasDocumentExtension(const QString& path) {
    const QString ext = path.right(4);
    return ext == QLatin1String(".dvp") || ext == QLatin1String(".dvl") || ext == QLatin1String(".dvt") ||
           ext == QLatin1String(".dvr");
}

bars::Band* MenuBand(const QString& key) {
    return MainActiveBar ? MainActiveBar->FindBand(key) : nullptr;
}

void RemoveTool(bars::Band& band, const QString& key) {
    const int index = band.IndexOf(key);
    if (index >= 0) band.RemoveTool(index);
}

// Every recent-file entry of the band (a tool whose key is a document's path), whether or not the list
// still holds its path: after the list changed, the menu may show entries the list no longer has.
void RemoveEntries(bars::Band& band) {
    for (int i = band.Count() - 1; i >= 0; --i)
        if (HasDocumentExtension(band.Tools(i)->Name())) band.RemoveTool(i);
}

// Up to six entries, then "tSep2" and "tExit", at the end of the band.
void AppendEntries(bars::Band& band) {
    bars::ActiveBar& bar = *band.Bar();
    for (int slot = 0; slot < kMenuEntries && !MRUList[slot].isEmpty(); ++slot) {
        bars::Tool* tool = band.AddTool(NextToolID(bar.ToolIds()), MRUList[slot]);
        if (tool) tool->SetCaption(QStringLiteral("&%1 %2").arg(slot + 1).arg(MRUList[slot]));
    }
    band.AddTool(NextToolID(bar.ToolIds()), QStringLiteral("tSep2"), bars::ToolKind::Separator);
    if (bars::Tool* exit = band.AddTool(NextToolID(bar.ToolIds()), QStringLiteral("tExit")))
        exit->SetCaption(QStringLiteral("E&xit"));
}

} // namespace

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
    for (int i = kSlots - 1; i >= 1; --i)
        list[i] = list[i - 1];
}

void ClearMRU(const QString& section, MRUArray& list) {
    DeleteSetting(section);
    RemoveMainMRUMenu();
    for (QString& slot : list)
        slot.clear();
}

void RebuildMainMRUMenu() {
    bars::Band* band = MenuBand(QStringLiteral("mainFile"));
    if (!band) return;
    RemoveEntries(*band);
    RemoveTool(*band, QStringLiteral("tSep2"));
    RemoveTool(*band, QStringLiteral("tExit"));
    AppendEntries(*band);
    band->Bar()->RecalcLayout();
}

void RemoveMainMRUMenu() {
    bars::Band* band = MenuBand(QStringLiteral("mainFile"));
    if (!band) return;
    RemoveEntries(*band);
    RemoveTool(*band, QStringLiteral("tSep2"));
    band->Bar()->RecalcLayout();
}

void RebuildBillMRUMenu() {
    bars::Band* band = MenuBand(QStringLiteral("pfrmFile"));
    if (!band) return;
    const int first = band->IndexOf(QStringLiteral("tSep1"));
    const int last = band->IndexOf(QStringLiteral("tSep2"));
    if (first >= 0 && last > first)
        for (int i = last - 1; i > first; --i)
            band->RemoveTool(i);
    RemoveEntries(*band);
    RemoveTool(*band, QStringLiteral("tSep2"));
    RemoveTool(*band, QStringLiteral("tExit"));
    AppendEntries(*band);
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
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}
