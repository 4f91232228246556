// The cost plan and the numeric rates of a bill.
#include "calc/mdlCalculate.h"

#include "calc/BillContext.h"
#include "calc/CalcErrors.h"
#include "calc/CalcShared.h"
#include "calc/ItemAmount.h"
#include "calc/Money.h"
#include "core/mdlGlobal.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <array>

namespace {

constexpr int kErrSubscript = 9;
constexpr int kErrOverflow = 6;
const QString kOverheads = QStringLiteral("Main Contractors Overheads");

// Not owned here, and null until SetCostPlanTools is called, so ApplyCostPlanMode tests it before
// use.
CostPlanTools* tools = nullptr;

// The pass over cData, bottom to top.
class RollUp {
public:
    RollUp(const jet::RecordsetPtr& rs, CalcError* err) : rs_(rs), err_(err) {}

    // Goes from the last row up, so the rows under a heading are summed in `acc_` by level before
    // the heading is reached. With levels 0, 1, 2, 2 and amounts of 10.00 and 5.00 on the two
    // lowest rows, the level 1 row takes 15.00 as its rate and adds its own amount to `acc_[1]`,
    // which the level 0 row then takes. The result therefore depends on the row order.
    int Run(itemamount::Money& planTotal, const QString& letterLimit, double overheadsRate) {
        if (rs_->RecordCount() == 0) return 0;
        acc_.fill({});
        rs_->MoveLast();
        // Starting from the last row's own level keeps that row from being taken for a heading.
        int previous = 0;
        if (int rc = ReadLevel(&previous)) return rc;
        while (!rs_->Bof()) {
            int level = 0;
            if (int rc = ReadLevel(&level)) return rc;
            if (level < previous) {
                if (int rc = Heading(level, previous, planTotal, letterLimit)) return rc;
            }
            // Must come after Heading and before the sum below, which reads the rate fields that
            // both may have just written.
            if (int rc = RateFields(overheadsRate)) return rc;
            // The row's amount as the printed bill shows it, so that a heading's rate is the sum printed
            // under it, added in whole pence.
            acc_[level] += itemamount::ItemMoney(
                rs_->Value(QStringLiteral("Actual Quantity")), rs_->Value(QStringLiteral("Net Rate")),
                itemamount::StoredNumber(rs_->Value(QStringLiteral("NetRateVal"))));
            rs_->MovePrevious();
            previous = level;
        }
        return 0;
    }

private:
    int ReadLevel(int* level) {
        const QVariant v = rs_->Value(QStringLiteral("Level"));
        if (IsNull(v))
            return Fail(err_, kSource, kErrInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
        *level = v.toInt();
        // The level indexes `acc_`, so only 0 to 5 may pass.
        if (*level < 0 || *level >= int(acc_.size()))
            return Fail(err_, kSource, kErrSubscript, QStringLiteral("Subscript out of range"));
        return 0;
    }

    // The row heads the rows below it: it takes their total as its rate.
    int Heading(int level, int previous, itemamount::Money& planTotal, const QString& letterLimit) {
        const itemamount::Money sum = acc_[previous];
        // Tested before the first Set, so a heading whose sum is too large is left as it was.
        if (!sum.Counts())
            return Fail(
                err_, kSource, kErrOverflow,
                QStringLiteral("Overflow: the rows under \"%1\" add to a total %2")
                    .arg(rs_->Value(QStringLiteral("Description")).toString(), itemamount::TooLargeText()));
        int rc = Set("Net Rate", itemamount::PlainText(sum));
        if (rc == 0) rc = Set("NetRateVal", sum.Amount());
        // A heading with a numeric quantity keeps it; one without gets 1 in both quantity fields,
        // so that its amount can be worked from the new rate.
        if (rc == 0 && !vb::IsNumeric(rs_->Value(QStringLiteral("Quantity")))) {
            rc = Set("Quantity", QStringLiteral("1"));
            if (rc == 0) rc = Set("Actual Quantity", QStringLiteral("1"));
        }
        if (rc == 0) rc = Save();
        if (rc != 0) return rc;
        if (level == 0) {
            // Compared by character code: an empty code lies below every limit, a row without one adds
            // nothing.
            const QVariant code = rs_->Value(QStringLiteral("Primary Code"));
            // With the limit "I", code "B12" is counted and "J1" is not; nor is "b1", as small
            // letters come after capitals.
            if (!IsNull(code) && QString::compare(vb::Left(code.toString(), 1), letterLimit) <= 0)
                planTotal += acc_[1];
        }
        // Cleared only after the plan total has been added to, so that the next group up at this
        // level starts from nothing.
        acc_[previous] = {};
        return 0;
    }

    int RateFields(double overheadsRate) {
        // The row is known by its exact description, and its typed rate is overwritten on each
        // pass, with 0 on the first pass of CalculateCostPlan.
        if (rs_->Value(QStringLiteral("Description")).toString() == kOverheads) {
            int rc = Set("NetRateVal", overheadsRate);
            if (rc == 0) rc = Set("Net Rate", vb::CStr(overheadsRate));
            if (rc != 0) return rc;
        }
        const QVariant rate = rs_->Value(QStringLiteral("Net Rate"));
        if (IsNull(rate) || IsNull(rs_->Value(QStringLiteral("NetRateVal")))) return Save();
        // A rate that is no number (a text such as "Incl") keeps the numeric value it had.
        if (vb::IsNumeric(rate)) {
            if (int rc = Set("NetRateVal", itemamount::StoredNumber(rate))) return rc;
        }
        return Save();
    }

    int Set(const char* field, const QVariant& value) {
        return rs_->SetValue(QLatin1String(field), value) == 0 ? 0 : FailRecordset(err_, kSource, rs_);
    }

    int Save() {
        if (!rs_->EditPending()) return 0;
        return rs_->Update() == 0 ? 0 : FailRecordset(err_, kSource, rs_);
    }

    const QString kSource = QStringLiteral("RollUpCostPlan");
    jet::RecordsetPtr rs_;
    CalcError* err_;
    std::array<itemamount::Money, 6> acc_{};
};

} // namespace

void SetCostPlanTools(CostPlanTools* t) {
    tools = t;
}

CostPlanTools* CurrentCostPlanTools() {
    return tools;
}

// Adds to what `planTotal` already holds, and hands back the sum so far even when the pass fails.
int RollUpCostPlan(double& planTotal, const QString& letterLimit, double overheadsRate, CalcError* err) {
    itemamount::Money total = itemamount::Money::FromAmount(planTotal);
    const int rc = RollUpCostPlan(total, letterLimit, overheadsRate, err);
    planTotal = total.Amount();
    return rc;
}

int RollUpCostPlan(itemamount::Money& planTotal, const QString& letterLimit, double overheadsRate,
                   CalcError* err) {
    const QString source = QStringLiteral("RollUpCostPlan");
    BillContext* bill = CurrentBill();
    if (!bill || !bill->cData() || !bill->cData()->IsOpen()) return FailObjectNotSet(err, source);
    const jet::RecordsetPtr rs = bill->cData();
    const jet::ConnectionPtr con = rs->ActiveConnection();
    // One transaction for the pass's many row saves, committed after a failure too: the rows saved before it
    // stay saved.
    jet::Transaction batch(con);
    const int rc = RollUp(rs, err).Run(planTotal, letterLimit, overheadsRate);
    // When the pass has failed, its number is returned whatever the commit gives, so the first
    // cause is the one told.
    if (batch.Active() && batch.Commit() != 0 && rc == 0)
        return Fail(err, source, con->LastError().number, con->LastError().description);
    return rc;
}

// Runs the roll-up twice. The first pass holds the overheads row at rate 0, so that overheads left
// from an earlier run do not enter the total. With a total of 10,000.00, a "%" row of Actual
// Quantity 5 then gets the rate 10,000.00 and is worth 500.00, which the second pass carries into
// the headings above it. That pass adds to `planTotal` again, so the variable is not the plan's
// total afterwards.
int CalculateCostPlan(CalcError* err) {
    const QString source = QStringLiteral("CalculateCostPlan");
    BillContext* bill = CurrentBill();
    if (!bill) return FailObjectNotSet(err, source);
    const QString letterLimit = QStringLiteral("I");
    itemamount::Money planTotal;
    double overheadsRate = 0;
    bill->ResortBill(0, 0);
    ui::DoEvents();
    if (int rc = RollUpCostPlan(planTotal, letterLimit, overheadsRate, err)) return rc;
    if (!planTotal.Counts())
        return Fail(err, source, kErrOverflow,
                    QStringLiteral("Overflow: the cost plan's total is %1").arg(itemamount::TooLargeText()));

    const jet::RecordsetPtr rs = bill->cData();
    if (rs->RecordCount() > 0) {
        // The pass has run off the top of the recordset, so it is put back on a row before the
        // search.
        rs->MoveFirst();
        if (rs->FindValue(QStringLiteral("Description"), kOverheads) &&
            itemamount::IsPercentUnit(rs->Value(QStringLiteral("Units")).toString()))
            overheadsRate =
                planTotal.Amount(); // priced as every "%" item: on its Actual Quantity, a hundredth
    }
    if (int rc = RollUpCostPlan(planTotal, letterLimit, overheadsRate, err)) return rc;
    ui::MsgBox(QStringLiteral("Cost Plan Updated"), ui::vbInformation, QStringLiteral("Dunvary Cost Plan"));
    return 0;
}

// Works without tools, bill or recordset by skipping the steps that need them; a failed update
// returns before the layout is worked again.
int ApplyCostPlanMode(const jet::RecordsetPtr& rs, CalcError* err) {
    BillContext* bill = CurrentBill();
    if (tools) {
        tools->SetCostPlanEnableCaption(CostPlanOn ? QStringLiteral("Disable Cost Plan")
                                                   : QStringLiteral("Enable Cost Plan"));
        tools->SetCalculateCostPlanVisible(CostPlanOn);
    }
    if (bill) bill->SetRsTotal();
    if (CostPlanOn && rs) {
        if (int rc = UpdateNetRateVals(rs, err)) return rc;
    }
    ui::DoEvents();
    if (tools) tools->RecalcLayout();
    return 0;
}

// Reads the rows from `rs` but writes to the table over BillConnection, in one transaction, so
// that a failure on one row leaves none changed. A rate that is no number leaves its row's
// NetRateVal alone.
int UpdateNetRateVals(const jet::RecordsetPtr& rs, CalcError* err) {
    const QString source = QStringLiteral("UpdateNetRateVals");
    if (!rs || !rs->IsOpen()) return FailObjectNotSet(err, source);
    if (rs->RecordCount() == 0) return 0;
    const jet::ConnectionPtr con = BillConnection;
    if (!con || !con->IsOpen()) return FailObjectNotSet(err, source);
    auto failed = [&]() { return Fail(err, source, con->LastError().number, con->LastError().description); };
    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) return failed();
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const QVariant rate = rs->Value(QStringLiteral("Net Rate"));
        if (vb::IsNumeric(rate)) {
            // The typed text is read here, with either decimal separator, and bound as a number.
            if (con->Execute(QStringLiteral("UPDATE tblMainData SET NetRateVal = ? WHERE ItemID = ?"),
                             {itemamount::StoredNumber(rate), rs->Value(QStringLiteral("ItemID"))}) != 0)
                return failed();
        }
        // Events are handled here with the transaction still open and `rs` in mid-walk, so a
        // handler that moves `rs` would change which rows are read.
        ui::DoEvents();
    }
    if (tx.Commit() != 0) return failed();
    return 0;
}
