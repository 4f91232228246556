#include "shell/ImportCiteCommand.h"

#include "calc/BillContext.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "import/CiteImport.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/prompt/Prompt.h"
#include "shell/NewDocuments.h"

#include <QFileInfo>

namespace {

constexpr int kErrInputPastEnd = 62;

bool IsCurrentBill(const QString& path) {
    BillContext* bill = CurrentBill();
    return bill && QFileInfo(bill->ID()) == QFileInfo(path);
}

} // namespace

int FNImportCite(ui::CommonDialog& CommonDialog1, clsDBManagement& cDBM) {
    CommonDialog1.Filter = QStringLiteral("(*.ebq)|*.ebq");
    CommonDialog1.InitDir = Setting(settings::keys::DefBills);
    CommonDialog1.FileName.clear(); // the shared dialog's last name is no CITE file
    CommonDialog1.CancelError = true;
    if (const int rc = CommonDialog1.ShowOpen()) return rc;
    const QString path = CommonDialog1.FileName;
    SetInfoValue(ConfigInfoRecordset, QStringLiteral("ebqfilepath"), GetFolderPart(path));

    // The whole file is checked before a project is made for it.
    QString why;
    const auto groups = cite::ReadCiteFile(path, &why);
    if (!groups) {
        ui::MsgBox(why, ui::vbExclamation + ui::vbOKOnly, QStringLiteral("Dunvary"));
        return kErrInputPastEnd;
    }
    // The new bill is offered the CITE file's name, in the bills folder.
    const QString bill = NewBill(CommonDialog1, cDBM, QFileInfo(path).completeBaseName());
    if (bill.isEmpty()) {
        LastErrorText.clear();
        return 0;
    }
    if (!IsCurrentBill(bill)) return 0; // the new project did not open; its window said why

    OpenConnection(LibraryConnection, CurrentDescLibPath, QString());
    if (const int rc = cite::ImportCite(*groups, LibraryConnection, nullptr, &why)) {
        ShowErrBox(rc, why);
        return rc;
    }
    return 0;
}
