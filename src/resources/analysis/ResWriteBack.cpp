/*
 * Writes the edited detail rows into the bill's tables, then re-derives every price that depends
 * on them from the bottom up: composites from resources, rate lines from composites and exploded
 * rows, items from rate lines. Each step reads what the one before wrote, so the order in
 * SaveAnalysis is fixed. LastErrorText is shared by all the steps and decides between commit and
 * rollback, so a step that fails must leave a text there. The costs_ map carries the composites'
 * new unit costs from UpdateBillComposites to UpdateRatesDetails.
 */
#include "resources/analysis/ResWriteBack.h"

#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "calc/mdlGlobalCheck.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"
#include "rates/RateLine.h"
#include "rates/clsGeneral.h"
#include "resources/analysis/AnalysisShared.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace {

const QString kResources = QStringLiteral("tblResources");
const QString kRates = QStringLiteral("tblRates");

using vb::IsTrue;

// Each rate line's net over its rows of tblRatesTemp whose item still exists.
QString RateLineSums() {
    // A missing percentage counts as 0, but a Null quantity or price makes the row's product Null,
    // which SUM passes over. Required 10 at 4.00 per supply quantity of 2, with 10% waste and 5%
    // discount, gives 10 * 4 / 2 * 1.10 * 0.95 = 20.90. A line whose rows are all Null gets a Null
    // total, and a line without rows is not in the result.
    return QStringLiteral(
        "SELECT t.ItemID, SUM(t.ReqQuantity * t.BuyRate / t.SupplyQuant * (1 + Nz(t.Waste, 0) "
        "/ 100) * (1 + Nz(t.Adjust, 0) / 100) * (1 - Nz(t.Discount, 0) / 100)) FROM "
        "tblRatesTemp AS t INNER JOIN tblMainData AS m ON t.BillID = m.ItemID GROUP BY "
        "t.ItemID");
}

} // namespace

ResWriteBack::ResWriteBack(ResAnalysisModel& model, jet::ConnectionPtr conData)
    : model_(model), con_(std::move(conData)) {}

// The reason comes from the connection's last error, not from `rc`, which is only handed back so
// that a caller can report and return in one statement.
int ResWriteBack::Refused(int rc, const QString& what) {
    QString why = WriteFailureReason(con_->LastError());
    if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
    LastErrorText = "the bill " + con_->Path() + " refused " + what + ": " + why;
    return rc;
}

// Callers pass a phrase meant for mid-sentence ("the rate line …"), so its first letter is raised
// here. Lines before this one may already have been updated: "Nothing was written" holds because
// SaveAnalysis rolls the transaction back.
int ResWriteBack::PastMoney(const QString& what) {
    LastErrorText = what.left(1).toUpper() + what.mid(1) + " comes to more money than a bill can hold (" +
                    itemamount::MoneyLimitText() +
                    "). Nothing was written; correct the line's quantity or percentages.";
    return vb::kErrOverflow;
}

// Like PastMoney, this promises that nothing was written on the strength of SaveAnalysis's
// rollback.
int ResWriteBack::Unpriced(const CalcError& err) {
    LastErrorText = err.description + ". Nothing was written; correct the line's percentage.";
    return err.number;
}

QString ResWriteBack::RowName(int row) const {
    return QStringLiteral("\"") + Text(model_.DetailArray->Value(row, detailcol::Description)) +
           QLatin1Char('"');
}

