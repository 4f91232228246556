/*
 * Implements the start-up and feedback window interfaces by passing each call on to the shell's
 * forms and free functions. The object holds no state of its own: the main window is looked up
 * through MainForm() on each call that needs it. LoadMainWindow therefore has to run before the
 * calls that show the main window or the project manager, which otherwise do nothing.
 */
#include "shell/ShellWindows.h"

#include "bill/BillHost.h"
#include "shell/SplashPictures.h"
#include "shell/frmErrors.h"
#include "shell/frmMain.h"
#include "shell/frmMsg.h"
#include "shell/frmProjMngr.h"
#include "shell/frmSplash.h"
#include "shell/frmWarnings.h"

#include <QApplication>
#include <QPushButton>

ShellWindows::ShellWindows() {
    QApplication::setWindowIcon(ProgramIcon());
}

void ShellWindows::LoadMainWindow() {
    // Lives until the program ends; closing it ends the event loop.
    auto* main = new frmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    SetBillMdiArea(main->MdiArea());
    InstallErrorList();
}

void ShellWindows::ShowSplash() {
    ::ShowSplash(MainForm());
}

void ShellWindows::ShowMainWindow() {
    if (frmMain* main = MainForm()) main->showMaximized();
}

// The leading :: picks the free function. Without it the method would call itself without end.
void ShellWindows::UnloadSplash() {
    ::UnloadSplash();
}

void ShellWindows::ShowProjectManager() {
    if (frmMain* main = MainForm()) frmProjMngr::ShowIn(main->MdiArea());
}

void ShellWindows::UnloadProjectManager() {
    if (frmMain* main = MainForm())
        if (auto* manager = main->findChild<frmProjMngr*>(QStringLiteral("frmProjMngr"))) manager->Unload();
}

void ShellWindows::ShowProgress(const QString& message, int percent, const os::RunStop* stop) {
    ShowProgressWindow(message, percent, stop);
}

void ShellWindows::UnloadProgress() {
    UnloadProgressWindow();
}

void ShellWindows::AddWarningLine(const QString& line) {
    frmWarnings::Instance().AddLine(line);
}

// A true result from the modal window means that the user cancelled; false means that the window
// was just closed.
FeedbackWindows::WarningsAnswer ShellWindows::ShowWarnings() {
    return frmWarnings::ShowModal() ? WarningsAnswer::Cancel : WarningsAnswer::Close;
}

void ShellWindows::ShowWarningsWithoutCancel() {
    // The button belongs to the shared window, so its hidden state would otherwise last into a
    // later ShowWarnings.
    frmWarnings::Instance().cmdCancel->hide();
    frmWarnings::ShowModal();
    if (frmWarnings::IsLoaded()) frmWarnings::Instance().cmdCancel->show();
}
