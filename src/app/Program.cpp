#include "app/Program.h"

#include "bill/BillHost.h"
#include "bill/MarkupWindows.h"
#include "core/ActiveBarToolbar.h"
#include "core/Startup.h"
#include "excel/BillWorkbook.h"
#include "excel/ExcelReportOutputs.h"
#include "library/ActiveBarLibraryMainWindow.h"
#include "library/frmLibrary.h"
#include "measure/frmDimensions.h"
#include "measure/frmImportXMLtoSidecast.h"
#include "measure/frmSteel.h"
#include "platform/ui/Ui.h"
#include "rates/frmBuildRate.h"
#include "report/BillWorkbookSteps.h"
#include "report/EnginePrinter.h"
#include "report/RateExplosion.h"
#include "report/ReportDispatch.h"
#include "report/frmPtemplate2.h"
#include "resources/ResourceAnalysis.h"
#include "resources/frmResLibrary.h"
#include "shell/MainCommandWindows.h"
#include "shell/ShellWindows.h"
#include "transfer/frmBill2LowerGrid.h"

namespace {

// The document windows as the program has them: each call handed to the subsystem that holds the window.
class ProgramWindows : public DocumentWindows {
public:
    void CreateCollections() override;
    int BillCount() override;
    void UnloadFirstBill() override;
    WindowFailure AddBill(const QString& path) override;
    WindowFailure ShowBill(const QString& path) override;
    void UnloadLibrary() override;
    WindowFailure ShowLibrary(const QString& path) override;
    WindowFailure ShowSteel() override;
    WindowFailure LoadTemplateEditor(const QString& path) override;
    WindowFailure ShowTemplateEditor() override;
    WindowFailure ShowResLibrary(const QString& path) override;
    QWidget* NewBuildRate(const BuildRateItem& item, bool& refused) override;
};

void ProgramWindows::CreateCollections() {
    CreateBillCollection();
    CreateDimensionCollection();
}

int ProgramWindows::BillCount() {
    return BillWindowCount();
}

void ProgramWindows::UnloadFirstBill() {
    UnloadFirstBillWindow();
}

WindowFailure ProgramWindows::AddBill(const QString& path) {
    // A bill window gets its dimension window even when start-up did not make the collections.
    EnsureDimensionCollection();
    return AddBillWindow(path);
}

WindowFailure ProgramWindows::ShowBill(const QString& path) {
    return ShowBillWindow(path);
}

void ProgramWindows::UnloadLibrary() {
    UnloadLibraryWindow();
}

WindowFailure ProgramWindows::ShowLibrary(const QString& path) {
    return ShowLibraryWindow(path);
}

WindowFailure ProgramWindows::ShowSteel() {
    return ShowSteelWindow();
}

WindowFailure ProgramWindows::LoadTemplateEditor(const QString&) {
    // The editor's load reads CurrentTemplatePath, which the opening has set.
    return LoadTemplateEditorWindow();
}

WindowFailure ProgramWindows::ShowTemplateEditor() {
    return ShowLoadedTemplateEditor();
}

WindowFailure ProgramWindows::ShowResLibrary(const QString& path) {
    return ShowResLibraryWindow(path);
}

QWidget* ProgramWindows::NewBuildRate(const BuildRateItem& item, bool& refused) {
    return NewBuildRateWindow(item, nullptr, &refused);
}

} // namespace

void InstallServices() {
    // Made on the first call and kept for the program's life.
    static ShellWindows shell;
    static ProgramWindows documents;
    static SidecastMarkupWindows markup;
    static ExcelReportOutputs reports;
    static billworkbook::Steps workbook;
    static ResourceRateExplosion rates;
    static ActiveBarToolbar toolbar;
    static ActiveBarLibraryMainWindow libraryMain;
    static EnginePrinter printer;
    static MainCommandWindows commands;
    static WindowLowerGridMaker lowerGrid;
    Service<StartupWindows>::Install(&shell);
    Service<FeedbackWindows>::Install(&shell);
    Service<DocumentWindows>::Install(&documents);
    Service<MarkupWindows>::Install(&markup);
    Service<ReportOutputs>::Install(&reports);
    Service<BillWorkbookSteps>::Install(&workbook);
    Service<RateExplosion>::Install(&rates);
    Service<MainToolbar>::Install(&toolbar);
    Service<LibraryMainWindow>::Install(&libraryMain);
    Service<ReportPrinter>::Install(&printer);
    Service<CommandWindows>::Install(&commands);
    Service<LowerGridMaker>::Install(&lowerGrid);
}

void StartProgram() {
    // The services ask their questions through the prompt interface; the real dialogs answer them.
    ui::InstallDialogs();
    InstallServices();
    Main();
}
