// The bill window's open without the window: the whole open sequence run on a project file.
#include "DvTool.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/ui/Ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

DV_COMMAND(
    open_bill, "open-bill FILE [CONFIG]",
    "opens the project FILE as the bill window does (compaction with a backup copy in FILE's folder + "
    "\"Backups/\", upgrade, number-format check, sort keys, calculation check) and prints the sort keys, "
    "the coding scheme, the net total and each item in sort order (code TAB level TAB description); "
    "questions are answered as cancelled and shown; CONFIG defaults to config.dvc beside dvtool") {
    if (args.isEmpty() || args.size() > 2) {
        err << "usage: dvtool open-bill FILE [CONFIG]\n";
        return 2;
    }
    const QString config =
        args.size() > 1 ? args[1] : QDir(QCoreApplication::applicationDirPath()).filePath("config.dvc");
    const QFileInfo fi(config);
    if (!fi.isFile() || OpenConnection(ConfigConnection, fi.absoluteFilePath(), QString()) != 0) {
        err << "cannot open the configuration database " << config << "\n";
        return 1;
    }
    ConfigFolder = fi.absolutePath() + "/";
    ConfigDbName = fi.fileName();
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
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        out << rs->Value(QStringLiteral("Primary Code")).toString() << "\t"
            << rs->Value(QStringLiteral("Level")).toString() << "\t"
            << rs->Value(QStringLiteral("Description")).toString() << "\n";
    bill.Close();
    ConfigConnection->Close();
    return 0;
}
