#pragma once
// The bill grid's computed columns as plain functions of a row's fields: the window reads
// the fields of the row being painted and hands them in, tests hand in their own.
//
// Quantities and rates are stored as text (NetRateVal alone is a number). A text is read with either decimal
// separator: a file keeps the separator of the machine that wrote it, so "12,5" and "12.5" are both 12.5.

#include "bill/BillOpen.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The fields of tblMainData the computed columns read.
enum class BillField {
    ActualQuantity,
    NetRateVal,
    NetRate,
    NetRate2,
    NetRate3,
    NetRate4,
    NetRate5,
    NetRate6,
    GrossRate,
    Quantity,
    MeasuredQuantity
};
inline constexpr int kBillFieldCount = 11;
// The field's name in tblMainData.
const QString& BillFieldName(BillField f);

// The computed columns, in the order AddColumn adds them (their index in ComputedColumnCaptions()).
enum ComputedColumn : int {
    kNetTotal = 0, // "Net Total", then "Net Total2" to "Net Total6" at 1 to 5
    kPercent = 6,
    kValue,
    kGrossTotal,
    kProfits,
    kCostPerM2
};
// The captions of the computed columns.
const QStringList& ComputedColumnCaptions();
// The computed column a grid column's caption names (compared exactly, letter case included); -1 for any
// other caption.
int ComputedColumnOf(const QString& caption);

// A stored value read as a number for arithmetic: Null gives no value (the cell stays empty), as does a text
// that is not a number (the empty text included).
std::optional<double> StoredFieldNumber(const QVariant& value);
// The leading number of a stored text (blanks skipped; the empty text and a text without one read 0); Null
// gives no value.
std::optional<double> LeadingFieldNumber(const QVariant& value);

using BillFieldReader = std::function<QVariant(BillField)>;
// The value of computed column `column` for the row whose fields `field` reads, on a bill of `floorArea`
// square metres. Invalid (an empty cell) when a field is missing or a step fails (a text that is not a
// number, a division by zero). "Profits" and "Cost/m²" come formatted "Fixed"; the Net Totals are the
// amounts the bill adds (ItemMoney) as plain figures in the user's decimal sign, every penny kept at any size
// ("too large to add to the penny" past what pence count), so that the items' cells add to the bill's total
// to the penny; the others are numbers. The columns' number formats show them.
QVariant ComputedCellValue(int column, const BillFieldReader& field, double floorArea);

// The back colour of a marked measured item (light grey, as an RGB long).
inline constexpr qint32 kMarkedBackColor = 14540253;
