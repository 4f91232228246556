#include "bill/BillHost.h"
#include "core/AppWindows.h"
#include "core/Startup.h"
#include "rates/frmBuildRate.h"
#include "shell/ShellHooks.h"
#include "transfer/LowerGrid.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Dunvary");
    AppWindows hooks;
    InstallBillWindowHooks(hooks);
    InstallShellWindowHooks(hooks);
    InstallRateWindowHooks(hooks);
    InstallLowerGridHooks();
    SetAppWindowHooks(hooks);
    Main(); // returns with the main window and the project manager shown
    return app.exec();
}
