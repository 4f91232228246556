#include "shell/MaintenanceCommands.h"

#include "bill/BillOpen.h"
#include "calc/BillContext.h"
#include "calc/BillLinks.h"
#include "calc/BillRepairs.h"
#include "calc/BillUpgrade.h"
#include "calc/BillVerify.h"
#include "calc/Lib1.h"
#include "core/MainToolbar.h"
#include "core/UpdateCheck.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/OutOfMemory.h"
#include "platform/jet/Jet.h"
#include "platform/prompt/Prompt.h"
#include "resources/ResourceAnalysis.h"
#include "shell/CommandBill.h"
#include "shell/CommandError.h"
#include "shell/CommandWindows.h"

namespace {

void Inform(const QString& text) {
    ui::MsgBox(text, ui::vbInformation, QStringLiteral("Dunvary"));
}

// Runs a calculation service; its failure goes to the command handler.
void RunService(int (*service)(BillContext&, CalcError*), BillContext& bill) {
    CalcError err;
    RaiseIfFailed(service(bill, &err), err.description);
}

} // namespace

void UpdateCommand() {
    ui::SetWaitCursor(true);
    if (toolbar::ToolChecked(QStringLiteral("barProject"), QStringLiteral("dimensions")))
        CloseDimensionWindow();
    BillContext& bill = CommandBill();
    RunService(UpdateLinks, bill);
    RunService(UpdateSidecasts, bill);
    RunService(VerifyCalculated, bill);
    RequeryCurrentBill();
    bill.RefreshGrid();
    ui::SetWaitCursor(false);
    Inform(QStringLiteral("Links updated"));
    ui::SetWaitCursor(false);
    RequeryCurrentBill();
}

namespace {

void RunResAnalysis() {
    BillContext& bill = CommandBill();
    const QString ID = CurrentBillPath;
    RunStep([&bill, &ID] {
        if (const int rc = SetupTempRates()) {
            // A failure the rebuild has reported already ends the command without a second message.
            if (LastErrorText.isEmpty()) RaiseCommandError(ui::kErrCancel, ui::CancelErrorText());
            // The rebuild writes its table into the bill: a bill another program holds, a read-only one or a
            // full disk is said in words, as every other refused write.
            if (const jet::Error error{rc, LastErrorText}; IsRefusedWrite(error)) {
                const QString file = bill.conData() ? bill.conData()->Path() : ID;
                ui::MsgBox("The resource analysis was not made: the bill " + file +
                               " could not be written: " + WriteFailureReason(error),
                           ui::vbExclamation + ui::vbOKOnly);
                RaiseCommandError(ui::kErrCancel, ui::CancelErrorText());
            }
            RaiseCommandError(rc, LastErrorText);
        }
    });
    if (CommandWindows* windows = Service<CommandWindows>::Get()) windows->ShowResAnalysis(ID);
    // Rates the analysis wrote back show after the re-read.
    if (const jet::RecordsetPtr cData = bill.cData(); cData && cData->IsOpen()) cData->Requery();
    if (const jet::RecordsetPtr netTotal = CommandBillData().RsNetTotal; netTotal && netTotal->IsOpen())
        netTotal->Requery();
    bill.RefreshGrid();
}

} // namespace

void ResAnalysisCommand() {
    GuardMemory(QStringLiteral("analysing the bill's resources"), RunResAnalysis);
}

void UpgradeCommand() {
    BillContext& bill = CommandBill();
    CalcError err;
    RaiseIfFailed(UpgradeBill(bill.conData(), BillOptionsRecordset, nullptr, &err), err.description);
    RaiseIfFailed(ConvertRates(&err), err.description);
    Inform(QStringLiteral("Bill upgraded"));
}

void UpdatesCommand(Inet& control) {
    SaveSetting(settings::keys::UpdateVer, QStringLiteral("0"));
    // Without an address nothing was asked, so nothing can be said about updates.
    if (VersionPageAddress().isEmpty()) {
        Inform(QStringLiteral("No address for updates is set, so updates cannot be checked."));
        return;
    }
    if (CheckForUpdate(control) != 0) return;
    Inform(QStringLiteral("No updates available"));
}

void RegisterTabCommand() {
    // No tab control library exists here to register, so the registration fails every time.
    ui::MsgBox(QStringLiteral("Not Registered"), ui::vbOKOnly);
}

void CrogueCommand() {
    const bool checked = !toolbar::ToolChecked(QStringLiteral("popView"), QStringLiteral("tCrogue"));
    SetToolChecked("popView", "tCrogue", checked);
    if (CurrentBill())
        SaveSetting(settings::keys::Crogue, checked ? QStringLiteral("True") : QStringLiteral("False"));
}
