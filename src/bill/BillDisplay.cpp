#include "bill/BillDisplay.h"

#include "bill/BillOpen.h"
#include "bill/BillResort.h"
#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "calc/Money.h"
#include "core/mdlGlobal.h"
#include "platform/vb/Vb.h"

#include <cmath>

namespace {

bool IsNumber(const QVariant& v) {
    return v.isValid() && !v.isNull() && vb::IsNumeric(v);
}

// A number, or a text that holds one as it was stored: what the item's amount is made of.
bool HoldsAmountFigure(const QVariant& v) {
    double number = 0;
    if (v.isNull() || !v.isValid()) return false;
    return v.typeId() != QMetaType::QString || vb::ParseStoredNumber(v.toString(), &number);
}

} // namespace

QString NetTotalCaption(const QVariant& uMax) {
    const double total = IsNumber(uMax) ? NumericOrZeroFormatted(uMax) : 0.0;
    // Read as money: the sign before the currency, a digit before the point, 0.00 for no total.
    const QString amount = BillCurrency + vb::Format(std::fabs(total), QStringLiteral("#,###,##0.00"));
    return vb::Round(total, 2) < 0 ? QStringLiteral("-") + amount : amount;
}

QVariant ReadNetTotal(BillData& d) {
    if (d.RsGtotal && d.RsGtotal->IsOpen())
        d.RsGtotal->Requery();
    else
        SetRsTotal(d);
    const jet::RecordsetPtr rs = d.RsGtotal;
    if (!rs || !rs->IsOpen()) return QVariant();
    // Null, as a sum of no amounts, while no item has both a quantity and a rate. The amounts are added in
    // whole pence, so that a total of large amounts keeps every penny.
    itemamount::Money total;
    bool any = false;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const QVariant quantity = rs->Value(0);
        const QVariant rate = rs->Value(1);
        if (!HoldsAmountFigure(quantity) || !HoldsAmountFigure(rate)) continue;
        total += itemamount::ItemAmount(quantity, rate);
        any = true;
    }
    return any ? QVariant(total.Amount()) : QVariant();
}
