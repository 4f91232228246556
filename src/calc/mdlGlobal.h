#pragma once
// Item quantities by unit and the number readers of the shared module: dimension totals, default dimension
// rows, the dimensions and decimal places of a unit (from UnitsRecordset), and numbers read from fields.

#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>
#include <optional>

// The unit of a lump sum that names none (an imported row or record priced without a unit): billed as one
// item.
inline const QString kLumpSumUnit = QStringLiteral("item");

// 0 when the value is Null; a number as it is; a text's leading number, where a text without "." reads any
// other locale's decimal separator as its decimal point (numbers stored as text carry the separator of the
// machine that wrote them).
double GetFieldNumber(const QVariant& value);
// NullToDefault(value, 0) as text, with every "," (and any other locale's decimal separator) replaced by ".".
QString ConvertDecimalComma(const QVariant& value);
// 1 when the decimal separator of 1000 in the "Standard" format of the user's settings is a ".", otherwise 0.
int GetNumberLocale();

// The unrounded sum of TimesInVal × A × B × C over the item's dimension rows, read on the bill's connection
// into RsTemp1; rows with an empty value add nothing. 0 when there is none, or when the query fails
// (LastDbResult and LastErrorText then say why).
double GetDimTotal(const jet::ConnectionPtr& conData, qint32 itemId);
// Adds a row (A, B, C and TimesInVal 1, TimesIn "1") to the item's open dimension rows at `position`, or
// after the last row's OrderNo when none is given, and sets DimsChanged. 0 or the layer's error number.
int AddDimRow(const jet::RecordsetPtr& dims, qint32 itemId, std::optional<double> position = std::nullopt);
// How many of A, B and C the unit uses (its Dims in UnitsRecordset); 3 for a unit not in the table.
qint16 GetUnitDims(const QString& unit);
// The quantity rounded by the unit's decimal places (its DP in UnitsRecordset, 0 when not in the table):
// a whole number (double) for 0 places, otherwise the text with exactly that many decimals.
QVariant FormatQuantity(double value, const QString& unit);
// The unit's decimal places (its DP in UnitsRecordset), 0 when it is not in the table.
int GetUnitDP(const QString& unit);
// The rounding rule alone for `places` decimal places, in the user's decimal separator.
QVariant FormatQuantityDP(double value, int places);
// A quantity as FormatQuantity or FormatQuantityDP gave it (a number, or a text in the user's format) read
// back as the number it holds.
double FormattedQuantityNumber(const QVariant& formatted);

// A stored value as a number: Null and a blank text are 0, a number is itself, a text is read as the bill
// stores numbers; nothing for a text that is no number.
std::optional<double> StoredQuantityNumber(const QVariant& value);
// A bill quantity as read beside the item's actual quantity, in its units. A text of digits grouped in
// thousands by "," or "." ("1,234", "12.500.000": the older spreadsheet import stored priced quantities so),
// with the other mark before its decimals where it has any ("1.234,5", as a bill written under a decimal
// comma holds it), is read grouped where it reads as no other number or as that one, or where the actual
// quantity lies nearer the quantity it prices at that reading than at the decimal one (a "%" item is priced
// at a hundredth of it); any other value as `number` reads it. `group` is the mark that grouped its digits,
// null when none did; `decimals` how many decimals the grouped text was written with. Every output that reads
// an item's quantity text reads it here.
struct ItemQuantityReading {
    std::optional<double> number;
    QChar group;
    int decimals = 0;
};
ItemQuantityReading ReadItemQuantity(const QVariant& quantity, const QVariant& actual, const QString& units,
                                     std::optional<double> (*number)(const QVariant&) = StoredQuantityNumber);
