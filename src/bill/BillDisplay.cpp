#include "bill/BillDisplay.h"

#include "bill/BillOpen.h"
#include "bill/BillResort.h"
#include "core/mdlGlobal.h"
#include "platform/vb/Vb.h"

namespace {

bool IsNumber(const QVariant& v) {
    return v.isValid() && !v.isNull() && vb::IsNumeric(v);
}

} // namespace

QString NetTotalCaption(const QVariant& uMax) {
    if (!IsNumber(uMax)) return BillCurrency;
    return BillCurrency + vb::Format(uMax, QStringLiteral("#,###,###.00"));
}

QVariant ReadNetTotal(BillData& d) {
    const bool haveTotal = d.RsGtotal && d.RsGtotal->IsOpen() && !d.RsGtotal->Eof() &&
                           IsNumber(d.RsGtotal->Value(QStringLiteral("uMax")));
    if (haveTotal)
        d.RsGtotal->Requery();
    else
        SetRsTotal(d);
    if (!d.RsGtotal || !d.RsGtotal->IsOpen() || d.RsGtotal->Eof()) return QVariant();
    return d.RsGtotal->Value(QStringLiteral("uMax"));
}
