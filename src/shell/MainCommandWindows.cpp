/*
 * Passes the requests of windowless commands on to the grid and window functions, keeping no
 * state.
 */
#include "shell/MainCommandWindows.h"

#include "core/GridHelpers.h"
#include "resources/analysis/frmResAnalysis.h"
#include "shell/CommandBillWindow.h"
#include "shell/frmMain.h"

// Without a bill grid nothing is requeried and the result is false.
bool MainCommandWindows::RequeryKeepingGridPosition(const jet::RecordsetPtr& cData) {
    grid::Grid* g = CommandBillGrid();
    if (!g) return false;
    RequeryKeepPosition(cData, g);
    return true;
}

// The leading :: in the body picks the free function; without it the method would call itself.
void MainCommandWindows::ShowResAnalysis(const QString& ID) {
    ::ShowResAnalysis(ID);
}

void MainCommandWindows::UnloadWindows(const QString& formName) {
    UnloadForm(formName);
}
