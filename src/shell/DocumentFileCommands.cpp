#include "shell/DocumentFileCommands.h"

#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "calc/mdlGlobalCheck.h"
#include "calc/mdlGlobalMerge.h"
#include "core/FormHelpers.h"
#include "core/OpenDocument.h"
#include "core/RecentFiles.h"
#include "core/RecentFilesMenus.h"
#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "db/CompactAndBackup.h"
#include "db/mdlGlobal.h"
#include "measure/frmImportXMLtoSidecast.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "shell/CommandBill.h"
#include "shell/CommandBillWindow.h"
#include "shell/CommandError.h"
#include "shell/OpenBills.h"
#include "shell/frmMain.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kDefaults = QStringLiteral("Defaults");

QString DefaultsSetting(const QString& key, const QString& defaultValue = QString()) {
    return GetSetting(kDefaults, key, defaultValue);
}

// The text up to and including the last separator; empty for a name without one.
QString FolderPart(const QString& name) {
    return name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// The extension test is on the last four characters, exactly.
QString Extension(const QString& name) {
    return name.right(4);
}

bool IsOpenableDocument(const QString& name) {
    const QString ext = Extension(name);
    return ext == QLatin1String(".dvp") || ext == QLatin1String(".dvl") || ext == QLatin1String(".dvt");
}

// Shows the dialog; a cancel with CancelError on ends the command silently.
QString ShowOpen(ui::CommonDialog& dialog) {
    RaiseIfFailed(dialog.ShowOpen(), ui::CancelErrorText());
    return dialog.FileName;
}

QString ShowSave(ui::CommonDialog& dialog) {
    RaiseIfFailed(dialog.ShowSave(), ui::CancelErrorText());
    return dialog.FileName;
}

// Sets the dialog up for choosing a document afresh from the folder in `folderSetting`.
void PrepareFreshChoice(ui::CommonDialog& dialog, const char* filter, const QString& folderSetting,
                        const QString& defaultFolder) {
    dialog.Filter = QString::fromLatin1(filter);
    dialog.FileName.clear();
    dialog.InitDir = DefaultsSetting(folderSetting, DefaultDocumentFolder(defaultFolder));
}

void WaitOneSecond() {
    WaitSeconds(1);
}

} // namespace

QString DefaultDocumentFolder(const QString& name) {
    return DataFolder + name + QLatin1Char('/');
}

void OpenCommand(ui::CommonDialog& dialog) {
    dialog.Filter = QString::fromLatin1(filefilters::kAllDocuments);
    const QString name = ShowOpen(dialog);
    if (IsOpenableDocument(name)) OpenDocument(name);
}

void OpenBillCommand(ui::CommonDialog& dialog) {
    PrepareFreshChoice(dialog, filefilters::kBills, QStringLiteral("DefBills"), QStringLiteral("Bills"));
    if (dialog.InitDir.isEmpty()) dialog.InitDir = DefaultDocumentFolder(QStringLiteral("Bills"));
    const QString name = ShowOpen(dialog);
    SaveSetting(kDefaults, QStringLiteral("DefBills"), FolderPart(name));
    if (!IsOpenableDocument(name)) return;
    if (vb::Val(DefaultsSetting(QStringLiteral("LibAutoOpen"), QStringLiteral("0"))) == 1) {
        CurrentDescLibPath = DefaultsSetting(QStringLiteral("LastDlib"));
        if (!CurrentDescLibPath.isEmpty()) OpenDocument(CurrentDescLibPath);
    }
    if (BillCount() > 0) UnloadCurrentBill();
    OpenDocument(name);
}

void OpenDescLibraryCommand(ui::CommonDialog& dialog) {
    PrepareFreshChoice(dialog, filefilters::kDescLibraries, QStringLiteral("DefDlibs"),
                       QStringLiteral("Libraries"));
    const QString name = ShowOpen(dialog);
    SaveSetting(kDefaults, QStringLiteral("DefDlibs"), FolderPart(name));
    if (!IsOpenableDocument(name)) return;
    if (!CurrentDescLibPath.isEmpty()) UnloadForm(QStringLiteral("frmLibrary"));
    OpenDocument(name);
}

void OpenTemplateCommand(ui::CommonDialog& dialog) {
    PrepareFreshChoice(dialog, filefilters::kTemplates, QStringLiteral("DefTemplates"),
                       QStringLiteral("Templates"));
    const QString name = ShowOpen(dialog);
    SaveSetting(kDefaults, QStringLiteral("DefTemplates"), FolderPart(name));
    if (IsOpenableDocument(name)) OpenDocument(name);
}

void LowerGridBillCommand(ui::CommonDialog& dialog) {
    PrepareFreshChoice(dialog, filefilters::kBills, QStringLiteral("DefBills"), QStringLiteral("Bills"));
    const QString name = ShowOpen(dialog);
    if (Extension(name) != QLatin1String(".dvp")) return;
    CommandBill();
    CurrentBill_LowerGridBill(name);
    if (frmBill2* window = CommandBillWindow()) {
        window->chkCopyQuants->setVisible(true);
        window->chkItemOnly->setVisible(true);
    }
}

