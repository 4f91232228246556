/*
 * Shows or hides the band barMain, doing nothing while the bar or band is missing, and passes on
 * the menu rebuild.
 */
#include "library/ActiveBarLibraryMainWindow.h"

#include "core/RecentFilesMenus.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"

void ActiveBarLibraryMainWindow::SetMainBandVisible(bool visible) {
    if (!MainActiveBar) return;
    if (bars::Band* band = MainActiveBar->FindBand(QStringLiteral("barMain"))) band->SetVisible(visible);
}

void ActiveBarLibraryMainWindow::RebuildRecentFilesMenu() {
    RebuildMainMRUMenu();
}
