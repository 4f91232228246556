// The command handler of the main window: every click on a tool of ActiveBar21 arrives here by its key.

#include "calc/BillContext.h"
#include "calc/BillRepairs.h"
#include "calc/ResourceUtils.h"
#include "core/Startup.h"
#include "core/UpdateCheck.h"
#include "core/frmLayout.h"
#include "core/frmOptions2.h"
#include "core/mdlGlobal.h"
#include "import/frmExcelImportMap.h"
#include "import/frmImportExcelLibrary.h"
#include "import/frmImportLib.h"
#include "import/frmImportTempl.h"
#include "import/frmImportV4.h"
#include "library/frmAddItemToLib.h"
#include "library/frmCodeInsert.h"
#include "measure/frmSideCast.h"
#include "measure/frmSteel.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/PendingEdit.h"
#include "platform/ui/Ui.h"
#include "report/frmPtemplate2.h"
#include "report/frmReportPrint2.h"
#include "shell/BillClearingCommands.h"
#include "shell/BillViewCommands.h"
#include "shell/CommandBill.h"
#include "shell/CommandBillWindow.h"
#include "shell/CommandError.h"
#include "shell/DocumentFileCommands.h"
#include "shell/DocumentWindowCommands.h"
#include "shell/HelpCommands.h"
#include "shell/MaintenanceCommands.h"
#include "shell/OpenBills.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "shell/frmTest.h"
#include "shell/frmVerifyCalcs.h"
#include "tools/frmBillInfo.h"
#include "tools/frmElement.h"
#include "tools/frmFilter.h"
#include "tools/frmFind.h"
#include "tools/frmMMHW.h"
#include "tools/frmMultiplyType.h"
#include "tools/frmSpellCheck.h"
#include "tools/frmValuation.h"

#include <utility>
#include <vector>

