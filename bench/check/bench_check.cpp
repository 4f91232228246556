// The calculation check on a large consistent bill: 20,000 items with 5 dimension rows and 3 rate lines
// each, made by the program's own creator. Prints the check's time beside one plain SQLite pass over the
// rows it reads (the dimension rows and their items), which is the floor; the target is 5 times the floor.
// The bill verification (every measured item's quantity rewritten from its dimension total) is timed too.
// Usage: bench_check [items, default 20000] [configuration database, default the build's seed]

#include "calc/HeadlessBill.h"
#include "calc/frmBill2Verify.h"
#include "calc/mdlGlobalCheck.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void Die(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Runs a prepared insert once per row given by `bind`.
void Fill(sqlite3* db, const char* sql, int rows, const std::function<void(sqlite3_stmt*, int)>& bind) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    for (int i = 0; i < rows; ++i) {
        bind(st, i);
        if (sqlite3_step(st) != SQLITE_DONE) Die(sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

void Text(sqlite3_stmt* st, int col, const QString& text) {
    const QByteArray b = text.toUtf8();
    sqlite3_bind_text(st, col, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// A consistent bill: every TimesInVal, quantity and numeric rate agrees with its text.
void MakeBill(const QString& path, int items) {
    clsDBManagement cDBM;
    QObject::connect(&cDBM, &clsDBManagement::ClassError,
                     [](int, const QString& d, const QString&, const QString&) { Die("CreateBill: " + d); });
    cDBM.CreateBill(path);
    jet::ConnectionPtr con = jet::Connection::Create();
    if (con->Open(path) != 0) Die(con->LastError().description);
    sqlite3* db = con->Handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    static const char* const kUnits[] = {"m", "m2", "m3", "nr"};
    Fill(db,
         "INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Units, Quantity, "
         "[Actual Quantity], [Net Rate], NetRateVal) VALUES (?,?,5,?,?,?,?,?,?)",
         items, [](sqlite3_stmt* st, int i) {
             // Five rows of (k+1) x 2 x 1.5 x 1 make 45.
             sqlite3_bind_int(st, 1, i + 1);
             Text(st, 2, QString("A%1.%2").arg(i / 100).arg(i % 100, 3, 10, QChar('0')));
             Text(st, 3, QString("Item %1: blockwork in cement mortar, fair faced one side").arg(i));
             Text(st, 4, kUnits[i % 4]);
             Text(st, 5, "45");
             Text(st, 6, "45");
             Text(st, 7, QString::number(10 + i % 90) + ".50");
             sqlite3_bind_double(st, 8, 10 + i % 90 + 0.5);
         });
    Fill(db,
         "INSERT INTO tblCalculations (ItemID, TimesIn, TimesInVal, A, B, C, OrderNo) VALUES (?,?,?,?,?,?,?)",
         items * 5, [](sqlite3_stmt* st, int r) {
             const int k = r % 5;
             sqlite3_bind_int(st, 1, r / 5 + 1);
             Text(st, 2, k == 4 ? QString("2+3") : QString::number(k + 1));
             sqlite3_bind_double(st, 3, k + 1);
             sqlite3_bind_double(st, 4, 2);
             sqlite3_bind_double(st, 5, 1.5);
             sqlite3_bind_double(st, 6, 1);
             sqlite3_bind_int(st, 7, k + 1);
         });
    Fill(db,
         "INSERT INTO tblRates (BillID, ResID, Description, ReqQuantity, Units, BuyRate, SupplyQuant) "
         "VALUES (?,?,?,?,?,?,1)",
         items * 3, [](sqlite3_stmt* st, int r) {
             sqlite3_bind_int(st, 1, r / 3 + 1);
             sqlite3_bind_int(st, 2, r % 50 + 1);
             Text(st, 3, "Resource " + QString::number(r % 50));
             sqlite3_bind_double(st, 4, 0.25);
             Text(st, 5, "hr");
             sqlite3_bind_double(st, 6, 18.5);
         });
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
}

// The floor: the rows the check reads, stepped through once with every column read.
double PlainPass(sqlite3* db) {
    QElapsedTimer t;
    t.start();
    double sink = 0;
    for (const char* sql :
         {"SELECT DimID, ItemID, TimesIn, TimesInVal, A, B, C FROM tblCalculations ORDER BY DimID",
          "SELECT ItemID, [Primary Code], Description, Units, Quantity, [Actual Quantity], [Net Rate], "
          "NetRateVal "
          "FROM tblMainData WHERE ItemID IN (SELECT ItemID FROM tblCalculations)"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c)
                                                                  : sqlite3_column_double(st, c);
        sqlite3_finalize(st);
    }
    if (sink < 0) std::printf(" ");
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const QFileInfo config(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG));
    if (!config.exists()) Die("no configuration database at " + config.filePath());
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

    double floor = 1e300, check = 1e300;
    for (int run = 0; run < 3; ++run) {
        floor = std::min(floor, PlainPass(BillConnection->Handle()));
        QStringList log;
        t.restart();
        CheckCalculations(true, [&](const QString& line) { log << line; });
        check = std::min(check, double(t.nsecsElapsed()) / 1e6);
        if (log.size() != 2) Die("the bill is not consistent: " + log.join(" / "));
    }
    const double ratio = check / floor;
    std::printf("plain SQLite pass (floor): %8.1f ms\n", floor);
    std::printf("CheckCalculations:         %8.1f ms   %.1f x the floor (target 5 x): %s\n", check, ratio,
                ratio <= 5 ? "within" : "ABOVE");

    HeadlessBill bill;
    if (bill.Open(path) != 0) Die(LastErrorText);
    t.restart();
    CalcError err;
    if (VerifyCalculated(bill, &err) != 0) Die(err.description);
    std::printf("VerifyCalculated:          %8.1f ms   (%d items rewritten)\n",
                double(t.nsecsElapsed()) / 1e6, items);
    bill.Close();
    BillConnection->Close();
    return 0;
}
