#include "core/RecentFilesMenus.h"

#include "core/FormHelpers.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"

namespace {

constexpr int kMenuEntries = 6;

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