ResWriteBack::Saved ResWriteBack::SaveAnalysis(const StatusSink& status) {
    const auto show = [&](const char* text) {
        if (status) status(QString::fromLatin1(text));
    };
    // A text left from an earlier attempt would read as a failure of this one and roll back good
    // work.
    LastErrorText.clear();
    ui::DoEvents();
    jet::Transaction tx(con_);
    // The steps in order, each only after the one before it landed whole.
    const auto steps = [&] {
        show("Updating resources from array. Please wait");
        // All three tables need the edits before anything is derived: the composites are costed
        // from tblResources, the line totals are summed from tblRatesTemp, and the item rates are
        // read from tblRates.
        for (const QString& table : {kResources, kRatesTemp, kRates})
            if (UpdateResFromArray(table) != 0) return;
        show("Updating composites. Please wait");
        // This step returns nothing, so the text checked after it is the only sign that it
        // stopped.
        UpdateBillComposites();
        if (!LastErrorText.isEmpty()) return;
        show("Updating rates details. Please wait");
        if (UpdateRatesDetails() != 0 || !LastErrorText.isEmpty()) return;
        show("Updating main rates. Please wait");
        // The returned code is not needed: no step follows, and the text alone decides whether to
        // commit.
        UpdateMainRates();
    };
    if (int rc = tx.BeginResult()) {
        Refused(rc, QStringLiteral("the analysis"));
    } else {
        steps();
        // A commit that fails is turned into a text too, so it takes the same way out as a failed
        // step.
        if (LastErrorText.isEmpty())
            if (int rc = tx.Commit()) Refused(rc, QStringLiteral("the analysis"));
    }
    if (LastErrorText.isEmpty()) {
        show("");
        return Saved::All;
    }
    // Reached alike when the transaction could not begin, a step stopped or the commit failed.
    tx.Rollback();
    // The resources were read again inside the transaction; they are read as the bill stands now.
    if (model_.RsBillResources && TableExists(kResources, con_)) model_.RsBillResources->Requery();
    return Saved::Nothing;
}

int ResWriteBack::UpdateResFromArray(const QString& table) {
    if (!TableExists(table, con_)) return 0;
    const int rows = model_.DetailArray ? model_.DetailArray->Count(1) : 0;
    // The rows of one resource (one to a price) carry the same edits: the resource is written once.
    QSet<qint64> written;
    // The mask runs parallel to the detail rows, so the loop ends at the shorter of the two.
    // Without a detail array there are no rows and nothing is written.
    for (int r = 0; r < rows && size_t(r) < model_.ChangeMask.size(); ++r) {
        if (model_.ChangeMask[size_t(r)] <= 0) continue;
        // The sign of the id is dropped before the duplicate check, so rows carrying 12 and -12
        // count as one resource and are written under ResID 12. The first changed row in array
        // order supplies both the mask and the values.
        const qint64 id = std::llabs(model_.DetailArray->Value(r, detailcol::ResID).toLongLong());
        if (written.contains(id)) continue;
        written.insert(id);
        if (int rc = UpdateResTable(qint32(id), r, table)) return rc;
    }
    // The composites are costed from these rows next.
    if (model_.RsBillResources && TableExists(kResources, con_)) model_.RsBillResources->Requery();
    return 0;
}

