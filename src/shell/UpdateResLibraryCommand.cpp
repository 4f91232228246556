/*
 * Runs one menu command from file choice to result message. The dialog is set up and shown, the
 * chosen file is handed to the upgrade, and its result decides which message box appears.
 */
#include "shell/UpdateResLibraryCommand.h"

#include "core/mdlGlobal.h"
#include "import/ResLibraryUpgrade.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/prompt/Prompt.h"

void UpdateResLibrary(ui::CommonDialog& CommonDialog1) {
    CommonDialog1.Filter = QStringLiteral("Dunvary Resource Library (*.dvr)|*.dvr|All Dunvary Files (*.dvp; "
                                          "*.dvl; *.dvt;*.dvr)|*.dvp; *.dvl; *.dvt;*.dvr");
    // The dialog belongs to the caller, so a file name left from earlier use is cleared before it
    // is shown.
    CommonDialog1.FileName.clear();
    CommonDialog1.InitDir = Setting(settings::keys::ResLibPath);
    CommonDialog1.CancelError = true;
    // A non-zero answer ends the command without any message and before any file is touched.
    if (CommonDialog1.ShowOpen() != 0) return;
    QString why;
    switch (reslib::UpgradeResLibrary(CommonDialog1.FileName, &why)) {
    case reslib::UpgradeResult::Updated:
        ui::MsgBox(QStringLiteral("Library Updated"), ui::vbOKOnly, QStringLiteral("Dunvary"));
        break;
    case reslib::UpgradeResult::NotOlder:
        ui::MsgBox(why, ui::vbExclamation + ui::vbOKOnly, QStringLiteral("Dunvary"));
        break;
    case reslib::UpgradeResult::Failed:
        ui::MsgBox(why, ui::vbOKOnly, QStringLiteral("Dunvary"));
        break;
    }
}
