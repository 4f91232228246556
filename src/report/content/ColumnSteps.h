#pragma once
// What the contents of a template column share: the output options they test, the item's unit terms, the
// fixed-width CITE record and the text line's fields, sheet cells, and item values read as numbers.

#include "calc/Money.h"
#include "calc/mdlGlobal.h"
#include "report/ReportOptions.h"
#include "report/ReportShared.h"
#include "report/clsItem.h"
#include "report/content/CellMemos.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace excel {
class Range;
}

namespace colcontent {

using reportshared::kCite;
using reportshared::kExcel;
using reportshared::kFlat;
using reportshared::kText;

namespace detail {

// The units, lower-cased, are `unit` (plain ASCII): only ASCII letters lower-case to it, so the units are
// compared blind to case without a lowered copy made for every column of every row.
inline bool UnitIs(const QVariant& units, QLatin1StringView unit) {
    if (units.typeId() != QMetaType::QString) return units.toString().compare(unit, Qt::CaseInsensitive) == 0;
    // Texts of other lengths differ however they are cased: most units are told by their length alone.
    const QString& text = *static_cast<const QString*>(units.constData());
    return text.size() == unit.size() && text.compare(unit, Qt::CaseInsensitive) == 0;
}

} // namespace detail

// The unit terms of an item (its units come trimmed), asked by most columns of every row.
inline bool HasUnits(const clsItem& item) {
    const QVariant& units = item.Units();
    return units.typeId() == QMetaType::QString ? !static_cast<const QString*>(units.constData())->isEmpty()
                                                : !units.toString().isEmpty();
}
inline bool IsNpu(const clsItem& item) {
    return detail::UnitIs(item.Units(), QLatin1StringView("npu"));
}
// The unit has dimension columns.
inline bool IsMeasuredUnit(const clsItem& item) {
    const QVariant& dims = item.Dims();
    return (dims.typeId() == QMetaType::Int ? *static_cast<const int*>(dims.constData()) : dims.toInt()) != 0;
}
// The units, lower-cased, are "item" or "itm".
inline bool IsItemUnit(const clsItem& item) {
    const QVariant& units = item.Units();
    return detail::UnitIs(units, QLatin1StringView("item")) ||
           detail::UnitIs(units, QLatin1StringView("itm"));
}

// The dialog's row options, read again only when `kept` was read from another state of a dialog.
const RowOptions& RowOptionsOf(const ReportOptions& dialog, RowOptionsKept& kept);

// A value's text, without a copy when it holds a text; `spare` keeps the text made of any other value.
inline const QString& TextOf(const QVariant& value, QString& spare) {
    if (value.typeId() == QMetaType::QString) return *static_cast<const QString*>(value.constData());
    return spare = value.toString();
}

// One field of the text line: "~" value "~", or "~ ~" when the value is empty.
QString TextField(const QString& value);
// A field of the text line holding the user's text. A spreadsheet opening the file would take a text that
// begins with "=", "+", "-" or "@" (or a tab or carriage return) for a formula: such a text gets a leading
// apostrophe, which keeps it text.
QString TextFieldOfText(const QString& value);
// A text written to a cell as a text, whatever it looks like; an empty one empties the cell.
void SetCellText(excel::Range cell, const QString& text);

// An item's value as a number: Null and a blank text are 0, a number is itself, a text is read as the bill
// stores numbers or else in the user's format; nothing for a text that is no number.
std::optional<double> ColumnNumber(const QVariant& value);
// The same, a text of those read last told by `read`.
std::optional<double> ColumnNumber(const QVariant& value, ReadTexts& read);
// A value as QVariant::toDouble reads it, a number of the types a row holds read straight from it.
inline double NumberOf(const QVariant& value) {
    // A text is read whole, as toDouble reads it; any other value as the report reads a number.
    return value.typeId() == QMetaType::QString ? value.toDouble() : reportshared::Number(value);
}
// A stored value that the item does not have: Null, or a blank text.
bool IsEmptyValue(const QVariant& value);
// The value as stored, as text.
QString StoredText(const QVariant& value);
// A number as stored, as text, with the user's decimal separator in place of the one it was stored with
// (the bill keeps quantities and rates as texts written under any locale); any other value as stored.
QString StoredNumberText(const QVariant& value);
// A bill quantity as ReadItemQuantity reads it (calc/mdlGlobal.h), its value read as ColumnNumber reads it.
using QuantityReading = ItemQuantityReading;
QuantityReading ReadQuantity(const QVariant& quantity, const QVariant& actual, const QString& units);
// A quantity as a figure beside it takes it: its grouped digits as ReadQuantity reads them, else the number
// its text begins with, in the decimal separator of any locale ("12 m" is 12); 0 for Null or no number, and
// for an item without an Actual Quantity, which the bill counts as nothing (itemamount::CountsQuantity).
double LeadingQuantity(const QVariant& quantity, const QVariant& actual, const QString& units);
// A quantity so read as the columns print it: in the user's grouping ("#,##0", with the decimals it was
// written with) when its digits were grouped, else as StoredNumberText gives it.
QString QuantityShown(const QVariant& quantity, const QuantityReading& reading);
// A whole quantity written as such texts are: its digits grouped in thousands by `group`. Empty for a
// number that is not whole or too large to write digit by digit.
QString GroupedQuantityText(double whole, QChar group);
// The value in a number format; a text that is no number as it stands.
QString FormattedValue(const QVariant& value, const QString& picture);
// A stored value for a cell: the number when it reads as one, else the text as a text.
QVariant CellValue(const QVariant& value);
// The figure `units` × 10^-`decimals` as vb::FormatScaled writes it in "0.00" (`grouped` false, 2 decimals),
// "#,##0.00" or "##,##0.00" (grouped, 2) and "###,###,##0" (grouped, 0): the same text, in the separators of
// the time, made straight from the integer's digits (a run writes several such figures for every item).
QString ScaledText(qint64 units, int decimals, bool grouped);
// An amount's whole units as its major column prints them: as PoundsText writes the whole units convert_cost
// splits off (PageEngine.h), without the "Fixed" text convert_cost makes besides; and its hundredths as that
// split gives them, 0 for money too large to count.
QString WholeUnitsText(itemamount::Money amount);
double HundredthsOf(itemamount::Money amount);
// A rate in the money columns' picture "##,##0.00", as vb::FormatNumber writes it; a rate of whole pence,
// as most are, by ScaledText.
QString RateText(double rate);
// The same figures written into `text`, over the characters it holds where it holds them alone: a column
// sets such a figure for every item and lets it go, and its text is then made without new storage.
void ScaledTextInto(QString& text, qint64 units, int decimals, bool grouped);
void WholeUnitsTextInto(QString& text, itemamount::Money amount);
void RateTextInto(QString& text, double rate);
// An amount as a money column prints it, to the hundredth: what the page's running sums add, so that a
// total equals the amounts printed above it.
double AsPrinted(double amount);

// The failures the column steps report: number and text.
constexpr int kErrInvalidCall = 5;
constexpr int kErrSubscript = 9;
constexpr int kErrTypeMismatch = 13;
inline const QString kInvalidCallText = QStringLiteral("Invalid procedure call or argument");
inline const QString kSubscriptText = QStringLiteral("Subscript out of range");
inline const QString kTypeMismatchText = QStringLiteral("Type mismatch");

} // namespace colcontent