namespace {

using Command = void (*)(frmMain&);

// The column name is put in the global ClassificationColumn before frmElement_Show, as the call
// itself passes nothing. That is how one window serves several keys, and the key need not equal
// the column: "plots" hands over "Plot", "tType" hands over "Type".
void Classification(const char* column) {
    ClassificationColumn = QString::fromLatin1(column);
    frmElement_Show();
}

// True for Yes alone; whatever else the box returns counts as No, so the caller inserts nothing.
bool AskYesNo(const QString& question) {
    return ui::MsgBox(question, ui::vbQuestion + ui::vbYesNo, QStringLiteral("Dunvary")) == ui::vbYes;
}

// Keys in the order they are tested; the first equal key runs.
const std::vector<std::pair<const char*, Command>>& CommandTable() {
    // Built on the first call and kept. The lambdas capture nothing, which is what lets them
    // convert to plain function pointers, so an entry reaches its data through the frmMain it is
    // given or through globals. RunCommand and CommandKeys both read this table: a key added here
    // is at once runnable and no longer taken for a recent file by SettleEditsFor. If the new
    // command opens a file, add its key to the list there too.
    static const std::vector<std::pair<const char*, Command>> table = {
        {"tAbout", [](frmMain& f) { frmAbout::ShowModal(&f); }},
        {"additemtolib", [](frmMain&) { frmAddItemToLib::ShowDialog(); }},
        {"tAsEntered", [](frmMain&) { CurrentBill_FNSortAsEntered(); }},
        {"asabove", [](frmMain&) { CurrentBill_AsAbove(); }},
        {"tBill", [](frmMain& f) { f.NewBill(); }},
        {"bill", [](frmMain&) { Classification("Bill"); }},
        {"blankpage",
         [](frmMain&) {
             // The page is an ordinary insert with the literal text "[BLANK PAGE]"; a No leaves
             // the bill as it is.
             if (AskYesNo("Do you want to insert a blank page here?")) CurrentBill_InsertItem("[BLANK PAGE]");
         }},
        {"buildrate", [](frmMain&) { BuildRateCommand(); }},
        {"calculatecostplan", [](frmMain&) { CalculateCostPlanCommand(); }},
        {"costplanenable", [](frmMain&) { CostPlanEnableCommand(); }},
        {"clearquants", [](frmMain&) { ClearQuantsCommand(); }},
        {"clearquants2", [](frmMain&) { ClearQuants2Command(); }},
        {"clearrates", [](frmMain&) { ClearRatesCommand(); }},
        {"ClearCostPlan", [](frmMain&) { ClearCostPlanCommand(); }},
        {"close", [](frmMain&) { UnloadCurrentBill(); }},
        {"codeinsert", [](frmMain&) { frmCodeInsert_Show(); }},
        {"tCompact", [](frmMain& f) { CompactCommand(f.CommonDialog1); }},
        {"tContents", [](frmMain& f) { ContentsCommand(&f); }},
        {"copy", [](frmMain&) { CopyCommand(); }},
        {"tCrogue", [](frmMain&) { CrogueCommand(); }},
        {"tDescriptionLibrary", [](frmMain& f) { f.NewDescLib(); }},
        {"delete",
         [](frmMain&) {
             // The count decides the path: 2 or more selected rows go to the multiple delete,
             // while 0 or 1 goes to the single one, so a bill with nothing selected still takes
             // the single-row path.
             if (CurrentBill_SelectedRowCount() > 1)
                 CurrentBill_DeleteMultipleRows();
             else
                 CurrentBill_DeleteSingleRow();
         }},
        {"tdeletemru", [](frmMain&) { DeleteMruCommand(); }},
        {"deselect", [](frmMain&) { DeselectCommand(); }},
        {"dimensions", [](frmMain&) { DimensionsCommand(); }},
        {"element", [](frmMain&) { Classification("Element"); }},
        {"find", [](frmMain&) { frmFind_Show(); }},
        {"filter", [](frmMain&) { frmFilter_Show(); }},
        {"fullscreen", [](frmMain&) { FullScreenCommand(); }},
        {"group", [](frmMain&) { Classification("Group"); }},
        {"tImport&Bill", [](frmMain&) { frmImportV4_Show(); }},
        // The import opens the bill it made; a cancelled save dialog made none and opens nothing.
        {"tImportCITE", [](frmMain& f) { f.FNImportCite(); }},
        {"tImportExcel", [](frmMain&) { frmExcelImportMap_Show(); }},
        {"tImportLib", [](frmMain&) { frmImportLib_Show(); }},
        {"tImportXLlibrary", [](frmMain&) { frmImportExcelLibrary_Show(); }},
        {"tImportTempl", [](frmMain&) { frmImportTempl_Show(); }},
        {"tImportXML", [](frmMain& f) { ImportXmlCommand(f.CommonDialog1); }},
        {"tInfo", [](frmMain&) { frmBillInfo_Show(); }},
        {"InsertPageBreak", [](frmMain&) { CurrentBill_InsertItem("[PAGE BREAK]"); }},
        {"layout",
         [](frmMain& f) {
             // The dialog gets its grid before Initialise is called and is shown last. It can live
             // on the stack because exec returns only once it has been closed.
             frmLayout dialog(&f);
             dialog.agrid = CurrentBill_grdBill();
             dialog.setWindowTitle("Layout - Bill Table");
             dialog.Initialise();
             dialog.exec();
         }},
        {"lgBill", [](frmMain& f) { LowerGridBillCommand(f.CommonDialog1); }},
        {"lgLibrary", [](frmMain& f) { LowerGridLibraryCommand(f.CommonDialog1); }},
        {"location", [](frmMain&) { Classification("Location"); }},
        {"marked", [](frmMain&) { MarkedCommand(); }},
        {"merge", [](frmMain& f) { MergeCommand(f.CommonDialog1); }},
        {"mmhw", [](frmMain&) { frmMMHW_Show(); }},
        {"multipledims", [](frmMain&) { frmMultiplyType_Show(); }},
        {"tOpen", [](frmMain& f) { OpenCommand(f.CommonDialog1); }},
        {"tOpenBill", [](frmMain& f) { OpenBillCommand(f.CommonDialog1); }},
        {"tOpenDescLibrary", [](frmMain& f) { OpenDescLibraryCommand(f.CommonDialog1); }},
        {"tOpenResLibrary", [](frmMain&) { ChoosePriceBook(); }},
        {"tOpenSteelLibrary", [](frmMain&) { ShowSteelWindow(); }},
        {"tOpenTemplate", [](frmMain& f) { OpenTemplateCommand(f.CommonDialog1); }},
        {"tOptions", [](frmMain& f) { ShowOptions(f.MdiArea()); }},
        {"pagebreak",
         [](frmMain&) {
             // The same text is inserted by "InsertPageBreak", which does not ask first.
             if (AskYesNo("Do you want to insert a page break here?")) CurrentBill_InsertItem("[PAGE BREAK]");
         }},
        {"plots", [](frmMain&) { Classification("Plot"); }},
        {"tExit", [](frmMain& f) { f.close(); }},
        {"print", [](frmMain& f) { ShowReportDialog(CurrentBill_ID(), &f); }},
        {"tPrinterTemplate", [](frmMain&) { frmPtemplate2_Show(); }},
        {"trade", [](frmMain&) { Classification("Trade"); }},
        {"tReset", [](frmMain&) { ResetCommand(); }},
        {"resort", [](frmMain&) { CurrentBill_ResortBill(0, 0); }},
        {"saveas", [](frmMain& f) { SaveAsCommand(f.CommonDialog1); }},
        {"selectall", [](frmMain&) { SelectAllCommand(); }},
        {"sidecast", [](frmMain&) { ShowSideCastWindow(CurrentBill_ID()); }},
        {"tsidecast", [](frmMain&) { ShowSideCastWindow(CurrentBill_ID()); }},
        {"sort", [](frmMain&) { SortCommand(); }},
        {"spellcheck",
         [](frmMain&) {
             // An empty path means that no dictionary was found in ConfigFolder. This is tested
             // before the spelling window opens, so the user gets the message in place of the
             // window.
             if (DictionaryFile(ConfigFolder).isEmpty()) {
                 ui::MsgBox("The dictionary file - dictionary.txt does not exist in your default directory",
                            ui::vbExclamation, QStringLiteral("Dunvary"));
                 return;
             }
             frmSpellCheck_Show(CurrentBill_ID());
         }},
        {"supplier", [](frmMain&) { Classification("Supplier"); }},
        {"tTest", [](frmMain& f) { frmTest::ShowTest(f.ActiveBar21, f.ProgressBar1); }},
        {"tType", [](frmMain&) { Classification("Type"); }},
        {"tUpdates", [](frmMain& f) { UpdatesCommand(*f.Inet1); }},
        {"tUpgrade", [](frmMain&) { UpgradeCommand(); }},
        {"registertab", [](frmMain&) { RegisterTabCommand(); }},
        {"resanalysis", [](frmMain&) { ResAnalysisCommand(); }},
        {"tidy", [](frmMain&) { RemoveDuplicates(); }},
        {"undo", [](frmMain&) { CurrentBill_Undo(); }},
        {"update", [](frmMain&) { UpdateCommand(); }},
        {"updateprog",
         [](frmMain&) {
             QString why;
             const int err = RunUpdater(&why); // returns only when the updater could not be started
             RaiseCommandError(err, why);
         }},
        {"tUpdateRes", [](frmMain& f) { f.UpdateResLibrary(); }},
        {"valuation", [](frmMain&) { frmValuation_Show(CurrentBill_ID()); }},
        {"verifycalcs",
         [](frmMain&) {
             // The resort follows the check as a separate call outside its RunStep, with the same
             // two zeros that the "resort" key passes.
             RunStep([] { frmVerifyCalcs::ShowCheck(MainForm()); });
             CurrentBill_ResortBill(0, 0);
         }},
        {"tViewDims",
         [](frmMain& f) {
             // No band of this window carries the tool, so this never runs from a click.
             if (bars::Tool* t = f.ActiveBar21->FindTool("tbDimensions", "tViewDims"))
                 t->SetChecked(!t->Checked());
         }},
    };
    return table;
}

} // namespace

