// The rate build-up of a lower-grid entry given to the bill item made from it: its rate lines copied, the
// resources and composites they use brought in from the price book, and the item rate set to their sum.
#include "transfer/LowerGrid.h"

#include "bill/BillOpen.h"
#include "calc/ResourceUtils.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/FineSum.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"
#include "rates/RateLine.h"
#include "transfer/TransferShared.h"

namespace {

constexpr int kErrDivisionByZero = 11;

using vb::NumberOrZero;

// The document's copy of the resource or composite `resId`, or an empty recordset.
jet::RecordsetPtr ReadCopy(const jet::ConnectionPtr& con, bool composite, qint32 resId) {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    const QString sql = composite ? QStringLiteral("SELECT * FROM tblComposites WHERE ResID = ?")
                                  : QStringLiteral("SELECT * FROM tblResources WHERE ResID = ?");
    if (rs->Open(sql, {resId}, con, true) != 0) return nullptr;
    return rs;
}

bool HasCopy(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Eof();
}

// A rate to the two decimals that the rate build-up stores.
double AsBuildUpStores(double rate) {
    return RateWithPoint(rate, QStringLiteral("0.00")).toDouble();
}

} // namespace

// One line: what the project's copy says, or a placeholder for a resource that cannot be had.
int LowerGrid::CopyRateLine(const jet::RecordsetPtr& line, qint32 sourceId, qint32 newId,
                            LineAmount* amount) {
    const jet::ConnectionPtr con = view_.Bill().conData();
    const bool composite = line->Value(QStringLiteral("Composite")).toBool();
    const qint32 resId = line->Value(QStringLiteral("ResID")).toInt();
    const jet::RecordsetPtr copy = ReadCopy(con, composite, resId);
    const bool present = HasCopy(copy);
    const bool placeholder = !composite && !present;
    auto field = [&](const char* name) {
        return present ? copy->Value(QString::fromLatin1(name)) : QVariant();
    };
    auto own = [&](const char* name) { return line->Value(QString::fromLatin1(name)); };

    // A bill's lines keep their buy rates; a library's take the project's current cost of what they use,
    // and a line whose resource cannot be had keeps its own.
    const double buyRate = source_ == LowerSource::Project || !present ? NumberOrZero(own("BuyRate"))
                                                                       : NumberOrZero(field("SupplyCost"));
    const double supplyQuant = composite || placeholder ? 1.0 : NumberOrZero(field("SupplyQuant"));
    const double reqQuantity = NumberOrZero(own("ReqQuantity"));

    QVariantList v{newId, placeholder ? QVariant(qint64(sourceId) + kPluggedIdOffset) : QVariant(resId)};
    if (composite) {
        v << Text(own("Cat1")) << Text(own("Cat2")) << Text(own("Cat3")) << Text(own("Description"));
    } else if (placeholder) {
        v << QStringLiteral("Subcontract") << QStringLiteral("General") << QStringLiteral("General")
          << QStringLiteral("Plugged");
    } else {
        v << Text(field("Cat1")) << Text(field("Cat2")) << Text(field("Cat3")) << Text(field("Description"));
    }
    v << reqQuantity;
    if (composite)
        v << Text(own("Units"));
    else
        v << (placeholder || field("Units").isNull() ? QStringLiteral("ea") : Text(field("Units")));
    // The line's own percentages go with it, so that the copy costs what the source's build-up did.
    const double waste = NumberOrZero(own("Waste")), profits = NumberOrZero(own("Profits")),
                 adjust = NumberOrZero(own("Adjust")), discount = NumberOrZero(own("Discount"));
    v << buyRate << supplyQuant << waste << profits << adjust << discount << composite;
    if (composite)
        v << Text(own("CostCode")) << QString() << Text(own("Comments"));
    else
        v << Text(field("CostCode")) << Text(field("Supplier")) << Text(field("Comments"));

    const int rc = con->Execute(
        QStringLiteral(
            "INSERT INTO tblRates (BillID,ResID,Cat1,Cat2,Cat3,Description,ReqQuantity,Units,BuyRate,"
            "SupplyQuant,Waste,Profits,Adjust,Discount,Composite,CostCode,Supplier,Comments) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        v);
    if (rc != 0) {
        LastErrorText = con->LastError().description;
        return rc;
    }
    if (supplyQuant == 0) {
        LastErrorText = QStringLiteral("Division by zero");
        return kErrDivisionByZero;
    }
    // As the rate build-up prices a line.
    const RateFormula f =
        RateFormula::Of(reqQuantity, waste, adjust, discount, buyRate / supplyQuant, profits);
    amount->net = f.net;
    amount->gross = f.gross;
    return 0;
}

int LowerGrid::CopyItemRates(qint32 sourceId, qint32 newId, const QVariant& rate) {
    BillData& d = view_.Bill().Data();
    if (!FileExists(PriceBookPath)) ChoosePriceBook();
    if (!FileExists(PriceBookPath)) return 0; // the item keeps empty rates
    jet::RecordsetPtr lines = jet::Recordset::Create();
    LastDbResult = d.conLower ? lines->Open(QStringLiteral("SELECT * FROM tblRates WHERE BillID = ?"),
                                            {sourceId}, d.conLower, true)
                              : jet::kErrUnspecified;
    if (LastDbResult != 0) {
        LastErrorText = d.conLower ? lines->LastError().description : QStringLiteral("No lower grid source");
        ReportError(LastDbResult, LastErrorText, QStringLiteral("AddRecordToProject"),
                    QStringLiteral("frmBill2"), QStringLiteral("Unable to get rates"), 0);
        return 0;
    }

    double itemRate = 0, grossRate = 0;
    if (lines->RecordCount() == 0) {
        itemRate = grossRate = LeadingNumber(Text(rate));
    } else {
        // The lines' amounts have more digits than pence: added without losing any.
        vb::FineSum netSum, grossSum;
        for (lines->MoveFirst(); !lines->Eof(); lines->MoveNext()) {
            const bool composite = lines->Value(QStringLiteral("Composite")).toBool();
            const qint32 resId = lines->Value(QStringLiteral("ResID")).toInt();
            const int copied =
                HasCopy(ReadCopy(d.conData, composite, resId))
                    ? 0
                    : (composite ? CopyComposite(resId, d.conData) : CopyResource(resId, d.conData));
            if (copied == kNoPriceBook) {
                ui::MsgBox(QStringLiteral("Copy rates failed"), ui::vbExclamation, QStringLiteral("Dunvary"));
                return 0; // the lines so far stay; the item's rates are not set
            }
            LineAmount amount;
            if (const int rc = CopyRateLine(lines, sourceId, newId, &amount); rc != 0) return rc;
            netSum += amount.net;
            grossSum += amount.gross;
        }
        itemRate = netSum.Value();
        grossRate = grossSum.Value();
    }
    // Another bill's item was priced by its build-up, which stores its rates to two decimals: the copy
    // keeps the very figures the source shows.
    if (source_ == LowerSource::Project && lines->RecordCount() != 0) {
        itemRate = AsBuildUpStores(itemRate);
        grossRate = AsBuildUpStores(grossRate);
    }
    const struct {
        const char* sql;
        QVariant value;
    } updates[] = {{"UPDATE tblMainData SET [Net Rate] = ? WHERE ItemID = ?", vb::CStr(itemRate)},
                   {"UPDATE tblMainData SET [NetRateVal] = ? WHERE ItemID = ?", itemRate},
                   {"UPDATE tblMainData SET [Gross Rate] = ? WHERE ItemID = ?", vb::CStr(grossRate)}};
    for (const auto& u : updates)
        if (const int rc = d.conData->Execute(QString::fromLatin1(u.sql), {u.value, newId}); rc != 0) {
            LastErrorText = d.conData->LastError().description;
            return rc;
        }
    return 0;
}
