#include "shell/DocumentFileCommands.h"

#include "calc/BillContext.h"
#include "calc/mdlGlobalCheck.h"
#include "calc/mdlGlobalMerge.h"
#include "core/OpenDocument.h"
#include "core/RecentFiles.h"
#include "core/Startup.h"
#include "core/Wait.h"
#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"
#include "db/mdlGlobal.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "shell/CommandBill.h"
#include "shell/CommandError.h"
#include "shell/CommandWindows.h"
#include "shell/OpenBills.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The text up to and including the last separator; empty for a name without one.
QString FolderPart(const QString& name) {
    return name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsOpenableDocument(const QString& name) {
    const QString ext = DocumentExtension(name);
    return ext == QLatin1String(".dvp") || ext == QLatin1String(".dvl") || ext == QLatin1String(".dvt");
}

QString ShowSaveBill(ui::CommonDialog& dialog) {
    RaiseIfFailed(dialog.ShowSaveDocument(QStringLiteral(".dvp")), ui::CancelErrorText());
    return dialog.FileName;
}

void WaitOneSecond() {
    WaitSeconds(1);
}

} // namespace

QString DefaultDocumentFolder(const QString& name) {
    return DataFolder + name + QLatin1Char('/');
}

QString DocumentExtension(const QString& name) {
    return name.right(4);
}

QString ShowOpenDialog(ui::CommonDialog& dialog) {
    RaiseIfFailed(dialog.ShowOpen(), ui::CancelErrorText());
    return dialog.FileName;
}

void PrepareFreshChoice(ui::CommonDialog& dialog, const char* filter, const settings::Key& folderSetting) {
    dialog.Filter = QString::fromLatin1(filter);
    dialog.FileName.clear();
    dialog.InitDir = Setting(folderSetting);
}

void OpenCommand(ui::CommonDialog& dialog) {
    dialog.Filter = QString::fromLatin1(filefilters::kAllDocuments);
    const QString name = ShowOpenDialog(dialog);
    if (IsOpenableDocument(name)) OpenDocument(name);
}

void OpenBillCommand(ui::CommonDialog& dialog) {
    PrepareFreshChoice(dialog, filefilters::kBills, settings::keys::DefBills);
    if (dialog.InitDir.isEmpty()) dialog.InitDir = DefaultDocumentFolder(QStringLiteral("Bills"));
    const QString name = ShowOpenDialog(dialog);
    SaveSetting(settings::keys::DefBills, FolderPart(name));
    if (!IsOpenableDocument(name)) return;
    if (SettingNumber(settings::keys::LibAutoOpen) == 1) {
        CurrentDescLibPath = Setting(settings::keys::LastDlib);
        if (!CurrentDescLibPath.isEmpty()) OpenDocument(CurrentDescLibPath);
    }
    if (BillCount() > 0) UnloadCurrentBill();
    OpenDocument(name);
}

void OpenDescLibraryCommand(ui::CommonDialog& dialog) {
    PrepareFreshChoice(dialog, filefilters::kDescLibraries, settings::keys::DefDlibs);
    const QString name = ShowOpenDialog(dialog);
    SaveSetting(settings::keys::DefDlibs, FolderPart(name));
    if (!IsOpenableDocument(name)) return;
    if (!CurrentDescLibPath.isEmpty()) UnloadWindowsNamed(QStringLiteral("frmLibrary"));
    OpenDocument(name);
}

void OpenTemplateCommand(ui::CommonDialog& dialog) {
    PrepareFreshChoice(dialog, filefilters::kTemplates, settings::keys::DefTemplates);
    const QString name = ShowOpenDialog(dialog);
    SaveSetting(settings::keys::DefTemplates, FolderPart(name));
    if (IsOpenableDocument(name)) OpenDocument(name);
}

void SaveAsCommand(ui::CommonDialog& dialog) {
    dialog.InitDir = Setting(settings::keys::DefBills);
    dialog.Filter = QString::fromLatin1(filefilters::kSaveBill);
    // The bill's own name is proposed, in the bills folder: not the name the shared dialog last held.
    const BillContext* current = CurrentBill();
    dialog.FileName = current ? QFileInfo(current->ID()).fileName() : QString();
    dialog.ConfirmOverwrite = false; // saving the copy asks about an existing file itself
    // A name typed without the bill's extension ("Clinic v2", "Clinic v2.5") still makes a bill that the
    // program opens and offers to open.
    const QString name = ShowSaveBill(dialog);
    SaveSetting(settings::keys::DefBills, FolderPart(name));
    if (name.isEmpty()) return;
    BillContext& bill = CommandBill();
    if (SaveBillAs(bill.ID(), name, bill.conData()) == 1) return;
    OpenDocument(name);
}

void CompactCommand(ui::CommonDialog& dialog) {
    dialog.Filter = QString::fromLatin1(filefilters::kAllDocuments);
    dialog.FileName.clear(); // a name left by another dialog would take the dialog out of the bills folder
    dialog.CancelError = true;
    dialog.InitDir = Setting(settings::keys::DefBills);
    const QString name = ShowOpenDialog(dialog);
    if (name.isEmpty()) return;
    // A document in use (the open bill included) is refused by the compaction and left as it was.
    const jet::Error outcome = CompactDocument(name);
    if (IsRefusedFile(outcome)) // left as it was; the words say what the file is
        SayRefusedOpen(outcome);
    else if (outcome.number != 0)
        ui::MsgBox(name + " unable to compact - please try again later", ui::vbExclamation,
                   QStringLiteral("Dunvary"));
    else
        ui::MsgBox(name + " compacted successfully", ui::vbInformation, QStringLiteral("Dunvary"));
}

void MergeCommand(ui::CommonDialog& dialog) {
    dialog.Filter = QString::fromLatin1(filefilters::kMerge);
    dialog.FileName.clear(); // a name left by another dialog would take the dialog out of the bills folder
    dialog.InitDir = Setting(settings::keys::DefBills);
    const QString name = ShowOpenDialog(dialog);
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

void ResetCommand() {
    MRUList.fill(QString());
    QFile::remove(ConfigFolder + QStringLiteral("tables.def")); // a missing file is no error
    ResetWindowPositions();
    ui::MsgBox(QStringLiteral("Tables have been reset"), ui::vbInformation, QStringLiteral("Dunvary"));
}

void RecentFileCommand(const QString& key) {
    // Recent-file tools have the document's path as key; the extension test is exact.
    const QString extension = key.right(4);
    if (extension == ".dvl") {
        RunStep([] {
            if (!CurrentDescLibPath.isEmpty()) UnloadWindowsNamed(QStringLiteral("frmLibrary"));
        });
        CurrentDescLibPath = key;
        OpenDocument(key);
    } else if (extension == ".dvp" || extension == ".dvt" || extension == ".dvr") {
        OpenDocument(key);
    }
}
