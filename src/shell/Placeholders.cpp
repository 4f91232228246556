#include "shell/Placeholders.h"

#include "core/mdlGlobal.h"
#include "shell/CommandError.h"
#include "shell/frmMain.h"
#include "platform/ui/Ui.h"

void NotAvailableYet(const QString& what) {
    ui::MsgBox(what + " is not available yet.", ui::vbInformation);
}

// ---- The open-bill registry and the current bill ----

int BillCount() {
    return 0;
}

namespace {

[[noreturn]] void NoCurrentBill() {
    RaiseCommandError(kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

} // namespace

grid::Grid* CurrentBill_grdBill() {
    NoCurrentBill();
}
QString CurrentBill_ID() {
    NoCurrentBill();
}
void CurrentBill_CommitPendingEdit() {
    NoCurrentBill();
}
void CurrentBill_FNSortAsEntered() {
    NoCurrentBill();
}
void CurrentBill_AsAbove() {
    NoCurrentBill();
}
void CurrentBill_ResortBill(long, long) {
    NoCurrentBill();
}
void CurrentBill_Undo() {
    NoCurrentBill();
}
void CurrentBill_RemoveDuplicates() {
    NoCurrentBill();
}
void CurrentBill_InsertItem(const QString&) {
    NoCurrentBill();
}
int CurrentBill_SelectedRowCount() {
    NoCurrentBill();
}
void CurrentBill_DeleteMultipleRows() {
    NoCurrentBill();
}
void CurrentBill_DeleteSingleRow() {
    NoCurrentBill();
}
void UnloadCurrentBill() {
    NoCurrentBill();
}
void UnloadAllBills() {}

// ---- Services of the application core ----

void ResetWindowPositions() {
    for (const char* form : {"frmSort", "frmAndOn", "frmDimensions", "frmReportPrint2", "frmResAnalysis", "frmSideCast"}) {
        SaveSetting(form, "Left", "500");
        SaveSetting(form, "Top", "500");
    }
}

void RebuildMainMRUMenu() {}

int CheckForUpdate() {
    return 0;
}

void OpenDocument(const QString& path) {
    NotAvailableYet("Opening " + path);
}

void ChoosePriceBook() {
    NotAvailableYet("Choosing a resource library");
}

void RunUpdater() {
    NotAvailableYet("The updater");
}

// ---- Windows of later subsystems ----

void frmAbout_Show(QWidget*) {
    NotAvailableYet("The About window");
}
void frmAddItemToLib_Show() {
    NotAvailableYet("Adding an item to a library");
}
void frmCodeInsert_Show() {
    NotAvailableYet("Automatic code insertion");
}
void frmFind_Show() {
    NotAvailableYet("Find and replace");
}
void frmFilter_Show() {
    NotAvailableYet("The filter");
}
void frmBillInfo_Show() {
    NotAvailableYet("Bill information");
}
void frmMMHW_Show() {
    NotAvailableYet("The MMHW groups window");
}
void frmMultiplyType_Show() {
    NotAvailableYet("Multiple dimensions");
}
void frmSteel_Show() {
    NotAvailableYet("The steel library");
}
void frmOptions2_Show() {
    NotAvailableYet("The Options dialog");
}
void frmReportPrint2_Show(const QString&) {
    NotAvailableYet("Printing a bill");
}
void frmPtemplate2_Show() {
    NotAvailableYet("The printer template editor");
}
void frmTest_Show() {
    NotAvailableYet("The test window");
}
void frmValuation_Show(const QString&) {
    NotAvailableYet("Valuation");
}
void frmVerifyCalcs_Show() {
    NotAvailableYet("Verifying calculations");
}
void frmSideCast_Show(const QString&) {
    NotAvailableYet("The sidecast window");
}
void frmSpellCheck_Show(const QString&) {
    NotAvailableYet("The spelling check");
}
void frmImportV4_Show() {
    NotAvailableYet("Importing version 4 bills");
}
void frmExcelImportMap_Show() {
    NotAvailableYet("Importing an Excel bill");
}
void frmImportLib_Show() {
    NotAvailableYet("Importing a version 4 library");
}
void frmImportExcelLibrary_Show() {
    NotAvailableYet("Importing an Excel library");
}
void frmImportTempl_Show() {
    NotAvailableYet("Importing version 4 templates");
}
void frmElement_Show() {
    NotAvailableYet("The " + ClassificationColumn + " list");
}

// ---- The commands written out in the command handler ----

void BillClearingCommand(const QString& key) {
    NotAvailableYet("The command " + key);
}
void DocumentFileCommand(const QString& key) {
    NotAvailableYet("The command " + key);
}
void BillViewCommand(const QString& key) {
    NotAvailableYet("The command " + key);
}
void MaintenanceCommand(const QString& key) {
    NotAvailableYet("The command " + key);
}

// ---- Members of the main window that come with the new-document and importer work ----

void frmMain::NewBill() {
    NotAvailableYet("Creating a new bill");
}
void frmMain::NewDescLib() {
    NotAvailableYet("Creating a new description library");
}
int frmMain::FNImportCite() {
    NotAvailableYet("Importing a CITE bill");
    return ui::kErrCancel; // nothing was imported, and there is nothing more to say
}
void frmMain::UpdateResLibrary() {
    NotAvailableYet("Updating an older resource library");
}
