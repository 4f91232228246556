// The bill window's calculation commands: quantities from dimension totals, and multiplied timesings.
#include "calc/BillVerify.h"

#include "calc/CalcErrors.h"
#include "calc/ItemAmount.h"
#include "calc/mdlGlobal.h"
#include "calc/mdlGlobalMerge.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"

#include <cmath>
#include <optional>

namespace {

// Runs the work in a transaction on `con`: kept when it returns 0, undone otherwise.
template <typename Work>
int InTransaction(const jet::ConnectionPtr& con, CalcError* err, const char* procedure, Work work) {
    // Begin, work and commit failures all go out through this one helper, so each is reported
    // under the calling command's name.
    auto fail = [&](const jet::Error& e) { return Fail(err, procedure, e); };
    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) return fail(con->LastError());
    // A failure here returns before Commit, and leaving the scope with the transaction uncommitted
    // is what undoes the statements already run.
    jet::Error e = work();
    if (e.number != 0) return fail(e);
    if (tx.Commit() != 0) return fail(con->LastError());
    return 0;
}

// Hands the outcome back as a value, with number 0 for success, so a command can stop at the first
// failed statement by returning what it got straight to InTransaction.
jet::Error Run(const jet::ConnectionPtr& con, const QString& sql, const QVariantList& params = {}) {
    return con->Execute(sql, params) == 0 ? jet::Error{} : con->LastError();
}

// The quantity of a dimension total rounded by the unit, as a number; an item without a unit rounds as a
// unit that is not in the table.
double RoundedQuantity(double total, const QString& units) {
    // Both branches round to text first and then read that text back, so the number returned is
    // the rounded figure and not the raw total.
    return FormattedQuantityNumber(units.isEmpty() ? FormatQuantityDP(total, 0)
                                                   : FormatQuantity(total, units));
}

} // namespace

int VerifyCalculated(BillContext& bill, CalcError* err) {
    const jet::ConnectionPtr con = bill.conData();
    if (int rc = CheckConnection(con, err, "VerifyCalculated")) return rc;
    jet::RecordsetPtr totals;
    // The LEFT JOIN keeps items without dimension rows, and their sum comes out Null. A row
    // lacking any factor has a Null product, which Sum leaves out: a row of 2 x 3 x 1 x 2 beside
    // one with an empty C gives 12.
    LastDbResult = OpenRecordset(
        totals, con,
        "SELECT tblmaindata.itemid, tblmaindata.quantity, tblmaindata.Units, "
        "sum([tblcalculations.A]*[tblcalculations.B]*[tblcalculations.C]*[tblcalculations.TimesInVal]) AS "
        "CalcQuantity FROM tblMainData LEFT  JOIN tblCalculations ON tblMainData.ItemID = "
        "tblCalculations.ItemID GROUP BY tblmaindata.itemid,tblmaindata.quantity,tblmaindata.units",
        true);
    // This test comes before the transaction begins, so a failed open has nothing to undo.
    if (LastDbResult != 0) return Fail(err, QStringLiteral("VerifyCalculated"), LastDbResult, LastErrorText);
    return InTransaction(con, err, "VerifyCalculated", [&]() -> jet::Error {
        const int fId = totals->FieldIndex("itemid");
        const int fUnits = totals->FieldIndex("Units");
        const int fCalc = totals->FieldIndex("CalcQuantity");
        for (; !totals->Eof(); totals->MoveNext()) {
            const QVariant calc = totals->Value(fCalc);
            if (calc.isNull()) continue; // no complete dimension row: the typed quantity stays
            const QString units = totals->Value(fUnits).toString();
            const double q = RoundedQuantity(calc.toDouble(), units);
            // Worked out from the rounded quantity, not the raw total, so the two stored columns
            // agree: 250 in "%" is stored as 250 and 2.5.
            const double actual = itemamount::PricedQuantity(q, units);
            const jet::Error e =
                Run(con, "UPDATE tblMainData SET Quantity = ?, [Actual Quantity] = ? WHERE ItemID = ?",
                    {vb::PlainDecimal(q), vb::PlainDecimal(actual), totals->Value(fId)});
            if (e.number != 0) return e;
        }
        return {};
    });
}