// Builds one UPDATE holding just the columns whose change bits are set, so fields the user did not
// touch keep what each table has.
int ResWriteBack::UpdateResTable(qint32 id, int row, const QString& table) {
    using namespace detailcol;
    const bool resources = table.compare(kResources, Qt::CaseInsensitive) == 0;
    const bool rates = table.compare(kRates, Qt::CaseInsensitive) == 0;
    const bool work = table.compare(kRatesTemp, Qt::CaseInsensitive) == 0;
    // The statement below names its table from these three flags and falls back to tblRatesTemp,
    // so any other name has to be turned away first.
    if (!resources && !rates && !work) {
        LastErrorText = QStringLiteral("Unknown table %1").arg(table);
        return jet::kErrItemNotFound;
    }
    const qint32 mask = model_.ChangeMask[size_t(row)];
    const grid::XArrayDB& a = *model_.DetailArray;
    QStringList sets;
    QVariantList values;
    // Column and value are added together, which keeps the placeholders and the bound values in
    // the same order.
    auto set = [&](const char* column, const QVariant& value) {
        sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
        values << value;
    };
    auto text = [&](int col) { return IsNull(a.Value(row, col)) ? QString() : a.Value(row, col).toString(); };
    const double price = NumericOrZeroFormatted(a.Value(row, BuyRate));
    // Only a typed price is the resource's one price: otherwise each line keeps its own (a resource priced
    // two ways stands on two rows), and a row that shows 1 only because its lines have none leaves them so.
    if (mask & changebit::BuyRate) set(resources ? "SupplyCost" : "BuyRate", price);
    if (mask & changebit::Discount) set("Discount", NumericOrZeroFormatted(a.Value(row, Discount)));
    if (mask & changebit::Adjust) set("Adjust", NumericOrZeroFormatted(a.Value(row, Adjust)));
    // One bit stands for both fields: an edit to either writes both, the untouched one with the
    // value the row shows.
    if (mask & changebit::SupplierOrCostCode) {
        set("Supplier", text(Supplier));
        set("CostCode", text(CostCode));
    }
    if (mask & changebit::Description) set("Description", text(Description));
    // A mask can be set and still hold none of the bits handled above; an UPDATE with an empty SET
    // list would not be valid SQL.
    if (sets.isEmpty()) return 0;
    // Only a rate line that names a resource carries its id as a resource's; composites number apart.
    const QString filter = rates ? QStringLiteral(" AND Composite = False") : QString();
    // The id goes last because its placeholder does: with Discount and Adjust changed, the text is
    // "SET Discount = ?, Adjust = ? WHERE ResID = ?" and the values are discount, adjust, id.
    values << id;
    const QString sql = QStringLiteral("UPDATE ") +
                        (resources ? kResources
                         : rates   ? kRates
                                   : kRatesTemp) +
                        QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE ResID = ?") + filter;
    if (int rc = con_->Execute(sql, values))
        return Refused(rc,
                       (resources ? QStringLiteral("the resource ") : QStringLiteral("the rate lines of ")) +
                           RowName(row));
    return 0;
}

void ResWriteBack::UpdateBillComposites() {
    if (!TableExists(QStringLiteral("tblComposites"), con_)) return;
    // A reference to the model's own recordset: it is opened here when needed, stays open in the
    // model afterwards, and is only queried again next time.
    jet::RecordsetPtr& composites = model_.RsBillComposites;
    if (!composites || !composites->IsOpen()) {
        if (OpenRecordset(composites, con_, QStringLiteral("SELECT * FROM tblComposites"), true) != 0) return;
    } else if (composites->Requery() != 0) {
        LastErrorText = composites->LastError().description;
        return;
    }
    clsGeneral calc;
    calc.SetCon(con_);
    // UpdateResFromArray queried this recordset again after its writes, so the costing sees the
    // edited prices.
    calc.SetRs(model_.RsBillResources);
    const QString update = QStringLiteral("UPDATE tblComposites SET SupplyCost = ?, Profits = ?, MCD = ?, "
                                          "waste = ?, adjust = ?, discount = ? WHERE ResID = ?");
    QHash<qint64, std::pair<double, double>> costed; // profit and MCD by composite
    // Emptied so that a composite that cannot be costed this time leaves no older cost behind;
    // UpdateRatesDetails then falls back to the line's own price.
    costs_.clear();
    const int resId = composites->FieldIndex(QStringLiteral("ResID"));
    for (composites->MoveFirst(); !composites->Eof(); composites->MoveNext()) {
        const QVariant id = composites->Value(resId);
        if (IsNull(id)) continue;
        calc.SetID(id.toInt());
        // Costing a quantity of 1 makes NetTotal the cost per unit, which is what SupplyCost and
        // costs_ hold.
        calc.SetQuant(1);
        CalcError e;
        if (int rc = calc.CompTotal(&e)) {
            // A build-up that cannot be read stops the write-back before the items; a composite that
            // cannot be costed (a cycle, a resource without a price) keeps what it had.
            if (rc < 0) LastErrorText = e.description;
            // The remaining composites are still costed after a negative code; SaveAnalysis stops
            // on the text once this method returns.
            continue;
        }
        const double profits = Percent(calc.Profits()), mcd = Percent(calc.Mcd());
        if (int rc = con_->Execute(update, {calc.NetTotal(), profits, mcd, Percent(calc.Waste()),
                                            Percent(calc.Adjust()), Percent(calc.Discount()), id})) {
            Refused(rc, "the composite \"" + Text(composites->Value(QStringLiteral("Description"))) + '"');
            return;
        }
        // Recorded only once the composite's row is written, so rate lines never take figures that
        // its own row was refused.
        costed.insert(id.toLongLong(), {profits, mcd});
        costs_.insert(id.toLongLong(), calc.NetTotal());
    }
    // The composite lines take their composite's percentages, each line found by its own key.
    jet::RecordsetPtr lines;
    if (OpenRecordset(lines, con_,
                      QStringLiteral("SELECT ItemID, ResID, BillID, Description FROM tblRates WHERE "
                                     "Composite = True"),
                      true) != 0)
        return;
    const QString line = QStringLiteral("UPDATE tblRates SET Profits = ?, MCD = ? WHERE ItemID = ?");
    for (; !lines->Eof(); lines->MoveNext()) {
        const auto found = costed.constFind(lines->Value(1).toLongLong());
        // A Null ResID converts to 0 and could match a composite numbered 0, hence the separate
        // test. Lines of a composite that was not costed keep their percentages.
        if (found == costed.constEnd() || IsNull(lines->Value(1))) continue;
        if (int rc = con_->Execute(line, {found->first, found->second, lines->Value(0)})) {
            Refused(rc, LineName(lines->Value(3), lines->Value(2)));
            return;
        }
    }
}

