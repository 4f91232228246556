/*
 * Hands deletion and undo to functions outside the window, all three given the same deletedItems_,
 * so that Undo works from what the deletions recorded there.
 */
#include "bill/BillUndo.h"
#include "bill/frmBill2.h"
#include "core/FormHelpers.h"

// ---- Members of the bill window ----

int frmBill2::DeleteSingleRow() {
    return DeleteCurrentItem(*this, deletedItems_, Rows());
}

int frmBill2::DeleteMultipleRows() {
    return DeleteSelectedItems(*this, deletedItems_, Rows());
}

int frmBill2::Undo() {
    return UndoLastDeletion(*this, deletedItems_, Rows());
}

void frmBill2::ShowTitle(bool bShow) {
    ShowTitleBar(this, bShow);
    if (bShow) setWindowTitle("BILL - " + d_.ID);
    Form_Resize();
}
