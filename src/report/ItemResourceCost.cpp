#include "report/ItemResourceCost.h"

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
    cost = GetFieldNumber(item->Value(quantityField)) * perUnit.toDouble();
    return ResourceCostStatus::Computed;
}
