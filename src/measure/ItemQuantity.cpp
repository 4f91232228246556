// The quantity write-back of a measured item.
#include "measure/ItemQuantity.h"

#include "calc/ItemAmount.h"
#include "calc/mdlGlobal.h"
#include "platform/vb/Vb.h"

ItemQuantityTexts QuantityTexts(const QVariant& total, const QString& units) {
    if (total.isNull()) return {QStringLiteral("0"), QStringLiteral("0")};
    const QVariant q = FormatQuantity(total.toDouble(), units);
    ItemQuantityTexts t;
    t.Quantity = q.typeId() == QMetaType::QString ? q.toString() : vb::CStr(q.toDouble());
    t.ActualQuantity = t.Quantity;
    if (itemamount::IsPercentUnit(units))
        t.ActualQuantity = vb::CStr(itemamount::PricedQuantity(FormattedQuantityNumber(q), units));
    return t;
}

int WriteItemQuantity(const jet::ConnectionPtr& con, qint32 itemId, const QVariant& total,
                      const QString& units, const std::optional<QString>& description) {
    const ItemQuantityTexts t = QuantityTexts(total, units);
    if (description)
        return con->Execute(
            QStringLiteral("UPDATE tblMainData SET Description = ?, Quantity = ?, [Actual Quantity] = ? "
                           "WHERE ItemID = ?"),
            {*description, t.Quantity, t.ActualQuantity, itemId});
    return con->Execute(
        QStringLiteral("UPDATE tblMainData SET Quantity = ?, [Actual Quantity] = ? WHERE ItemID = ?"),
        {t.Quantity, t.ActualQuantity, itemId});
}
