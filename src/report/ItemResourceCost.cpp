#include "report/ItemResourceCost.h"

#include "calc/ItemAmount.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"

namespace {

// An empty adjustment or discount counts as 0 %, as the rate build-up counts it.
const QString kCostSql =
    QStringLiteral("SELECT SUM([ReqQuantity]*[BuyRate] / [SupplyQuant] * (1+ [Waste]/100) * "
                   "(1+ Nz([Adjust], 0)/100) * (1-Nz([Discount], 0)/100) ) as dblValue from tblRatesTemp "
                   "WHERE Cat1 = ? AND BillID = ?");

ResourceCostStatus Fail(int number, const QString& text) {
    LastDbResult = number;
    LastErrorText = text;
    return ResourceCostStatus::Failed;
}

// The item's quantity: digits grouped in thousands read as the columns read them beside its Actual Quantity
// ("1.234,5" beside 1234.5 is that number under any locale), any other text by its leading number.
double CostedQuantity(const jet::Recordset& item, int quantityField) {
    const QVariant quantity = item.Value(quantityField);
    const int actual = item.FieldIndex(QStringLiteral("Actual Quantity"));
    const int units = item.FieldIndex(QStringLiteral("Units"));
    if (actual < 0 || units < 0) return GetFieldNumber(quantity);
    // Without an Actual Quantity the bill counts the item nothing.
    if (!itemamount::CountsQuantity(item.Value(actual))) return 0;
    const ItemQuantityReading read =
        ReadItemQuantity(quantity, item.Value(actual), item.Value(units).toString());
    return read.group.isNull() ? GetFieldNumber(quantity) : *read.number;
}

} // namespace

ResourceCostStatus ItemResourceCost(double& cost, const QVariant& category, const jet::RecordsetPtr& item,
                                    const jet::ConnectionPtr& conData) {
    if (!item || !item->IsOpen() || item->Bof() || item->Eof())
        return Fail(jet::kErrNoCurrentRecord, QStringLiteral("There is no current item."));
    const int idField = item->FieldIndex(QStringLiteral("itemID"));
    const int quantityField = item->FieldIndex(QStringLiteral("Quantity"));
    if (idField < 0 || quantityField < 0)
        return Fail(jet::kErrItemNotFound, QStringLiteral("The item has no itemID or Quantity."));
    if (!conData || !conData->IsOpen())
        return Fail(jet::kErrObjectClosed, QStringLiteral("The project is not open."));

    jet::RecordsetPtr sum = jet::Recordset::Create();
    LastDbResult = sum->Open(kCostSql, {category, item->Value(idField)}, conData, true);
    if (LastDbResult != 0) return Fail(LastDbResult, sum->LastError().description);
    const QVariant perUnit = sum->Value(QStringLiteral("dblValue"));
    if (perUnit.isNull()) return ResourceCostStatus::NoLines;
    cost = CostedQuantity(*item, quantityField) * perUnit.toDouble();
    return ResourceCostStatus::Computed;
}