QString ResWriteBack::LineName(const QVariant& description, const QVariant& itemId) const {
    return RateLineName(con_, description, itemId);
}

// The result starts with a space so that it can be added straight after an item number: "item 3"
// becomes "item 3 "Posts"". When it is empty the message still reads properly.
QString ResWriteBack::ItemName(const QVariant& itemId) const {
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open(QStringLiteral("SELECT Description FROM tblMainData WHERE ItemID = ?"), {itemId}, con_,
                 true) != 0 ||
        rs->Eof() || IsNull(rs->Value(0)))
        return {};
    return QStringLiteral(" \"") + rs->Value(0).toString() + QLatin1Char('"');
}

// The totals are grouped by one query and looked up by line key, instead of running a query for
// each rate line.
int ResWriteBack::UpdateRatesDetails() {
    jet::RecordsetPtr rs;
    if (int rc = OpenRecordset(rs, con_, QStringLiteral("SELECT * FROM tblRates"), true)) return rc;
    jet::RecordsetPtr sums;
    if (int rc = OpenRecordset(sums, con_, RateLineSums(), true)) return rc;
    QHash<qint64, QVariant> byLine;
    byLine.reserve(sums->RecordCount());
    for (; !sums->Eof(); sums->MoveNext())
        byLine.insert(sums->Value(0).toLongLong(), sums->Value(1));
    const QString composite = QStringLiteral("UPDATE tblRates SET BuyRate = ?, NetRate = ? WHERE ItemID = ?");
    const QString resource = QStringLiteral("UPDATE tblRates SET NetRate = ? WHERE ItemID = ?");
    // Each column found once, not by name on every line.
    const auto column = [&rs](const char* name) { return rs->FieldIndex(QString::fromLatin1(name)); };
    const int itemId = column("ItemID"), isComposite = column("Composite"),
              description = column("Description"), billId = column("BillID"), resId = column("ResID");
    for (; !rs->Eof(); rs->MoveNext()) {
        const qint64 i = rs->Value(itemId).toLongLong();
        const bool compositeLine = IsTrue(rs->Value(isComposite));
        const QVariant full = byLine.value(i);
        // Catches both a line without rows, which is not in the map, and one whose total is Null.
        // A total of 0 passes. Composite lines are held to this as well, though their price comes
        // from elsewhere.
        if (IsNull(full)) {
            LastErrorText = LineName(rs->Value(description), rs->Value(billId)) +
                            QStringLiteral(" has no priced resources to total.");
            return 94;
        }
        if (!itemamount::FitsMoney(full.toDouble()))
            return PastMoney(LineName(rs->Value(description), rs->Value(billId)));
        // Rounded as the rate build-up rounds money: half away from zero.
        const double netRate = itemamount::AsPrinted(full.toDouble());
        int rc = 0;
        if (compositeLine) {
            // Priced as the rate build-up prices it: its composite's cost as now costed (or its own price,
            // when the composite could not be costed) with the line's own percentages on top.
            if (CalcError err; CheckRateLine(*rs, con_, &err) != 0) return Unpriced(err);
            RateLine line = ReadRateLine(*rs);
            const auto cost = costs_.constFind(rs->Value(resId).toLongLong());
            // BuyRate is the price of a whole supply quantity, while the cost is per unit. A
            // composite costing 12.50 on a line with supply quantity 4 gets a BuyRate of 50, and
            // 50 / 4 gives the 12.50 back.
            if (cost != costs_.constEnd()) line.buyRate = *cost * SafeDivisor(line.supplyQuant);
            if (!line.Formula().Holdable())
                return PastMoney(LineName(rs->Value(description), rs->Value(billId)));
            // The net stored here comes from the line's own formula; the total of its exploded
            // rows has served only as a check. BuyRate is stored unrounded and only NetRate is
            // rounded.
            rc = con_->Execute(composite, {line.buyRate, itemamount::AsPrinted(line.Formula().net), i});
        } else {
            // A resource line's BuyRate is left alone, since UpdateResFromArray has already
            // written any typed price.
            rc = con_->Execute(resource, {netRate, i});
        }
        if (rc) return Refused(rc, LineName(rs->Value(description), rs->Value(billId)));
    }
    return 0;
}

