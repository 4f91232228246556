// The calculation check on a large consistent bill (bench/support/BillGenerator.h): 20,000 items with 5
// dimension rows and 3 rate lines each, made by the program's own creator. Prints the check's time beside one
// plain SQLite pass over the rows it reads (the dimension rows and their items), which is the floor; the
// target is 2 times the floor. The bill verification (every measured item's quantity rewritten from its
// dimension total) is timed too. Usage: bench_check [items, default 20000] [configuration database, default
// the build's seed] [rounds, default 7]; the check and the floor take turns, the medians decide.

#include "bill/BillOpen.h"
#include "calc/BillVerify.h"
#include "calc/mdlGlobalCheck.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "support/BillGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using billbench::Die;
using billbench::MakeBill;

// The floor: in one transaction, the statement the check makes first (the rates of the rows without a unit
// cleared), then the rows the check reads, stepped through once with every column read.
double PlainPass(sqlite3* db) {
    QElapsedTimer t;
    t.start();
    bench::RawExec(db, "BEGIN");
    bench::RawExec(db, "UPDATE tblMainData SET NetRateVal = 0 WHERE Units = ''");
    double sink = 0;
    for (const char* sql :
         {"SELECT DimID, ItemID, TimesIn, TimesInVal, A, B, C FROM tblCalculations ORDER BY DimID",
          "SELECT ItemID, Units, Quantity, [Actual Quantity], [Net Rate], NetRateVal FROM tblMainData AS m "
          "WHERE EXISTS (SELECT * FROM tblCalculations AS c WHERE c.ItemID = m.ItemID) ORDER BY m.ItemID"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c)
                                                                  : sqlite3_column_double(st, c);
        sqlite3_finalize(st);
    }
    bench::RawExec(db, "COMMIT");
    if (sink < 0) std::printf(" ");
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = bench::RoundsArg(argc, argv, 3);
    QTemporaryDir configDir;
    const QFileInfo config = bench::OwnConfigCopy(
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG), configDir.path());
    ConfigFolder = config.absolutePath() + "/";
    ConfigDbName = config.fileName();

    QTemporaryDir dir;
    const QString path = dir.filePath("big.dvp");
    QElapsedTimer t;
    t.start();
    MakeBill(path, items);
    std::printf("bill of %d items, %d dimension rows, %d rate lines made in %.0f ms\n", items, items * 5,
                items * 3, double(t.elapsed()));

    ConfigConnection = jet::Connection::Create();
    if (ConfigConnection->Open(config.filePath()) != 0) Die(ConfigConnection->LastError().description);
    UnitsRecordset = jet::Recordset::Create();
    if (UnitsRecordset->Open("SELECT * from tblUnits", ConfigConnection) != 0) Die("no units");
    if (OpenConnection(BillConnection, path, QString()) != 0) Die(LastErrorText);

    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            QStringList log;
            t.restart();
            CheckCalculations(true, [&](const QString& line) { log << line; });
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (log.size() != 2) Die("the bill is not consistent: " + log.join(" / "));
            return ms;
        },
        [&] { return PlainPass(BillConnection->Handle()); });

    HeadlessBillOpen bill;
    if (bill.Connect(path) != 0) Die(LastErrorText);
    t.restart();
    CalcError err;
    if (VerifyCalculated(bill, &err) != 0) Die(err.description);
    std::printf("VerifyCalculated:          %8.1f ms   (%d items rewritten)\n",
                double(t.nsecsElapsed()) / 1e6, items);
    bill.Close();
    BillConnection->Close();
    bench::PrintRatio(times, "CheckCalculations", "plain SQLite pass (floor)", 2);
    return bench::TargetExit();
}