// The keys in table order, spelled exactly as in the table. SettleEditsFor uses the list to tell a
// command from a recent file.
QStringList frmMain::CommandKeys() {
    QStringList keys;
    for (const auto& entry : CommandTable())
        keys << QString::fromLatin1(entry.first);
    return keys;
}

// False means that a held edit could not be settled, and ActiveBar21_ToolClick then drops the
// command. The key picks the reach: "undo" settles the current bill's edit, "tOpen" those of all
// windows as OpenOther, and "tExit" those of all windows as Exit.
bool frmMain::SettleEditsFor(const QString& key) {
    // File > Exit and every command that opens a file in the windows' place settle every window's held
    // edit; any other command the current bill's, as the command may write or read its row again.
    static const QStringList opening = {"tOpen",  "tOpenBill", "tOpenDescLibrary",    "tOpenTemplate",
                                        "saveas", "tBill",     "tDescriptionLibrary", "tImportCITE"};
    // A key missing from the table is one that RunCommand will hand to RecentFileCommand, so it is
    // settled like the opening commands. The comparison is case-sensitive: a key that differs from
    // its table entry in one capital would count as a recent file.
    const bool recentFile = !CommandKeys().contains(key);
    // Tested ahead of the opening list because leaving has its own EditEnd value. The command
    // itself, f.close(), runs only after this has returned true.
    if (key == QLatin1String("tExit")) return grid::SettleAllEdits(grid::EditEnd::Exit);
    if (recentFile || opening.contains(key)) return grid::SettleAllEdits(grid::EditEnd::OpenOther);
    // Starts as true so that a command still runs when no bill is open: with BillCount() at 0
    // nothing is asked of the current bill and nothing can be refused.
    bool settled = true;
    RunStep([&] {
        if (BillCount() > 0) settled = CurrentBill_CommitPendingEdit();
    });
    return settled;
}

