/*
 * Fills a table of callbacks through which start-up code reaches the shell's windows. The lambdas
 * capture nothing and ask MainForm() for the main window when they are called, so they can be
 * installed before that window exists. LoadMainWindow has to come first: the hooks that test
 * MainForm() do nothing while it returns null.
 */
#include "shell/ShellHooks.h"

#include "bill/BillHost.h"
#include "core/AppWindows.h"
#include "shell/SplashPictures.h"
#include "shell/frmErrors.h"
#include "shell/frmMain.h"
#include "shell/frmMsg.h"
#include "shell/frmProjMngr.h"
#include "shell/frmSplash.h"
#include "shell/frmWarnings.h"

#include <QApplication>
#include <QPushButton>

void InstallShellWindowHooks(AppWindows& hooks) {
    // Every window without an icon of its own shows the program's.
    QApplication::setWindowIcon(ProgramIcon());
    hooks.LoadMainWindow = [] {
        // Lives until the program ends; closing it ends the event loop.
        auto* main = new frmMain;
        main->setAttribute(Qt::WA_DeleteOnClose);
        SetBillMdiArea(main->MdiArea());
        InstallErrorList();
    };
    hooks.ShowSplash = [] { ShowSplash(MainForm()); };
    hooks.ShowMainWindow = [] {
        if (frmMain* main = MainForm()) main->showMaximized();
    };
    hooks.UnloadSplash = [] { UnloadSplash(); };
    hooks.ShowProjectManager = [] {
        if (frmMain* main = MainForm()) frmProjMngr::ShowIn(main->MdiArea());
    };
    hooks.UnloadProjectManager = [] {
        // The manager is looked up by object name among the main window's children, so the call
        // does nothing when none is open.
        if (frmMain* main = MainForm())
            if (auto* manager = main->findChild<frmProjMngr*>(QStringLiteral("frmProjMngr")))
                manager->Unload();
    };
    hooks.ShowProgress = ShowProgressWindow;
    hooks.UnloadProgress = UnloadProgressWindow;
    hooks.AddWarningLine = [](const QString& line) { frmWarnings::Instance().AddLine(line); };
    hooks.ShowWarnings = [] { frmWarnings::ShowModal(); };
    hooks.ShowWarningsWithoutCancel = [] {
        // Cancel is hidden on the shared instance, so it is put back afterwards for the next
        // ShowWarnings. The IsLoaded test covers a window that was unloaded while it was being
        // shown.
        frmWarnings::Instance().cmdCancel->hide();
        frmWarnings::ShowModal();
        if (frmWarnings::IsLoaded()) frmWarnings::Instance().cmdCancel->show();
    };
}
