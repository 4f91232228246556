#include "shell/ImportCiteCommand.h"

#include "calc/BillContext.h"
#include "core/OpenDocument.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "import/CiteImport.h"
#include "platform/jet/Jet.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/prompt/Prompt.h"
#include "shell/CommandWindows.h"
#include "shell/NewDocuments.h"

#include <QFileInfo>

namespace {

constexpr int kErrInputPastEnd = 62;

bool IsCurrentBill(const QString& path) {
    BillContext* bill = CurrentBill();
    return bill && QFileInfo(bill->ID()) == QFileInfo(path);
}

} // namespace

int FNImportCite(ui::CommonDialog& CommonDialog1, clsDBManagement&) {
    CommonDialog1.Filter = QStringLiteral("(*.ebq)|*.ebq");
    CommonDialog1.InitDir = Setting(settings::keys::DefBills);
    CommonDialog1.FileName.clear(); // the shared dialog's last name is no CITE file
    CommonDialog1.CancelError = true;
    if (const int rc = CommonDialog1.ShowOpen()) return rc;
    const QString path = CommonDialog1.FileName;
    SetInfoValue(ConfigInfoRecordset, QStringLiteral("ebqfilepath"), GetFolderPart(path));

    // The whole file is checked before a project is made for it.
    QString why;
    QStringList notes;
    const auto groups = cite::ReadCiteFile(path, &why, &notes);
    if (!groups) {
        ui::MsgBox(why, ui::vbExclamation + ui::vbOKOnly, QStringLiteral("Dunvary"));
        return kErrInputPastEnd;
    }
    // The new bill is offered the CITE file's name, in the bills folder.
    const QString bill = ChooseNewBillPath(CommonDialog1, QFileInfo(path).completeBaseName());
    if (bill.isEmpty()) {
        LastErrorText.clear();
        return 0;
    }
    if (IsCurrentBill(bill)) {
        ui::MsgBox(FileOpenText(bill), ui::vbExclamation, QStringLiteral("File Open"));
        return jet::kErrFileInUse;
    }
    if (const QString problem = ReplaceProblem(bill); !problem.isEmpty()) {
        ui::MsgBox("Unable to import the CITE file into " + bill + ": " + problem, ui::vbExclamation,
                   QStringLiteral("Dunvary"));
        return jet::kErrFileAccess;
    }
    // The project is built whole beside its place and only then put there: a failed or killed import
    // leaves no project behind that a retry would meet.
    OpenConnection(LibraryConnection, CurrentDescLibPath, QString());
    if (const int rc = cite::ImportCiteProject(*groups, LibraryConnection, bill, nullptr, &why, &notes)) {
        if (rc == clsDBManagement::kStopped) // no error: said in words alone
            ui::MsgBox(why, ui::vbExclamation, QStringLiteral("Dunvary"));
        else
            ShowErrBox(rc, why);
        return rc;
    }
    CurrentBillPath = bill;
    UnloadWindowsNamed(QStringLiteral("frmProjMngr"));
    OpenDocument(bill);
    // What the reading left out is told, so that nothing is lost without a word.
    if (!notes.isEmpty())
        ui::MsgBox("The CITE file " + path + " was imported.\n\n" + notes.join(QStringLiteral("\n\n")),
                   ui::vbInformation, QStringLiteral("Dunvary"));
    return 0;
}
