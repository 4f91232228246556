#include "shell/NewDocuments.h"

#include "core/OpenDocument.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/prompt/Prompt.h"
#include "shell/CommandError.h"
#include "shell/CommandWindows.h"
#include "shell/DocumentFileCommands.h"

namespace {

// "This file already exists. Overwrite?" when it does; false when the user declined. A file the user
// protected is not offered for replacing: it is said, naming it, and kept.
bool OverwriteConfirmed(const QString& name) {
    if (!FileExists(name)) return true;
    if (SaidReadOnly(name)) return false;
    return ui::MsgBox(QStringLiteral("This file already exists. Overwrite?"), ui::vbExclamation + ui::vbYesNo,
                      QStringLiteral("Dunvary")) != ui::vbNo;
}

// "Unable to delete file …": the file is held by another program.
void ShowNotDeleted(const QString& name) {
    ui::MsgBox("Unable to delete file " + name + " Please check it is not in use and try again",
               ui::vbExclamation + ui::vbOKOnly, QStringLiteral("Dunvary"));
}

// The new file is made; a stop is said here, every other failure was said by the maker.
bool Made(int rc, const QString& name) {
    if (rc == clsDBManagement::kStopped)
        ui::MsgBox(clsDBManagement::StoppedText(name), ui::vbExclamation + ui::vbOKOnly,
                   QStringLiteral("Dunvary"));
    return rc == 0;
}

// An existing file that another program or window holds is not replaced: that work would be lost with it.
bool FreeToReplace(const QString& name) {
    if (!FileExists(name) || !jet::IsFileInUse(name)) return true;
    ShowNotDeleted(name);
    return false;
}

} // namespace

QString ChooseNewBillPath(ui::CommonDialog& CommonDialog1, const QString& proposed) {
    CommonDialog1.Filter = QStringLiteral("Dunvary Projects (*.dvp)|*.dvp");
    CommonDialog1.InitDir = Setting(settings::keys::DefBills);
    ui::DoEvents();
    // The dialog is shared: a name the last one left (a template, a library) is no new bill's name.
    CommonDialog1.FileName = proposed;
    CommonDialog1.ConfirmOverwrite = false; // the existing-file question is asked below
    // Cancelled: no message, the text is left for the callers.
    if (CommonDialog1.ShowSaveDocument(QStringLiteral(".dvp")) != 0) {
        LastErrorText = ui::CancelErrorText();
        return {};
    }
    const QString name = CommonDialog1.FileName;
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    SaveSetting(settings::keys::DefBills, slash < 0 ? QString() : name.left(slash + 1));
    if (name.isEmpty()) return {};
    return OverwriteConfirmed(name) ? name : QString();
}

QString NewBill(ui::CommonDialog& CommonDialog1, clsDBManagement& cDBM, const QString& proposed) {
    const QString name = ChooseNewBillPath(CommonDialog1, proposed);
    if (name.isEmpty()) return {};
    // The old bill is replaced only once the new one is whole (a full disk keeps it), and not while another
    // program holds it.
    if (!FreeToReplace(name)) return {};

    const int rc = cDBM.CreateBill(name, clsDBManagement::Existing::Replace);
    ui::DoEvents();
    UnloadWindowsNamed(QStringLiteral("frmProjMngr"));
    // An old bill still at the path is not the new one.
    if (!Made(rc, name)) return {};
    CurrentBillPath = name;
    OpenDocument(CurrentBillPath);
    return name;
}

void NewDescLib(ui::CommonDialog& CommonDialog1, clsDBManagement& cDBM) {
    CommonDialog1.Filter = QStringLiteral("Dunvary Library (*.dvl)|*.dvl");
    CommonDialog1.InitDir = Setting(settings::keys::DefDlibs);
    CommonDialog1.FileName.clear();         // the shared dialog's last name is no new library's
    CommonDialog1.ConfirmOverwrite = false; // the existing-file question is asked below
    // A cancel, like any failure here, ends it silently.
    if (CommonDialog1.ShowSaveDocument(QStringLiteral(".dvl")) != 0) return;
    const QString name = CommonDialog1.FileName;
    if (name.isEmpty()) return;
    // As a new bill, the old library is replaced only once the new one is whole.
    if (!OverwriteConfirmed(name) || !FreeToReplace(name)) return;
    if (!Made(cDBM.CreateDescLibrary(name, clsDBManagement::Existing::Replace), name)) return;
    CurrentDescLibPath = name;
    AddToMRU(CurrentDescLibPath, MRUList);
    SaveMRU(QStringLiteral("MRUFiles"), MRUList);
    OpenDocument(CurrentDescLibPath);
}

QString FNOpenFile(ui::CommonDialog& CommonDialog1, const QString&, const QString&) {
    CommonDialog1.Filter = QStringLiteral("All Dunvary Files (*.dvp; *.dvl)|*.dvp; *.dvl|Dunvary Projects "
                                          "(*.dvp)|*.dvp|Dunvary Library (*.dvl)|*.dvl");
    CommonDialog1.CancelError = true;
    if (CommonDialog1.ShowOpen() == ui::kErrCancel) RaiseCommandError(ui::kErrCancel, ui::CancelErrorText());
    return CommonDialog1.FileName;
}
