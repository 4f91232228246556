/*
 * Reaches the current bill's window by casting the bill to frmBill2 and passes the commands' calls
 * on to it. Two lookups serve two needs: CommandBillWindow gives nullptr for callers that can do
 * without a window, CommandBillWindowOrRaise throws for members that need one. Error numbers the
 * window returns become CommandErrors through RaiseIfFailed.
 */
#include "shell/CommandBillWindow.h"

#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"
#include "shell/CommandBill.h"
#include "shell/CommandError.h"

frmBill2* CommandBillWindow() {
    // Null for no bill and for a bill of another class alike; a caller that must tell them apart
    // calls CommandBill first.
    return dynamic_cast<frmBill2*>(CurrentBill());
}

grid::Grid* CommandBillGrid() {
    frmBill2* window = CommandBillWindow();
    return window ? window->grdBill : nullptr;
}

namespace {

frmBill2& CommandBillWindowOrRaise() {
    // Called for its error 9 alone, so that a null window below can only mean a bill without one.
    CommandBill();
    frmBill2* window = CommandBillWindow();
    if (!window) RaiseObjectNotSet();
    return *window;
}

} // namespace

grid::Grid* CurrentBill_grdBill() {
    return CommandBillWindowOrRaise().grdBill;
}

bool CurrentBill_CommitPendingEdit() {
    frmBill2* window = CurrentBill() ? CommandBillWindow() : nullptr;
    // Only Kept, an edit still held, gives false; with no window there is nothing to hold a
    // command back.
    return !window || window->SettleEdit(grid::EditEnd::RowMove) != grid::Settled::Kept;
}

void CurrentBill_FNSortAsEntered() {
    CommandBillWindowOrRaise().FNSortAsEntered();
}

void CurrentBill_AsAbove() {
    CommandBillWindowOrRaise().AsAbove();
}

void CurrentBill_LowerGridBill(const QString& path) {
    // A window without a lower grid is passed over silently, unlike a missing window, which
    // raises.
    if (BillLowerGrid* lower = CommandBillWindowOrRaise().LowerGrid()) lower->LowerGridBill(path);
}

void CurrentBill_LowerGridLibrary() {
    if (BillLowerGrid* lower = CommandBillWindowOrRaise().LowerGrid()) lower->LowerGridLibrary();
}

void CurrentBill_Undo() {
    RaiseIfFailed(CommandBillWindowOrRaise().Undo(), LastErrorText);
}

void CurrentBill_InsertItem(const QString& text) {
    RaiseIfFailed(CommandBillWindowOrRaise().InsertItem(text), LastErrorText);
}

int CurrentBill_SelectedRowCount() {
    return int(CommandBillWindowOrRaise().grdBill->SelBookmarks().size());
}

void CurrentBill_DeleteMultipleRows() {
    RaiseIfFailed(CommandBillWindowOrRaise().DeleteMultipleRows(), LastErrorText);
}

void CurrentBill_DeleteSingleRow() {
    RaiseIfFailed(CommandBillWindowOrRaise().DeleteSingleRow(), LastErrorText);
}
