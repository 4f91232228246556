#pragma once
// Constant values and steel factors put into the dimension window's rows, without their windows: one value
// written into one column of every row from the current row down, and a steel item's weight factor and
// description written into the current row.

#include "measure/DimensionSheet.h"

enum class ConstantResult { Refused, Declined, Written };

// Writes `valueText` into `field` ("TimesIn", "A", "B" or "C"; for TimesIn also TimesInVal) of the current
// row of the sheet's rows and every row after it, in one transaction, after asking; then shows the item's
// total and marks the rows changed. In the sheet view the current row is that of the sheet's current line,
// and the sheet is drawn again. A text that is no number is refused with "Invalid value entered"; with no
// current row (a line of no row) it is refused with a message, before the question, and nothing is written.
ConstantResult AddConstant(DimensionSheet& sheet, const QString& field, const QString& valueText);

// The Times In a steel factor gives: the factor rounded to 3 places, halves to even, as text.
QString SteelTimesIn(double factor);

// Puts a steel item into the sheet's current row: Times In and its value from the factor, the description as
// the row's first note, written at once. False (nothing written) when there is no current row.
bool SteelAndOn(DimensionSheet& sheet, double factor, const QVariant& description);
