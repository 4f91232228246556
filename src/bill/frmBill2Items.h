#pragma once
// The item commands of the bill window that read its grid: the current cell and the checks before a rate
// build-up opens. The rest runs without the window (bill/BillItems.h).

#include "bill/BillItems.h"

namespace grid {
class Grid;
}

// A cell of the current row: the grid's column of that caption (with a pending edit), or the recordset's
// field of that name for a bill without a grid.
QVariant CurrentCell(const jet::RecordsetPtr& cData, grid::Grid* grdBill, const QString& caption);

// The steps of BuildRate before its window opens: the project marked as using full resource build-up
// (asked when that cannot be recorded), "Invalid Units" for an item without a unit, a pending row saved, the
// bill re-sorted, and for a plugged item (UID above 15000) the question whether to delete the plugged rate:
// Yes deletes its rate lines and sets UID 0 (one transaction). `open` tells whether the build-up may open.
// 0, or the number of the error that stopped it.
int PrepareBuildRate(BillOpenHost& bill, grid::Grid* grdBill, bool* open);
