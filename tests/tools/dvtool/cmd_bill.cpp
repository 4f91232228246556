// The bill window's open without the window: the whole open sequence run on a project file.
#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>

// Runs the bill window's open sequence with nobody at the screen, then prints what that sequence
// left in the globals and in the bill's recordset. The configuration, DataFolder and unattended
// mode are all set before Open runs. Exit code 2 means wrong arguments, 1 a failed open.
DV_COMMAND(
    open_bill, "open-bill FILE [CONFIG]",
    "opens the project FILE as the bill window does (compaction with a backup copy in FILE's folder + "
    "\"Backups/\", upgrade, number-format check, sort keys, calculation check) and prints the sort keys, "
    "the coding scheme, the net total and each item in sort order (code TAB level TAB description); "
    "questions are answered as cancelled and shown; CONFIG defaults to a copy of config.dvc beside dvtool") {
    if (args.isEmpty() || args.size() > 2) {
        err << "usage: dvtool open-bill FILE [CONFIG]\n";
        return 2;
    }
    if (!dvtool::OpenConfig(args.value(1), err)) return 1;
    // The slash is added because absolutePath gives none and the backup folder's name is joined to
    // this text: FILE in /work gives "/work/", so copies go to "/work/Backups/".
    DataFolder = QFileInfo(args[0]).absolutePath() + "/";
    ui::SetUnattended(true);
    ui::SetFailureHandler([&err](const QString& message) { err << message << "\n"; });

    HeadlessBillOpen bill(QFileInfo(args[0]).absoluteFilePath());
    if (bill.Open() != 0) {
        err << "the bill was not opened\n";
        return 1;
    }
    out << "sort " << SortField1 << " | " << SortField2 << " | " << SortField3 << "\n";
    out << "coding " << CodingMode << "\n";
    out << "total " << bill.NetTotalText() << "\n";
    const jet::RecordsetPtr rs = bill.cData();
    // The rows come in the recordset's own order, so the listing also shows the sorting done on
    // opening.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        out << rs->Value(QStringLiteral("Primary Code")).toString() << "\t"
            << rs->Value(QStringLiteral("Level")).toString() << "\t"
            << rs->Value(QStringLiteral("Description")).toString() << "\n";
    bill.Close();
    ConfigConnection->Close();
    return 0;
}
