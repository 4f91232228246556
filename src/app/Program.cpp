#include "app/Program.h"

#include "app/ProgramApplication.h"
#include "bill/BillHost.h"
#include "bill/MarkupWindows.h"
#include "core/ActiveBarToolbar.h"
#include "core/Startup.h"
#include "db/OutOfMemory.h"
#include "excel/BillWorkbook.h"
#include "excel/ExcelReportOutputs.h"
#include "library/ActiveBarLibraryMainWindow.h"
#include "library/frmLibrary.h"
#include "measure/frmDimensions.h"
#include "measure/frmImportXMLtoSidecast.h"
#include "measure/frmSteel.h"
#include "platform/os/AddressLimit.h"
#include "platform/os/Os.h"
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

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>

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

// Says that the program cannot start for want of memory, in a box too when the application object exists and
// can paint one, and ends at once: the teardown of what was half made needs memory there is not.
[[noreturn]] void EndWithoutMemoryToStart(const QByteArray& words, bool canShowBox) {
    std::fputs(words.constData(), stderr);
    std::fflush(stderr);
    if (canShowBox) {
        try {
            ui::InstallDialogs();
            ui::MsgBox(QString::fromUtf8(words.trimmed()), ui::vbCritical, os::AppTitle());
        } catch (const std::bad_alloc&) {
        }
    }
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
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

int RunProgram(int& argc, char* argv[], const std::function<void()>& started) {
    // Made first: there may be no memory left to make them once they are needed.
    const QByteArray words = NoMemoryToStartText().toUtf8() + '\n';
    // Before any thread starts. Without the painting's threads no window can be painted, nor a box.
    if (!os::FitToAddressLimit()) EndWithoutMemoryToStart(words, false);
    std::optional<ProgramApplication> app;
    try {
        app.emplace(argc, argv);
        os::KeepLibraryNumbersInCForm();
        QApplication::setApplicationName("Dunvary");
        if (!os::HasRoomToStart()) EndWithoutMemoryToStart(words, true);
        StartProgram();
    } catch (const std::bad_alloc&) {
        EndWithoutMemoryToStart(words, app.has_value());
    }
    if (started) QTimer::singleShot(0, started);
    return app->exec();
}
