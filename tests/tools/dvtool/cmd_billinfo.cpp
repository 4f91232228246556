// The "Bill Information" dialog without its window: its boxes loaded from a project, texts typed into them
// and Close pressed.
#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/settings/Settings.h"
#include "tools/BillInfo.h"

#include <QFileInfo>
#include <QTemporaryDir>

// Plays one session of the dialog: load, print, type, close. The boxes are printed before the
// typed texts are applied, so the listing shows what was loaded.
DV_COMMAND(
    billinfo, "billinfo FILE [BOX=TEXT]...",
    "loads the Bill Information dialog on the project FILE and prints BOX<TAB>TEXT for its eight boxes "
    "by control name; then types the given texts, presses Close and prints BillFloorArea, BillVatRate "
    "and BillCurrency as NAME<TAB>VALUE, or the refusal on stderr (exit 1)") {
    if (args.isEmpty()) {
        err << "usage: dvtool billinfo FILE [BOX=TEXT]...\n";
        return 2;
    }
    // The folder goes away with this object, so the user's own settings are neither read nor
    // changed.
    QTemporaryDir store; // the settings of this run only
    settings::SetStoreFolder(store.path());
    dvtool::EchoPrompter prompter(err);
    jet::ConnectionPtr con = dvtool::OpenDocument(args[0], err);
    if (!con) return 1;
    jet::RecordsetPtr info;
    if (OpenRecordset(info, con, QStringLiteral("SELECT * FROM tblInfo"), false) != 0) {
        err << LastErrorText << "\n";
        return 1;
    }
    // Kept unchanged beside the editable copy b, because closing receives both the texts as loaded
    // and the texts as typed.
    const BillInfoBoxes shown = LoadBillInfo(info);
    BillInfoBoxes b = shown;
    // The pointers lead into b, so typing through this table changes b and leaves shown alone.
    const std::pair<const char*, QString*> boxes[] = {
        {"txtClient", &b.txtClient},   {"txtNotes", &b.txtNotes},       {"txtFloorArea", &b.txtFloorArea},
        {"txtVatRate", &b.txtVatRate}, {"txtCurrency", &b.txtCurrency}, {"txtLibinUse", &b.txtLibinUse},
        {"txtResLib", &b.txtResLib},   {"txtCreated", &b.txtCreated}};
    for (const auto& [name, text] : boxes)
        out << name << "\t" << *text << "\n";
    for (int i = 1; i < args.size(); ++i) {
        // The name ends at the first "=" and the text is all that follows it: txtNotes=a=b puts
        // "a=b" in the notes. A box named without "=" is emptied.
        const QString name = args[i].section(QLatin1Char('='), 0, 0);
        bool known = false;
        for (const auto& [box, text] : boxes)
            if (name == QLatin1String(box)) {
                *text = args[i].section(QLatin1Char('='), 1);
                known = true;
            }
        // Returns before Close is pressed, so one wrong name means none of the typed texts is
        // stored.
        if (!known) {
            err << "unknown box " << args[i] << "\n";
            return 2;
        }
    }
    int rc = 0;
    if (const BillInfoClosed closed = CloseBillInfo(info, shown, b);
        closed.outcome == BillInfoClosed::Stored) {
        out << "BillFloorArea\t" << QString::number(BillFloorArea) << "\nBillVatRate\t"
            << QString::number(BillVatRate) << "\nBillCurrency\t" << BillCurrency << "\n";
    } else {
        err << closed.message << "\n";
        rc = 1;
    }
    info->Close();
    con->Close();
    settings::SetStoreFolder(QString());
    return rc;
}
