/*
 * Commands that choose a file in the shared dialog and hand it to a window, and one that clears
 * the recent files. A cancelled dialog throws out of ShowOpenDialog, so the settings and globals
 * after it are written only for a chosen file.
 */
#include "shell/DocumentWindowCommands.h"

#include "bill/frmBill2.h"
#include "core/RecentFiles.h"
#include "core/RecentFilesMenus.h"
#include "core/mdlGlobal.h"
#include "measure/frmImportXMLtoSidecast.h"
#include "platform/prompt/CommonDialog.h"
#include "shell/CommandBill.h"
#include "shell/CommandBillWindow.h"
#include "shell/DocumentFileCommands.h"

#include <QCheckBox>

void LowerGridBillCommand(ui::CommonDialog& dialog) {
    PrepareFreshChoice(dialog, filefilters::kBills, settings::keys::DefBills);
    const QString name = ShowOpenDialog(dialog);
    // The comparison regards case: "a.dvp" goes on, "a.DVP" ends the command here.
    if (DocumentExtension(name) != QLatin1String(".dvp")) return;
    CommandBill();
    CurrentBill_LowerGridBill(name);
    if (frmBill2* window = CommandBillWindow()) {
        window->chkCopyQuants->setVisible(true);
        window->chkItemOnly->setVisible(true);
    }
}

void LowerGridLibraryCommand(ui::CommonDialog& dialog) {
    PrepareFreshChoice(dialog, filefilters::kLowerGridLibraries, settings::keys::DefDlibs);
    const QString name = ShowOpenDialog(dialog);
    if (DocumentExtension(name) != QLatin1String(".dvl")) return;
    // Stored before the grid is filled, because LowerGridLibrary is given no path; the choice
    // stays stored even if no bill is open and the next line raises 9.
    SaveSetting(settings::keys::LastDlib, name);
    CommandBill();
    CurrentBill_LowerGridLibrary();
    if (frmBill2* window = CommandBillWindow()) {
        // Unticked as well as hidden, so that a tick made while a project was in the lower grid
        // does not stay on unseen.
        for (QCheckBox* box : {window->chkCopyQuants, window->chkItemOnly}) {
            box->setChecked(false);
            box->setVisible(false);
        }
    }
}

void ImportXmlCommand(ui::CommonDialog& dialog) {
    // The same entry is written below, so the next import starts in the folder of this one.
    dialog.InitDir = GetInfoValue(ConfigInfoRecordset, QStringLiteral("xmlfilepath"),
                                  DefaultDocumentFolder(QStringLiteral("Bills")))
                         .toString();
    dialog.Filter = QString::fromLatin1(filefilters::kMarkup);
    dialog.FileName.clear(); // the shared dialog's last name is no markup file
    // Set here rather than relied on, since the dialog is shared and keeps its settings between
    // uses.
    dialog.CancelError = true;
    const QString name = ShowOpenDialog(dialog);
    if (name.isEmpty()) return;
    SetInfoValue(ConfigInfoRecordset, QStringLiteral("xmlfilepath"), GetFolderPart(name));
    // The import window is shown without arguments, so the path has to be in place first.
    MarkupFilePath = name;
    frmImportXMLtoSidecast_Show();
}

void DeleteMruCommand() {
    ClearMRU(QStringLiteral("MRUFiles"), MRUList);
}
