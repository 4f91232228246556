#include "shell/frmMain.h"

#include "core/Inet.h"
#include "core/RecentFiles.h"
#include "core/RecentFilesMenus.h"
#include "core/Startup.h"
#include "core/UpdateCheck.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/clsDBManagement.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/PendingEdit.h"
#include "platform/os/Os.h"
#include "platform/prompt/Prompt.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "shell/BillClearingCommands.h"
#include "shell/CommandError.h"
#include "shell/ImportCiteCommand.h"
#include "shell/MainBands.h"
#include "shell/NewDocuments.h"
#include "shell/OpenBills.h"
#include "shell/SettingToBool.h"
#include "shell/UpdateResLibraryCommand.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QThread>

namespace {
frmMain* g_mainForm = nullptr;
}

frmMain* MainForm() {
    return g_mainForm;
}

frmMain::frmMain(QWidget* parent) : UnloadingWindow(parent) {
    setObjectName("frmMain");
    g_mainForm = this;
    ActiveBar21 = new bars::ActiveBar(this);
    MainActiveBar = ActiveBar21;
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->hide();
    Inet1 = new Inet(this);
    CommonDialog1.CancelError = true;
    LayoutFolder = ProgramFolder() + "/config";
    BuildMainBands(*ActiveBar21);
    connect(ActiveBar21, &bars::ActiveBar::ToolClick, this, &frmMain::ActiveBar21_ToolClick);
    MDIForm_Load();
}

frmMain::~frmMain() {
    if (MainActiveBar == ActiveBar21) MainActiveBar = nullptr;
    if (g_mainForm == this) g_mainForm = nullptr;
}

void frmMain::MDIForm_Load() {
    try {
        setWindowTitle(os::AppTitle());
        ResetWindowPositions();
        PlaceRestoredGeometry();
        setWindowState(windowState() | Qt::WindowMaximized);
        cDBM = new clsDBManagement(this);
        connect(cDBM, &clsDBManagement::ClassError, this, &frmMain::cDBM_ClassError);
        // A bill opened in cost-plan mode shows it on this window's tools.
        InstallMainCostPlanTools();
        RebuildMainMRUMenu();
        ActiveBar21->FindTool("popView", "tCrogue")
            ->SetChecked(SettingToBool(Setting(settings::keys::Crogue)));
        ActiveBar21->FindBand("barProject")->SetVisible(false);
        ActiveBar21->FindBand("mnuProject")->SetVisible(false);
        ActiveBar21->FindTool("mainImport", "tImportXML")->SetEnabled(BillCount() > 0);
        CheckForUpdate(*Inet1);
    } catch (const CommandError& e) {
        ShowErrBox(e.number, e.description);
    }
}

QString frmMain::NewBill(const QString& proposed) {
    return ::NewBill(CommonDialog1, *cDBM, proposed);
}

void frmMain::NewDescLib() {
    ::NewDescLib(CommonDialog1, *cDBM);
}

int frmMain::FNImportCite() {
    return ::FNImportCite(CommonDialog1, *cDBM);
}

void frmMain::UpdateResLibrary() {
    ::UpdateResLibrary(CommonDialog1);
}

void frmMain::PlaceRestoredGeometry() {
    // Restored from maximised, the window stands whole and centred on its screen.
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QSize size(avail.width() * 4 / 5, avail.height() * 4 / 5);
    setGeometry(QRect(avail.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

void frmMain::cDBM_ClassError(int lngError, const QString& strErrDesc, const QString& strProc,
                              const QString& strModule) {
    // A refused write says what could not be written, where and why: quitting would mend nothing.
    if (IsRefusedWrite({lngError, strErrDesc})) {
        ui::MsgBox(strErrDesc, ui::vbExclamation | ui::vbOKOnly, os::AppTitle());
        return;
    }
    ClassErrorQuestion(lngError, strErrDesc, strProc, strModule);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Every window's held edit is written whole first; one the file refuses keeps the program (said), for a
    // retry or Esc.
    if (!IsUnloaded() && !grid::SettleAllEdits(grid::EditEnd::Exit)) {
        event->ignore();
        return;
    }
    // Child windows unload first, storing their own state; so does the template editor, a window of its own
    // whose page settings are written only as it closes. What they store is written to the file once. One
    // that refuses to go (settings the file would not take, kept at the user's word) keeps the program, as a
    // kept edit does; the editor goes first, so that the bills stay open with it.
    settings::Batch batch;
    if (!UnloadForm(QStringLiteral("frmPtemplate2"))) {
        event->ignore();
        return;
    }
    mdiArea_->closeAllSubWindows();
    for (const QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (sub->isVisible()) { // it refused to go
            event->ignore();
            return;
        }
    UnloadingWindow::closeEvent(event);
}

void frmMain::Form_Unload() {
    ui::DoEvents();
    // Written for whoever wants to look; the program never reads them back.
    ActiveBar21->SaveLayout(LayoutFolder + "/toolbar_lo.tb2");
    ActiveBar21->Save(LayoutFolder + "/toolbar_us.tb2");
    RsTemp1.reset();
    RsTemp2.reset();
    RsTemp3.reset();
    UnloadAllBills();
    for (const jet::ConnectionPtr& con : {PriceBookConnection, ConfigConnection, TemplateConnection})
        if (con) con->Close();
    ui::DoEvents();
    // Every window goes with the program; no further handler runs. (Without a running event loop there is
    // nothing to end, and exit() would make the next loop return at once.)
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

bool UnloadForm(const QString& formName) {
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == formName) forms.append(w);
    bool allGone = true;
    for (const QPointer<QWidget>& form : forms) {
        if (!form) continue;
        QWidget* window = form;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) window = sub;
        if (!window->close()) { // the window refused to go, and said why
            allGone = false;
            // It comes forward, where the user sees what it keeps, rather than staying behind this window.
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->activateWindow();
            continue;
        }
        // Gone for every lookup at once; deleted once the current event is over (it may be the caller).
        form->setObjectName(QString());
        window->hide();
        window->deleteLater();
    }
    return allGone;
}
