#pragma once
// The current bill (colbills.Item(1)) as the main window's commands reach it: through its BillContext, and
// through its window where a command needs the bill grid or another member of the window. A bill opened
// without a window (the headless bill of the test driver) has no grid; the commands then leave out what only
// the grid would show.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>

class BillContext;
struct BillData;
class frmBill2;
namespace bars {
class Tool;
}
namespace grid {
class Grid;
}

// The current bill. While no bill is open the lookup fails as colbills.Item(1) does: error 9.
BillContext& CommandBill();
// The window of the current bill, or nullptr for a bill without one (and when no bill is open).
frmBill2* CommandBillWindow();
// Its bill grid, or nullptr.
grid::Grid* CommandBillGrid();
// What the open keeps of the current bill (cData and its clones), for the commands that replace them.
// Error 9 without a bill, 91 for a bill that keeps none.
BillData& CommandBillData();

// Members of the current bill as the command table calls them. Each fails with error 9 while no bill is
// open, and with error 91 for a bill without a window where the member needs one.
grid::Grid* CurrentBill_grdBill();
QString CurrentBill_ID();
void CurrentBill_CommitPendingEdit(); // writes the bill grid's pending edit (nothing without a bill)
void CurrentBill_FNSortAsEntered();
void CurrentBill_AsAbove();
void CurrentBill_LowerGridBill(const QString& path); // another project in the lower grid
void CurrentBill_LowerGridLibrary();                 // the library LastDlib in the lower grid
void CurrentBill_ResortBill(qint32 item, int row);
void CurrentBill_Undo();
void CurrentBill_InsertItem(const QString& text);
int CurrentBill_SelectedRowCount();
void CurrentBill_DeleteMultipleRows();
void CurrentBill_DeleteSingleRow();

// A field of the current row; error 3021 (the recordset's own description) when there is no current row.
QVariant CurrentField(const jet::RecordsetPtr& rs, const QString& name);
// Raises the error a routine returned (nothing for 0).
void RaiseIfFailed(int number, const QString& description);

// Requeries cData and puts the grid back on the item that is current (RequeryKeepPosition); a bill without
// a window is requeried alone.
void RequeryCurrentBill();

// A tool of the main window's bar by band and key, or nullptr (no main window, or no such tool).
bars::Tool* MainTool(const char* band, const char* key);
// Ticks or unticks a tool; nothing when it is not there.
void SetToolChecked(const char* band, const char* key, bool checked);
