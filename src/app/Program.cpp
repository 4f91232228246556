#include "app/Program.h"

#include "bill/BillHost.h"
#include "core/AppWindows.h"
#include "core/Startup.h"
#include "excel/BillWorkbook.h"
#include "excel/ReportTypeHooks.h"
#include "library/frmLibrary.h"
#include "measure/frmDimensions.h"
#include "measure/frmImportXMLtoSidecast.h"
#include "platform/ui/Ui.h"
#include "rates/frmBuildRate.h"
#include "report/frmPtemplate2.h"
#include "resources/ResourceAnalysis.h"
#include "resources/frmResLibrary.h"
#include "shell/ShellHooks.h"
#include "transfer/LowerGrid.h"

void StartProgram() {
    // The services ask their questions through the prompt interface; the real dialogs answer them.
    ui::InstallDialogs();
    AppWindows hooks;
    InstallBillWindowHooks(hooks);
    InstallDimensionWindowHooks(hooks);
    InstallShellWindowHooks(hooks);
    InstallRateWindowHooks(hooks);
    InstallResLibraryHooks(hooks);
    InstallLibraryWindowHooks(hooks);
    InstallTemplateEditorHooks(hooks);
    InstallLowerGridHooks();
    InstallMarkupWindowHooks();
    InstallReportRateTableBuilder();
    InstallReportTypeHooks();
    billworkbook::InstallBillWorkbookHooks();
    SetAppWindowHooks(hooks);
    Main();
}
