#pragma once
// The frame window of the whole program: an MDI frame whose menu and toolbar control ActiveBar21 carries
// every menu, toolbar and the status band. Every click on a tool arrives in ActiveBar21_ToolClick, the
// command handler of the program.

#include "platform/prompt/CommonDialog.h"
#include "platform/ui/UnloadingWindow.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

class Inet;
class QMdiArea;
class QProgressBar;
class clsDBManagement;
namespace bars {
class ActiveBar;
}

class frmMain : public ui::UnloadingWindow<QMainWindow> {
    Q_OBJECT
public:
    // Loads the window: builds its bands and runs MDIForm_Load. It is shown by the start-up.
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    bars::ActiveBar* ActiveBar21 = nullptr;
    // The file dialog the commands share; its CancelError is on from the start.
    ui::CommonDialog CommonDialog1;
    // The internet transfer control of the update check.
    Inet* Inet1 = nullptr;
    // Hidden; the test window puts it into the status band.
    QProgressBar* ProgressBar1 = nullptr;
    // Creates documents; its ClassError is answered by cDBM_ClassError.
    clsDBManagement* cDBM = nullptr;
    // Where the two layout files go at shut-down: the program folder's "config" folder. Nothing is written
    // when it does not exist.
    QString LayoutFolder;

    QMdiArea* MdiArea() const { return mdiArea_; }

    void MDIForm_Load();
    // The error question of document creation (and of the older-format importers): Yes ends the program, No
    // returns to the caller.
    void cDBM_ClassError(int lngError, const QString& strErrDesc, const QString& strProc,
                         const QString& strModule);
    // The command handler: every click on a tool, by the tool's key.
    void ActiveBar21_ToolClick(const QString& key);

    // New documents and the CITE and resource-library importers.
    // The new project's path, "" when none was made; the dialog proposes the name `proposed`.
    QString NewBill(const QString& proposed = QString());
    void NewDescLib();
    int FNImportCite(); // 0 when the import ran to its end
    void UpdateResLibrary();

    // The keys of the command table, in the order they are tested.
    static QStringList CommandKeys();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The shut-down: the toolbar layouts written, the bills unloaded, the connections closed, the program
    // ended.
    void Form_Unload() override;
    void PlaceRestoredGeometry();
    void RunCommand(const QString& key);
    // The held edits the command `key` needs settled first; false when one was kept (said).
    bool SettleEditsFor(const QString& key);

    QMdiArea* mdiArea_ = nullptr;
};

// The main window while it lives, else null.
frmMain* MainForm();

// Unloads (closes and deletes) every window of that name; nothing when none is loaded. False when one of
// them refused to close (it stays open and comes forward, having said why): whatever needed it gone must
// not go on.
bool UnloadForm(const QString& formName);