// Reads the lines sorted by item and writes one total at each change of BillID: lines of items 3,
// 3 and 5 give two updates. Without the ORDER BY, an item's scattered lines would form several
// groups, each overwriting the total of the last. Items without rate lines are not touched.
int ResWriteBack::UpdateMainRates() {
    jet::RecordsetPtr rs;
    // A line whose item is gone counts nowhere.
    if (int rc = OpenRecordset(rs, con_,
                               QStringLiteral("SELECT r.* FROM tblRates AS r INNER JOIN tblMainData AS m ON "
                                              "r.BillID = m.ItemID ORDER BY r.BillID, r.ItemID"),
                               true))
        return rc;
    const QString update = QStringLiteral(
        "UPDATE tblMainData SET [Net Rate] = ?, [NetRateVal] = ?, [Gross Rate] = ? WHERE ItemID = ?");
    const int billId = rs->FieldIndex(QStringLiteral("BillID"));
    while (!rs->Eof()) {
        const QVariant item = rs->Value(billId);
        ItemRateSum rate;
        // Only this inner loop moves the recordset. It takes at least one row each time, as the
        // first row's BillID is the one being compared, so the outer loop always ends.
        for (; !rs->Eof() && rs->Value(billId) == item; rs->MoveNext()) {
            if (CalcError err; CheckRateLine(*rs, con_, &err) != 0) return Unpriced(err);
            const RateLine line = ReadRateLine(*rs);
            if (!line.Formula().Holdable()) return PastMoney(LineName(line.description, item));
            rate.Add(line.Formula());
        }
        // Lines that each fit can still add up to more than the limit, and the gross can pass it
        // when the net does not, so both sums are checked before the item is written.
        if (!itemamount::FitsMoney(rate.Net()) || !itemamount::FitsMoney(rate.Gross()))
            return PastMoney("the rate of item " + Text(item) + ItemName(item));
        if (int rc = con_->Execute(update, {rate.NetText(), rate.NetValue(), rate.GrossText(), item}))
            return Refused(rc, "the rates of item " + Text(item) + ItemName(item));
    }
    return 0;
}
