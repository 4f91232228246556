#pragma once
// Names and small readers shared by the resource analysis code.

#include "calc/Money.h"
#include "db/FieldValues.h"
#include "platform/vb/Vb.h"

#include <QString>
#include <QVariant>
#include <cmath>
#include <cstdint>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

using fieldvalues::IsNull;
using fieldvalues::Text;

// The module the analysis window's errors are reported under.
inline const QString kResAnalysisModule = QStringLiteral("frmResAnalysis");
inline const QString kRatesTemp = QStringLiteral("tblRatesTemp");
// The quantity the item's money and its resources' quantities are worked from, as the printed bill prices it
// (a hundredth of the Quantity in "%").
inline const char* const kActualQuantity = "jetnum(m.[Actual Quantity])";

// A rate work line's net for a unit of its item (`t` is tblRatesTemp); a supply quantity below 0.0001
// divides as 1, as the rate lines count it.
inline const char* const kLineUnitNet =
    "t.ReqQuantity * t.BuyRate / (CASE WHEN t.SupplyQuant < 0.0001 THEN 1 ELSE t.SupplyQuant END) * "
    "(1 + t.Waste / 100) * (1 + t.Adjust / 100) * (1 - t.Discount / 100)";

// A fetched number, or `whenEmpty` for an empty field.
inline double NumberOr(const QVariant& v, double whenEmpty) {
    return IsNull(v) ? whenEmpty : v.toDouble();
}

// A percentage as the costing object reports it (two decimals, the user's separator) as a number.
inline double Percent(const QString& text) {
    double v = 0;
    return vb::ParseStoredNumber(text, &v) ? v : 0;
}

// Money the analysis shows, in `picture`: past what a bill can hold (or no number, as too large a sum of
// pence reads) it says so in words ("more than 92,233,720,368,547,758.07"), never a figure.
inline QString MoneyFigureText(double amount, const QString& picture) {
    return itemamount::FitsMoney(amount) ? vb::Format(amount, picture) : itemamount::MoneyLimitText();
}

// A money cell of the analysis's grids: the amount, or past what a bill can hold (or no number) the words
// that say so, which the grid shows as they stand.
inline QVariant MoneyCell(double amount) {
    return itemamount::FitsMoney(amount) ? QVariant(amount) : QVariant(itemamount::MoneyLimitText());
}
// The same from whole pence: past 2^53 of them, which a double of pounds does not hold, the text of the
// pence, which the grid shows as it stands.
inline QVariant MoneyCell(itemamount::Money money) {
    if (!money.Counts()) return QVariant(itemamount::MoneyLimitText());
    if (itemamount::Money::FromAmount(money.Amount()) != money)
        return QVariant(itemamount::Format(money, QStringLiteral("Fixed")));
    return QVariant(money.Amount());
}

// An unrounded sum of money to the penny (half away from zero); too large past what pence count.
inline itemamount::Money MoneyOfSum(long double amount) {
    const long double pence = std::round(amount * 100);
    if (!std::isfinite(pence) || std::fabs(pence) >= 9.2233720368547758e18L)
        return itemamount::Money::TooLarge();
    return itemamount::Money::FromPence(std::int64_t(pence));
}

// A percentage cell worked out from money: empty where that money is too large to share (no number).
inline QVariant ShareCell(double percent) {
    return std::isfinite(percent) ? QVariant(percent) : QVariant();
}

} // namespace