void LowerGridLibraryCommand(ui::CommonDialog& dialog) {
    PrepareFreshChoice(dialog, filefilters::kLowerGridLibraries, QStringLiteral("DefDlibs"),
                       QStringLiteral("Libraries"));
    const QString name = ShowOpen(dialog);
    if (Extension(name) != QLatin1String(".dvl")) return;
    SaveSetting(kDefaults, QStringLiteral("LastDlib"), name);
    CommandBill();
    CurrentBill_LowerGridLibrary();
    if (frmBill2* window = CommandBillWindow()) {
        for (QCheckBox* box : {window->chkCopyQuants, window->chkItemOnly}) {
            box->setChecked(false);
            box->setVisible(false);
        }
    }
}

void ImportXmlCommand(ui::CommonDialog& dialog) {
    dialog.InitDir = GetInfoValue(ConfigInfoRecordset, QStringLiteral("xmlfilepath"),
                                  DefaultDocumentFolder(QStringLiteral("Bills")))
                         .toString();
    dialog.Filter = QString::fromLatin1(filefilters::kMarkup);
    dialog.FileName.clear(); // the shared dialog's last name is no markup file
    dialog.CancelError = true;
    const QString name = ShowOpen(dialog);
    if (name.isEmpty()) return;
    SetInfoValue(ConfigInfoRecordset, QStringLiteral("xmlfilepath"), GetFolderPart(name));
    MarkupFilePath = name;
    frmImportXMLtoSidecast_Show();
}

void SaveAsCommand(ui::CommonDialog& dialog) {
    dialog.InitDir =
        DefaultsSetting(QStringLiteral("DefBills"), DefaultDocumentFolder(QStringLiteral("Bills")));
    dialog.Filter = QString::fromLatin1(filefilters::kSaveBill);
    // The bill's own name is proposed, in the bills folder: not the name the shared dialog last held.
    const BillContext* current = CurrentBill();
    dialog.FileName = current ? QFileInfo(current->ID()).fileName() : QString();
    dialog.ConfirmOverwrite = false; // saving the copy asks about an existing file itself
    QString name = ShowSave(dialog);
    // A name typed without the bill's extension ("Clinic v2", "Clinic v2.5") still makes a bill that the
    // program opens and offers to open.
    if (!name.isEmpty() && !name.endsWith(QLatin1String(".dvp"), Qt::CaseInsensitive)) name += ".dvp";
    SaveSetting(kDefaults, QStringLiteral("DefBills"), FolderPart(name));
    if (name.isEmpty()) return;
    BillContext& bill = CommandBill();
    if (SaveBillAs(bill.ID(), name, bill.conData()) == 1) return;
    OpenDocument(name);
}

void CompactCommand(ui::CommonDialog& dialog) {
    dialog.Filter = QString::fromLatin1(filefilters::kAllDocuments);
    dialog.FileName.clear(); // a name left by another dialog would take the dialog out of the bills folder
    dialog.CancelError = true;
    dialog.InitDir =
        DefaultsSetting(QStringLiteral("DefBills"), DefaultDocumentFolder(QStringLiteral("Bills")));
    const QString name = ShowOpen(dialog);
    if (name.isEmpty()) return;
    // A document in use (the open bill included) is refused by the compaction and left as it was.
    if (CompactAndBackup(name) != 0)
        ui::MsgBox(name + " unable to compact - please try again later", ui::vbExclamation,
                   QStringLiteral("Dunvary"));
    else
        ui::MsgBox(name + " compacted successfully", ui::vbInformation, QStringLiteral("Dunvary"));
}

void MergeCommand(ui::CommonDialog& dialog) {
    dialog.Filter = QString::fromLatin1(filefilters::kMerge);
    dialog.FileName.clear(); // a name left by another dialog would take the dialog out of the bills folder
    dialog.InitDir =
        DefaultsSetting(QStringLiteral("DefBills"), DefaultDocumentFolder(QStringLiteral("Bills")));
    const QString name = ShowOpen(dialog);
    if (!name.isEmpty()) {
        if (ui::MsgBox("Do you want to merge from " + name + " into the current bill?",
                       ui::vbQuestion + ui::vbYesNo, QStringLiteral("Dunvary")) != ui::vbYes)
            return;
        const QString answer = ui::InputBox(
            QStringLiteral("Please enter number of multiples of original bill to merge into current bill"),
            QStringLiteral("Enter Multiples"), QStringLiteral("1"));
        int err = 0;
        qint16 multiples = vb::CInt(answer, &err);
        if (err != 0)
            RaiseCommandError(err, err == vb::kErrOverflow ? QStringLiteral("Overflow")
                                                           : QStringLiteral("Type mismatch"));
        if (multiples < 1) multiples = 1;
        BillContext& bill = CommandBill();
        FNMergeFiles(name, bill.ID(), multiples); // it reports its own failures
        // The merged items are read in before the re-sorts, which leave a bill that was empty as it was.
        if (const jet::RecordsetPtr cData = bill.cData(); cData && cData->IsOpen()) cData->Requery();
        WaitOneSecond();
        ui::DoEvents();
        CheckCalculations(false);
        ui::DoEvents();
        bill.ResortBill(0, 0);
    }
    BillContext& bill = CommandBill();
    bill.ResortBill(0, 0);
    WaitOneSecond();
    bill.ResortBill(0, 0);
    ui::DoEvents();
}

void DeleteMruCommand() {
    ClearMRU(QStringLiteral("MRUFiles"), MRUList);
}

void ResetCommand() {
    MRUList.fill(QString());
    QFile::remove(ConfigFolder + QStringLiteral("tables.def")); // a missing file is no error
    ResetWindowPositions();
    ui::MsgBox(QStringLiteral("Tables have been reset"), ui::vbInformation, QStringLiteral("Dunvary"));
}
