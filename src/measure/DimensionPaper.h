#pragma once
// The dimension-paper sheet: an item's dimension rows laid out one figure a line (timesing and dimensions one
// under the other, the row's product under a rule), closed by the grand total under a double rule, in an
// array of seven columns that the sheet grid shows.

#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"

#include <QVariant>
#include <memory>

// Columns of the sheet array (and of the sheet grid).
enum DimPaperColumn : int {
    kPaperRowId = 0,  // "Row Identifier": the row's 0-based place in OrderNo order; "GRAND TOTAL" at the foot
    kPaperTypeId = 1, // "Type Identifier": 1, 2, 3 (A, B, C lines) or "TOTAL" (the product line)
    kPaperTimesIn = 2, // "Times In"
    kPaperValue = 3,   // "Value" (TimesInVal)
    kPaperDims = 4,    // "Dims"
    kPaperSquared = 5, // "Squared"
    kPaperNotes = 6,   // "Notes"
    kPaperColumns = 7
};

// The sheet of the rows of `rows` from its first row on, for a unit that uses `unitDims` of A, B and C (a row
// has its B line when unitDims > 1 and its C line when unitDims > 2). The array holds exactly the lines made:
// none for no rows. `rows` is left past its last row.
std::shared_ptr<grid::XArrayDB> BuildDimensionPaper(const jet::RecordsetPtr& rows, int unitDims);

// The product TimesInVal × A × B × C of a row's values; Null when one of them is Null.
QVariant RowProduct(const QVariant& timesInVal, const QVariant& a, const QVariant& b, const QVariant& c);

// Where the sheet grid's cursor goes when it comes to column `col` of a line of type `typeId`: the editable
// cells are "Times In", "Dims" and "Notes" on a row's first line and "Dims" and "Notes" on its B and C lines;
// on any other line the hidden "Value" column, so that no visible cell of it is current.
int SheetEditColumn(const QVariant& typeId, int col);
