// Adding and deleting an item's rate lines (the older layout's routines are in RateLinesOlder.cpp).
#include "rates/RateLines.h"

#include "calc/CalcErrors.h"
#include "calc/ResourceUtils.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "rates/CompositeTotals.h"
#include "rates/CompositeTree.h"
#include "rates/RatesShared.h"

#include <cmath>

namespace {

// A negative field index means the column is missing, and one missing column is enough to fail.
bool HasColumns(const jet::RecordsetPtr& rs, const QStringList& columns) {
    for (const QString& c : columns)
        if (rs->FieldIndex(c) < 0) return false;
    return true;
}

// The new line's NetRate: the supply cost with the source's percentages, or Null when it cannot be had.
QVariant NetRateOf(const QVariant& cost, double waste, double discount, double adjust) {
    bool ok = false;
    const double c = cost.toDouble(&ok);
    if (IsNull(cost) || !ok) return QVariant();
    // A cost of 200 with 10% waste and 50% discount gives 110. An overflow becomes Null as well,
    // so no infinite rate is stored.
    const double net = c * (1 + waste / 100) * (1 - discount / 100) * (1 + adjust / 100);
    return std::isfinite(net) ? QVariant(net) : QVariant();
}

} // namespace

// Copies a resource or composite from the document's own tables, not from the price book, into a
// new line of the current item, so the source row must already be in the document. The grid array
// is not reread here, unlike after a deletion.
int RateLines::AddLineToRate(qint32 resId, bool composite) {
    if (!conData || !conData->IsOpen()) return kErrObjectNotSet;
    jet::RecordsetPtr lines = jet::Recordset::Create();
    jet::RecordsetPtr source = jet::Recordset::Create();
    const QString table = composite ? QStringLiteral("tblComposites") : QStringLiteral("tblResources");
    // Opened for its columns alone: no row is read from it, only its field names are checked
    // below.
    LastDbResult = lines->Open(QStringLiteral("SELECT * FROM tblRates WHERE ItemID = 0"), conData, true);
    if (LastDbResult == 0)
        LastDbResult = source->Open("SELECT * FROM " + table + " WHERE ResID = ?", {resId}, conData, true);
    if (LastDbResult != 0) return LastDbResult; // nothing added, as for a resource that is not there

    QStringList sourceColumns{"Cat1",       "Cat2",  "Cat3",     "Description", "Units",
                              "SupplyCost", "Waste", "Discount", "Adjust",      "CostCode"};
    // A composite's line takes a supply quantity of 1, so this column is needed only from a
    // resource.
    if (!composite) sourceColumns << "SupplyQuant";
    const QStringList lineColumns{"BillID",      "ResID",    "ReqQuantity", "Cat1",    "Cat2",     "Cat3",
                                  "Description", "Units",    "BuyRate",     "NetRate", "Waste",    "Discount",
                                  "Adjust",      "CostCode", "SupplyQuant", "Profits", "Composite"};
    // The columns are checked before any value is read by name, and before the source row is
    // looked for. A missing one asks the user to upgrade, sets mustClose_ and adds nothing.
    if (!HasColumns(source, sourceColumns) || !HasColumns(lines, lineColumns)) {
        ui::MsgBox("This " + strRateType + " should be upgraded. Choose Tools/upgrade and try again",
                   ui::vbExclamation);
        mustClose_ = true;
        LastDbResult = jet::kErrItemNotFound;
        return LastDbResult;
    }
    if (source->Eof()) return LastDbResult = jet::kErrNoCurrentRecord;
    // A composite is costed before the insert, so one that contains itself never becomes a line.
    if (composite)
        if (int rc = RefuseUncostable(resId)) return LastDbResult = rc;

    // An empty percentage reads as 0, so the new line stores 0 where its source had nothing.
    auto percent = [&](const char* field) { return source->Value(QString::fromLatin1(field)).toDouble(); };
    const QVariant cost = source->Value(QStringLiteral("SupplyCost"));
    // The seventeen values stand in the order of the INSERT's columns. The line starts with a
    // required quantity of 1 and a profit of 0; the supply cost goes in as the buy rate unchanged,
    // so an empty cost stays empty.
    const QVariantList values{lngBillId,
                              resId,
                              1,
                              source->Value(QStringLiteral("Cat1")),
                              source->Value(QStringLiteral("Cat2")),
                              source->Value(QStringLiteral("Cat3")),
                              source->Value(QStringLiteral("Description")),
                              source->Value(QStringLiteral("Units")),
                              cost,
                              NetRateOf(cost, percent("Waste"), percent("Discount"), percent("Adjust")),
                              percent("Waste"),
                              percent("Discount"),
                              percent("Adjust"),
                              source->Value(QStringLiteral("CostCode")),
                              composite ? QVariant(1) : source->Value(QStringLiteral("SupplyQuant")),
                              0,
                              composite};
    LastDbResult = conData->Execute(
        QStringLiteral(
            "INSERT INTO tblRates (BillID, ResID, ReqQuantity, Cat1, Cat2, Cat3, Description, Units, "
            "BuyRate, NetRate, Waste, Discount, Adjust, CostCode, SupplyQuant, Profits, Composite) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        values);
    // Marked only after a successful insert, so a refused or failed addition does not count as a
    // change.
    if (LastDbResult == 0) linesChanged_ = true;
    return LastDbResult;
}

int RateLines::RefuseUncostable(qint32 compositeId) {
    double net = 0, gross = 0;
    CalcError err;
    // The totals for one unit are worked out only for their error code and then dropped. Just two
    // results refuse the composite: it contains itself, or a figure in it is not a number. Any
    // other failure returns 0 and lets the line be added.
    const int rc = GetCompositeTotals(compositeId, 1, net, gross, conData, &err);
    if (rc != kErrCompositeContainsItself && rc != vb::kErrTypeMismatch) return 0;
    ui::MsgBox(err.description + ": it is not added to " + ItemName() + ".", ui::vbExclamation);
    return rc;
}

void RateLines::DeleteRateLine(int row) {
    // Rows count from 1, and the same number indexes both the grid array and lngLineIds, so those
    // two must stay in step.
    if (row < 1 || row > LineCount()) return;
    if (ui::MsgBox("Delete the resource, " + xRate.Value(row, ratecol::Description).toString() + "?",
                   ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
        return;
    const int rc =
        conData->Execute(QStringLiteral("DELETE * FROM tblRates WHERE ItemID = ?"), {lngLineIds[row]});
    if (rc != 0) {
        ReportError(rc, conData->LastError().description, QStringLiteral("DeleteRateLine"), kBuildRateModule);
        return;
    }
    linesChanged_ = true;
    // Deleting shifts the rows below, so the lines are read again to match row numbers with line
    // ids. After a failed delete the old rows remain valid and are kept.
    LoadRates();
}

// Goes through the lines of every item in the document, not just the current one, and treats each
// by its ResID: below kPluggedIdOffset the resource is ensured in the document, above it the id is
// written to the item's UID. An id equal to the offset needs neither.
int RateLines::CheckRateResources() {
    if (!conData || !conData->IsOpen()) return kErrObjectNotSet;
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (int rc = rs->Open(QStringLiteral("SELECT ResID, BillID FROM tblRates"), conData, true)) return rc;
    jet::Transaction t(conData);
    if (int rc = t.BeginResult()) return rc;
    for (; !rs->Eof(); rs->MoveNext()) {
        // Read as 64 bits and narrowed only in the branch below the offset, so a large id is
        // compared and stored whole.
        const qint64 resId = rs->Value(0).toLongLong();
        int rc = 0;
        if (resId < kPluggedIdOffset)
            rc = EnsureResource(qint32(resId), false, conData);
        else if (resId > kPluggedIdOffset)
            rc = conData->Execute(QStringLiteral("UPDATE tblMainData SET UID = ? WHERE ItemID = ?"),
                                  {resId, rs->Value(1)});
        if (rc == kNoPriceBook) return 0; // no price book: nothing more can be copied
        if (rc != 0) return rc;
    }
    return t.Commit();
}