int MulitpleDims(BillContext& bill, const QString& multiple, CalcError* err) {
    const jet::ConnectionPtr con = bill.conData();
    if (int rc = CheckConnection(con, err, "MulitpleDims")) return rc;
    // The order by ItemID is essential: the loop totals neighbouring rows and writes an item when
    // the id changes, so scattered rows would leave an item with only part of its total. RsTemp1
    // is declared outside this function and is read until the loop ends, so nothing called from
    // the loop may reopen it.
    LastDbResult = OpenRecordset(
        RsTemp1, con, "SELECT DimID, ItemID, TimesIn, A, B, C FROM tblCalculations ORDER BY ItemID, DimID",
        true);
    if (LastDbResult != 0) return Fail(err, QStringLiteral("MulitpleDims"), LastDbResult, LastErrorText);
    return InTransaction(con, err, "MulitpleDims", [&]() -> jet::Error {
        // Writes the whole number whatever the unit, then overwrites it for tonnes. The order
        // matters: a total of 12.346 becomes 12 and then, in "t", 12.35; the other way round
        // tonnes would lose their decimals.
        auto writeQuantity = [&](qint64 itemId, double total) -> jet::Error {
            const QString id = QString::number(itemId);
            jet::Error e = Run(con, "UPDATE tblMainData SET Quantity = '" +
                                        QString::number(static_cast<qint64>(std::round(total))) +
                                        "' WHERE ItemID = " + id);
            if (e.number != 0) return e;
            // Items in tonnes keep two decimals.
            return Run(con, "UPDATE tblMainData SET Quantity = '" +
                                EscapeQuotes(vb::FormatNumber(total, QStringLiteral("0.00"))) +
                                "' WHERE ItemID = " + id + " AND  Units = 't'");
        };
        // Empty until the first row is read, so a project without dimension rows writes no
        // quantity and no id has to serve as a marker.
        std::optional<qint64> item;
        double total = 0;
        for (; !RsTemp1->Eof(); RsTemp1->MoveNext()) {
            const qint64 id = RsTemp1->Value("ItemID").toLongLong();
            // A new id means the previous item's rows are finished: its total is written and
            // cleared before this row is added.
            if (item && id != *item) {
                if (jet::Error e = writeQuantity(*item, total); e.number != 0) return e;
                total = 0;
            }
            item = id;
            // The new text is what gets evaluated, and both are stored together below, so TimesIn
            // and TimesInVal stay in step.
            const QString text = MultipliedTimesIn(multiple, RsTemp1->Value("TimesIn").toString());
            CalcError evalErr;
            const double value = EvaluateExpression(text, &evalErr);
            // A timesing that cannot be evaluated ends the whole command, and the rows already
            // multiplied are undone with it.
            if (evalErr.number != 0) return jet::Error{evalErr.number, evalErr.description};
            const jet::Error e =
                Run(con, "UPDATE tblCalculations SET TimesIn = ?, TimesInVal = ? WHERE DimID = ?",
                    {text, value, RsTemp1->Value("DimID")});
            if (e.number != 0) return e;
            // A row missing A, B or C still has its timesing multiplied but adds nothing to the
            // total. A complete row with value 6 and dimensions 2, 3 and 1 adds 36.
            const QVariant a = RsTemp1->Value("A"), b = RsTemp1->Value("B"), c = RsTemp1->Value("C");
            if (!a.isNull() && !b.isNull() && !c.isNull())
                total += value * a.toDouble() * b.toDouble() * c.toDouble();
        }
        // The loop writes an item only when the next one starts, so the last item is still waiting
        // here.
        return item ? writeQuantity(*item, total) : jet::Error{};
    });
}
