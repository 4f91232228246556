/*
 * Empties quantities, dimensions, rates or cost-plan figures of the current bill, and switches or
 * runs its cost plan. A clearing command passes its question and its SQL to ClearAfterQuestion,
 * which runs the statements in one transaction on the bill's connection; the command then moves,
 * requeries or resorts so that the grid shows the emptied values. The cost-plan commands first
 * install the object through which the calculation changes the toolbar. Errors are raised to the
 * caller, so the steps after a failed one do not run.
 */
#include "shell/BillClearingCommands.h"

#include "calc/BillContext.h"
#include "calc/mdlCalculate.h"
#include "core/MainToolbar.h"
#include "core/mdlGlobal.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"
#include "shell/CommandBill.h"
#include "shell/CommandError.h"

#include <QStringList>

namespace {

bool Confirm(const QString& question) {
    return ui::MsgBox(question, ui::vbQuestion + ui::vbYesNo, QStringLiteral("Dunvary")) == ui::vbYes;
}

// The statements of one clearing belong together: either all of them are done or none.
void RunAsOneChange(const jet::ConnectionPtr& con, const QStringList& statements) {
    // Tested before the transaction is made, as that needs a connection to begin on.
    if (!con) RaiseObjectNotSet();
    jet::Transaction tx(con);
    if (tx.BeginResult() != 0) RaiseCommandError(con->LastError().number, con->LastError().description);
    // A raised error leaves through the guard, which rolls the clearing back.
    for (const QString& sql : statements)
        if (con->Execute(sql) != 0) RaiseCommandError(con->LastError().number, con->LastError().description);
    // The clearing counts as done only after the commit; a failed commit is raised like a failed
    // statement, so no caller goes on to show cleared values.
    if (tx.Commit() != 0) RaiseCommandError(con->LastError().number, con->LastError().description);
}

// An empty, closed or absent recordset is passed over, since there is no first record to move to.
void MoveToFirstItem(BillContext& bill) {
    const jet::RecordsetPtr cData = bill.cData();
    if (cData && cData->IsOpen() && cData->RecordCount() > 0) cData->MoveFirst();
}

// Runs the clearing after its question; false when the user said No.
bool ClearAfterQuestion(const QString& question, const QStringList& statements) {
    // The question comes before the bill is touched: after a No the caller returns without
    // clearing or requerying.
    if (!Confirm(question)) return false;
    BillContext& bill = CommandBill();
    RunAsOneChange(bill.conData(), statements);
    return true;
}

class MainCostPlanTools : public CostPlanTools {
public:
    void SetCostPlanEnableCaption(const QString& caption) override {
        toolbar::SetToolCaption(QStringLiteral("pfrmTools"), QStringLiteral("costplanenable"), caption);
    }
    void SetCalculateCostPlanVisible(bool visible) override {
        toolbar::SetToolVisible(QStringLiteral("barProject"), QStringLiteral("calculatecostplan"), visible);
    }
    void RecalcLayout() override { toolbar::RecalcLayout(); }
};

} // namespace

void ClearQuantsCommand() {
    if (!ClearAfterQuestion(
            "Warning - this option will clear all of the quantities in this bill. Do you want "
            "to continue?",
            {"DELETE * FROM tblCalculations", "UPDATE tblMainData SET Quantity = NULL",
             "UPDATE tblMainData SET [Actual Quantity] = NULL"}))
        return;
    MoveToFirstItem(CommandBill());
    RequeryCurrentBill();
}

void ClearQuants2Command() {
    if (!ClearAfterQuestion(
            "Warning - this option will clear all of the edited dimensions in this bill. Do you "
            "want to continue?",
            {"DELETE * FROM tblCalculations"}))
        return;
    MoveToFirstItem(CommandBill());
    RequeryCurrentBill();
}

void ClearRatesCommand() {
    if (!ClearAfterQuestion(
            "Warning - this option will clear all of the rates in this bill. Do you want to continue?",
            {"DELETE * FROM tblRates", "UPDATE tblMainData SET [Net Rate] = NULL",
             "UPDATE tblMainData SET [Gross Rate] = NULL", "UPDATE tblMainData SET NetRateVal = 0"}))
        return;
    CommandBill().ResortBill(0, 0);
}

void ClearCostPlanCommand() {
    if (!ClearAfterQuestion(
            "Warning - this option will clear all cost plan rates and quantities in this bill. "
            "Do you want to continue?",
            {"UPDATE tblMainData SET [Net Rate] = NULL WHERE [Units] = ''",
             "UPDATE tblMainData SET [Gross Rate] = NULL WHERE [Units] = ''",
             "UPDATE tblMainData SET NetRateVal = 0 WHERE [Units] = ''",
             "UPDATE tblMainData SET Quantity = NULL WHERE [Units] = ''",
             "UPDATE tblMainData SET [Actual Quantity] = NULL WHERE [Units] = ''"}))
        return;
    BillContext& bill = CommandBill();
    MoveToFirstItem(bill);
    bill.ResortBill(0, 0);
}

void CostPlanEnableCommand() {
    // The result is not used. The call stands first so that an error raised in it leaves
    // CostPlanOn and the stored option unchanged.
    CommandBill();
    InstallMainCostPlanTools();
    // Flipped before it is stored, so the project keeps the new state: with CostPlanOn false, the
    // click makes it true and "costplan" is written as true.
    CostPlanOn = !CostPlanOn;
    SetInfoValue(BillOptionsRecordset, QStringLiteral("costplan"), CostPlanOn);
    CalcError err;
    RaiseIfFailed(ApplyCostPlanMode(nullptr, &err), err.description);
}

void CalculateCostPlanCommand() {
    CommandBill();
    InstallMainCostPlanTools();
    CalcError err;
    RaiseIfFailed(CalculateCostPlan(&err), err.description);
}

void InstallMainCostPlanTools() {
    // Static because SetCostPlanTools receives its address, which must stay valid after this
    // function returns. Tools that are already set, by whomever, are left in place.
    static MainCostPlanTools tools;
    if (!CurrentCostPlanTools()) SetCostPlanTools(&tools);
}
