#include "bill/BillDisplay.h"

#include "bill/BillOpen.h"
#include "bill/BillResort.h"
#include "calc/ItemAmount.h"
#include "calc/Money.h"
#include "core/mdlGlobal.h"
#include "platform/vb/Vb.h"

#include <optional>

namespace {

// A number, or a text that holds one as it was stored: what the item's amount is made of. Its number, as
// StoredNumber reads it.
std::optional<double> AmountFigure(const QVariant& v) {
    double number = 0;
    if (v.isNull() || !v.isValid()) return std::nullopt;
    if (v.typeId() != QMetaType::QString) return v.toDouble();
    if (!vb::ParseStoredNumber(v.toString(), &number)) return std::nullopt;
    return number;
}

} // namespace

QString NetTotalCaption(const std::optional<itemamount::Money>& total) {
    const itemamount::Money amount = total.value_or(itemamount::Money());
    if (!amount.Counts()) return QStringLiteral("Total too large");
    // Read as money: the sign before the currency, a digit before the point, 0.00 for no total.
    const QString text = BillCurrency + itemamount::Format(amount < itemamount::Money() ? -amount : amount,
                                                           QStringLiteral("#,###,##0.00"));
    return amount < itemamount::Money() ? QStringLiteral("-") + text : text;
}

std::optional<itemamount::Money> ReadNetTotal(BillData& d) {
    if (d.RsGtotal && d.RsGtotal->IsOpen())
        RereadTotals(d);
    else
        SetRsTotal(d);
    const jet::RecordsetPtr rs = d.RsGtotal;
    if (!rs || !rs->IsOpen()) return std::nullopt;
    // Nothing, as a sum of no amounts, while no item has both a quantity and a rate. The amounts are added in
    // whole pence, so that a total of large amounts keeps every penny.
    itemamount::Money total;
    bool any = false;
    const bool rateTexts = rs->FieldCount() > 2;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const QVariant quantity = rs->Value(0);
        const std::optional<double> quantityNumber = AmountFigure(quantity);
        const std::optional<double> rate = quantityNumber ? AmountFigure(rs->Value(1)) : std::nullopt;
        if (!rate) continue;
        const QVariant rateText = rateTexts ? rs->Value(2) : QVariant();
        total += rateTexts && AmountFigure(rateText) ? itemamount::ItemMoney(quantity, rateText, *rate)
                                                     : itemamount::ItemMoney(*quantityNumber, *rate);
        any = true;
    }
    return any ? std::optional(total) : std::nullopt;
}
