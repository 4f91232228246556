/*
 * Works out the bill grid's computed columns from a row's stored fields, which it fetches through
 * the caller's BillFieldReader. A caption is turned into a column index, and ComputedCellValue
 * picks the formula by that index. Fields are parsed into optional numbers, and the arithmetic
 * helpers pass an empty one along, so a missing operand ends as a Null cell instead of a
 * misleading 0. Only the leading-number reader is more lenient with texts.
 */
#include "bill/BillFormulas.h"

#include "calc/ItemAmount.h"
#include "calc/Money.h"
#include "platform/vb/Vb.h"

#include <array>
#include <cmath>

namespace {

// A text that holds no "." reads another locale's decimal separator as its decimal point.
QString WithDecimalPoint(const QString& text) {
    return text.contains(QLatin1Char('.')) ? text : vb::ToDecimalPoint(text);
}

bool IsText(const QVariant& v) {
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// Turns infinity and NaN into no value, so an overflowing result leaves the cell Null.
std::optional<double> Finite(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> Product(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return std::nullopt;
    return Finite(*a * *b);
}

// A zero divisor gives no value, which covers an item without quantity, a zero net rate and a
// floor area of 0.
std::optional<double> Quotient(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b == 0) return std::nullopt;
    return Finite(*a / *b);
}

// An item's money at a rate: the amount the bill adds for it, in whole pence, as its plain figure (a double
// of pounds shown from its 15 digits can read a penny away from it, and holds no pence past 2^53 of them);
// the words for money too large to count.
QVariant AmountCell(std::optional<double> quantity, std::optional<double> rate) {
    // A missing operand, or a product beyond the range of a double, gives Null; the too-large
    // words are kept for a finite product that Money cannot count.
    if (!quantity || !rate || !Finite(*quantity * *rate)) return {};
    const itemamount::Money amount = itemamount::ItemMoney(*quantity, *rate);
    return amount.Counts() ? itemamount::PlainText(amount) : itemamount::TooLargeText();
}

QVariant Number(std::optional<double> v) {
    return v ? QVariant(*v) : QVariant();
}

QVariant FixedOrNull(std::optional<double> v) {
    return v ? QVariant(vb::Format(*v, QStringLiteral("Fixed"))) : QVariant();
}

// Indexed by column minus kNetTotal, so the order must follow the Net Total captions. The first
// entry is NetRateVal, not the Net Rate field that Value and Profits read.
const BillField kNetRates[] = {BillField::NetRateVal, BillField::NetRate2, BillField::NetRate3,
                               BillField::NetRate4,   BillField::NetRate5, BillField::NetRate6};

// (Gross Rate ÷ Net Rate − 1) × 100. The quotient goes through its text, as the grid showed it, which keeps
// 15 significant digits.
std::optional<double> Profits(const BillFieldReader& field) {
    const std::optional<double> q = Quotient(StoredFieldNumber(field(BillField::GrossRate)),
                                             StoredFieldNumber(field(BillField::NetRate)));
    if (!q) return std::nullopt;
    // Gross 125 over net 100 gives "1.25", then 25, shown as "25.00". `lead` is used unchecked
    // because the text of a finite quotient is never Null.
    const std::optional<double> lead = LeadingFieldNumber(QString::number(*q, 'g', 15));
    return Finite((*lead - 1) * 100);
}

} // namespace

// The enum value is the index, so the names must stand in BillField's order; a name out of place
// would make a formula read another field.
const QString& BillFieldName(BillField f) {
    static const std::array<QString, kBillFieldCount> names = {
        QStringLiteral("Actual Quantity"), QStringLiteral("NetRateVal"),       QStringLiteral("Net Rate"),
        QStringLiteral("Net Rate2"),       QStringLiteral("Net Rate3"),        QStringLiteral("Net Rate4"),
        QStringLiteral("Net Rate5"),       QStringLiteral("Net Rate6"),        QStringLiteral("Gross Rate"),
        QStringLiteral("Quantity"),        QStringLiteral("Measured Quantity")};
    return names[static_cast<size_t>(f)];
}

// A caption's position here is its column index, so the order must agree with the kNetTotal to
// kCostPerM2 constants that ComputedCellValue switches on.
const QStringList& ComputedColumnCaptions() {
    static const QStringList captions = {"Net Total",
                                         "Net Total2",
                                         "Net Total3",
                                         "Net Total4",
                                         "Net Total5",
                                         "Net Total6",
                                         "Percent",
                                         "Value",
                                         "Gross Total",
                                         "Profits",
                                         QStringLiteral("Cost/m²")};
    return captions;
}

// Letter case must match exactly; a caption that is not computed gives -1.
int ComputedColumnOf(const QString& caption) {
    return static_cast<int>(ComputedColumnCaptions().indexOf(caption));
}

std::optional<double> StoredFieldNumber(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (!IsText(value)) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? Finite(v) : std::nullopt;
    }
    const std::optional<double> stored = vb::ReadStoredNumber(value.toString().trimmed());
    return stored ? Finite(*stored) : std::nullopt;
}

// Reads the number a text begins with, so "12.5 per m" counts as 12.5 where StoredFieldNumber
// wants the text as a whole to be a number. A text with no leading number gives 0, not an empty
// result; only Null does that.
std::optional<double> LeadingFieldNumber(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (!IsText(value)) return StoredFieldNumber(value);
    return Finite(vb::Val(WithDecimalPoint(value.toString())));
}

QVariant ComputedCellValue(int column, const BillFieldReader& field, double floorArea) {
    if (column >= kNetTotal && column < kPercent)
        return AmountCell(StoredFieldNumber(field(BillField::ActualQuantity)),
                          StoredFieldNumber(field(kNetRates[column - kNetTotal])));
    switch (column) {
    case kPercent:
        // Measured 30 of a quantity of 40 gives 0.75, then 75.
        return Number(Product(Quotient(StoredFieldNumber(field(BillField::MeasuredQuantity)),
                                       StoredFieldNumber(field(BillField::Quantity))),
                              100.0));
    // Value and Gross Total stay plain double products, not rounded to whole pence as the Net
    // Total columns are.
    case kValue:
        return Number(Product(StoredFieldNumber(field(BillField::MeasuredQuantity)),
                              LeadingFieldNumber(field(BillField::NetRate))));
    case kGrossTotal:
        return Number(Product(StoredFieldNumber(field(BillField::ActualQuantity)),
                              LeadingFieldNumber(field(BillField::GrossRate))));
    case kProfits:
        return FixedOrNull(Profits(field));
    // A rate of 50 on a quantity of 20 over a floor area of 250 gives 1000 / 250, shown as "4.00".
    case kCostPerM2:
        return FixedOrNull(Quotient(Product(StoredFieldNumber(field(BillField::NetRateVal)),
                                            StoredFieldNumber(field(BillField::ActualQuantity))),
                                    floorArea));
    default:
        return {};
    }
}