// The order matters: frmProjMngr is unloaded, held edits are settled, then the command runs, all
// inside the guard. The status bar and the pointer come after the guard, so they are reached also
// when the command was dropped. The current bill is looked up afresh there and tested for null,
// since a command such as "close" may have taken away the bill that was current at the click.
void frmMain::ActiveBar21_ToolClick(const QString& key) {
    RunCommandGuarded([&] {
        // This has a step of its own ahead of the settling, so the form is unloaded even when a
        // refused edit then stops the command.
        RunStep([] { UnloadForm("frmProjMngr"); });
        // A held edit the file refuses keeps the command from running (said): written whole or undone by
        // Esc first, never left behind or half written by it.
        if (!SettleEditsFor(key)) return;
        // Reached only with the edits settled; the return above leaves the lambda, not the
        // handler, so the lines after the guard still run.
        RunCommand(key);
    });
    // Whatever the command changed (a merge, a clearing, an undo), the Net Total shows the sum of the items.
    if (BillContext* bill = CurrentBill()) bill->UpdateStatusBar();
    // The normal pointer comes back on every way out, errors and refusals included.
    ui::SetWaitCursor(false);
}

// Walks the table from the top and stops at the first equal key, so a second entry with the same
// key would never run. Whole keys are compared: "clearquants2" does not match the entry
// "clearquants" that stands before it.
void frmMain::RunCommand(const QString& key) {
    for (const auto& [name, run] : CommandTable()) {
        if (key == QLatin1String(name)) {
            // The return follows at once, because falling out of the loop means that no entry
            // matched.
            run(*this);
            return;
        }
    }
    // No entry had this key, so it is passed on as that of a recent file. A misspelt command key
    // would end up here as well, without a message from this method.
    RecentFileCommand(key);
}
