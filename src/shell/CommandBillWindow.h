#pragma once
// The current bill's window as the main window's commands reach it where a command needs the bill grid or
// another member of the window (the bill itself is in CommandBill.h). A bill opened without a window (the
// headless bill of the test driver) has no grid; the commands then leave out what only the grid would show.

#include <QString>

class frmBill2;
namespace grid {
class Grid;
}

// The window of the current bill, or nullptr for a bill without one (and when no bill is open).
frmBill2* CommandBillWindow();
// Its bill grid, or nullptr.
grid::Grid* CommandBillGrid();

// Members of the current bill's window as the command table calls them. Each fails with error 9 while no
// bill is open, and with error 91 for a bill without a window where the member needs one.
grid::Grid* CurrentBill_grdBill();
// Writes the bill row's held edit whole (nothing without a bill); false when the file refused it (said,
// kept).
bool CurrentBill_CommitPendingEdit();
void CurrentBill_FNSortAsEntered();
void CurrentBill_AsAbove();
void CurrentBill_LowerGridBill(const QString& path); // another project in the lower grid
void CurrentBill_LowerGridLibrary();                 // the library LastDlib in the lower grid
void CurrentBill_Undo();
void CurrentBill_InsertItem(const QString& text);
int CurrentBill_SelectedRowCount();
void CurrentBill_DeleteMultipleRows();
void CurrentBill_DeleteSingleRow();
