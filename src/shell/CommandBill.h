#pragma once
// The current bill (colbills.Item(1)) as the main window's commands reach it through its BillContext, with
// the errors of the command handler. What needs the bill's window (its grid and members) is in
// CommandBillWindow.h; a bill opened without a window (the headless bill of the test driver) has none, and
// the commands then leave out what only the window would show.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>

class BillContext;
struct BillData;

// The current bill. While no bill is open the lookup fails as colbills.Item(1) does: error 9.
BillContext& CommandBill();
// What the open keeps of the current bill (cData and its clones), for the commands that replace them.
// Error 9 without a bill, 91 for a bill that keeps none.
BillData& CommandBillData();

// Members of the current bill as the command table calls them; each fails with error 9 while no bill is
// open.
QString CurrentBill_ID();
void CurrentBill_ResortBill(qint32 item, int row);

// A field of the current row; error 3021 (the recordset's own description) when there is no current row.
QVariant CurrentField(const jet::RecordsetPtr& rs, const QString& name);
// Raises the error a routine returned (nothing for 0).
void RaiseIfFailed(int number, const QString& description);

// Requeries cData and puts the grid back on the item that is current (through the installed
// CommandWindows); a bill without a window is requeried alone.
void RequeryCurrentBill();

// Ticks or unticks a tool of the main window's bar; nothing when it is not there.
void SetToolChecked(const char* band, const char* key, bool checked);

// Closes the dimension window of the current bill (the first of coldims) and unticks its tool.
void CloseDimensionWindow();
