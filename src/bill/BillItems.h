#pragma once
// The item commands of the bill window that run without it: the "as above" code rule, special rows, the
// copy of another project's dimension rows into an item and the plugged rate cleared. The window's members
// (frmBill2.h) call these; tests drive them over a headless bill. What reads the grid: bill/frmBill2Items.h.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>
#include <optional>

class BillContext;
class BillOpenHost;
struct BillData;

// The "as above" rule: the current code continued from the code of the item above. A code of the same
// length takes all of the code above, or all but its own last three characters when it is longer than 6; a
// longer code takes the code above in place of its first characters. Nothing (unchanged) for a shorter code.
std::optional<QString> AsAboveCode(const QString& above, const QString& current);
// AsAbove on the current row of cData: its Primary Code rewritten by the rule and saved; nothing on the first
// row. A failing step is reported (ReportError, "AsAbove", "frmBill") and the next step runs.
void AsAboveRow(const jet::RecordsetPtr& cData);

// InsertItem: a row with the description `strItem` (a special row: "[PAGE BREAK]", "[BLANK PAGE]") above the
// current one, coded as the row above followed by ".01", with that row's level and classification. cData is
// read again and put back on the item that was current, whose bookmark varBookmark then holds. 0, or the
// error number (an empty bill has no row to copy from).
int InsertSpecialRow(BillData& d, const QString& strItem);

// CopyDims: the dimension rows of item `lngSourceId` of the lower grid's project (conLower) copied to item
// `lngDestId` of the bill with new keys, and the lower grid's current Quantity ("0" when Null) set as the
// item's Quantity and Actual Quantity (÷ 100 for "%"), in one transaction. Every value is bound. A source
// that cannot be read is reported (ReportError, "CopyDims", "frmBill", "Recordset failed ") and changes
// nothing. 0, or the error number.
int CopyItemDims(BillData& d, qint32 lngSourceId, qint32 lngDestId);

// ---- Routines the window keeps without a caller ----
// UpdateCalcs: the grid refreshed, RsClone read again and the item that was current found again in cData;
// every failure is passed over.
void UpdateCalcsOf(BillOpenHost& bill);
// UpdateBill: cData (keeping its item), RsClone and RsNetTotal read again, the net total shown afresh and the
// grid refreshed.
void UpdateBillOf(BillOpenHost& bill);
// SelectAllRows: every row of cData added to the selection, from the first to the last.
void SelectAllRowsOf(BillContext& bill);
// MoveToGroupStart: cData stepped back to the first row of the run of rows around the current one whose
// grouping value (GetGroupValue of the first sort key) is the current row's.
void MoveToGroupStartOf(const jet::RecordsetPtr& cData);
// SelectGroup: from the first row of the current row's group, every row of that run added to the selection;
// cData ends on the row after it.
void SelectGroupOf(BillContext& bill);

// The plugged rate of an item removed: its rate lines deleted and its UID set to 0, in one transaction.
int ClearPluggedRate(const jet::ConnectionPtr& conData, qint32 itemId);
