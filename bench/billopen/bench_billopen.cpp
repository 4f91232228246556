// Opening a large project in the bill window: 20,000 items with 5 dimension rows and 3 rate lines each,
// made by the program's own creator. Times the whole open as OpenDocument runs it (the window registered,
// shown, the project compacted, connected, checked, sorted and the grid shown) beside the floor: the plain
// SQLite work the open cannot do without (the compacted copy and the backup copy of the file, and one read
// of every item and dimension row). The target is 5 times the floor.
// Usage: bench_billopen [items, default 20000] [configuration database, default the build's seed]

#include "bill/BillOpen.h"
#include "bill/Placeholders.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

void Die(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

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

// A consistent bill (every stored value agrees with its text), so the check rewrites nothing.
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
         "INSERT INTO tblMainData (ItemID, UID, [Primary Code], [Level], Description, Units, Quantity, "
         "[Actual Quantity], [Net Rate], NetRateVal) VALUES (?,0,?,5,?,?,?,?,?,?)",
         items, [](sqlite3_stmt* st, int i) {
             sqlite3_bind_int(st, 1, i + 1);
             // Stored out of code order, so the sort does work.
             const int k = (i * 7919) % 20000;
             Text(st, 2, QString("A%1.%2").arg(k / 100).arg(k % 100, 3, 10, QChar('0')));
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
             const int k = r % 5; // five rows of (k+1) x 2 x 1.5 x 1 make 45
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
    con->Close();
}

double Since(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Every column of every row of a query, read once.
void ReadAll(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    double sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c)
                                                              : sqlite3_column_double(st, c);
    sqlite3_finalize(st);
    if (sink < 0) std::printf(" ");
}

struct Floor {
    double copies = 0, reads = 0;
    double Total() const { return copies + reads; }
};

// The floor: the compacted copy and the backup copy of the file, then one read of the items in code order
// and of the dimension rows.
Floor PlainWork(const QString& path, const QString& dir) {
    Floor f;
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) Die("sqlite3_open");
    const QString copy = dir + "/floor_copy.dvp", backup = dir + "/floor_backup.dvp";
    QFile::remove(copy);
    QFile::remove(backup);
    const QByteArray vacuum = ("VACUUM INTO '" + copy + "'").toUtf8();
    if (sqlite3_exec(db, vacuum.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    if (!QFile::copy(copy, backup)) Die("backup copy");
    f.copies = Since(t);
    t.restart();
    ReadAll(db, "SELECT * FROM tblMainData ORDER BY [Primary Code], ItemID");
    ReadAll(db, "SELECT * FROM tblCalculations ORDER BY ItemID, OrderNo");
    f.reads = Since(t);
    sqlite3_close(db);
    QFile::remove(copy);
    QFile::remove(backup);
    return f;
}

// What OpenDocument does for a project: registered, shown (loaded and opened), events delivered.
double WindowOpen(const QString& path, int items) {
    QElapsedTimer t;
    t.start();
    frmBill2* bill = colbills->Add(path);
    coldims->Add(path);
    if (!bill->Show()) Die("the bill did not open");
    QCoreApplication::processEvents();
    const double ms = Since(t);
    if (bill->cData()->RecordCount() != items) Die("the bill shows the wrong number of items");
    bill->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

double HeadlessOpen(const QString& path) {
    QElapsedTimer t;
    t.start();
    HeadlessBillOpen bill(path);
    if (bill.Open() != 0) Die("the headless open failed");
    return Since(t);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const QFileInfo seed(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG));
    if (!seed.exists()) Die("no configuration database at " + seed.filePath());

    QTemporaryDir dir;
    settings::SetStoreFolder(dir.path());
    DataFolder = dir.path() + "/";
    QDir(dir.path()).mkpath("Config");
    ConfigFolder = DataFolder + "Config/";
    ConfigDbName = "config.dvc";
    if (!QFile::copy(seed.filePath(), ConfigFolder + ConfigDbName))
        Die("cannot copy the configuration database");
    QFile(ConfigFolder + ConfigDbName).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (OpenConnection(ConfigConnection, ConfigFolder + ConfigDbName, QString()) != 0) Die(LastErrorText);
    VersionNumber = 116000;

    const QString path = dir.filePath("big.dvp");
    QElapsedTimer t;
    t.start();
    MakeBill(path, items);
    std::printf("bill of %d items, %d dimension rows, %d rate lines made in %.0f ms\n", items, items * 5,
                items * 3, double(t.elapsed()));

    colbills = std::make_shared<cBills>();
    coldims = std::make_shared<cDims>();
    Floor floor{1e300, 1e300};
    double window = 1e300, headless = 1e300;
    for (int run = 0; run < 3; ++run) {
        const Floor f = PlainWork(path, dir.path());
        floor.copies = std::min(floor.copies, f.copies);
        floor.reads = std::min(floor.reads, f.reads);
        window = std::min(window, WindowOpen(path, items));
        headless = std::min(headless, HeadlessOpen(path));
    }
    const double ratio = window / floor.Total();
    std::printf(
        "floor: compacted and backup copies %.1f ms + reads of the items and dimension rows %.1f ms = "
        "%.1f ms\n",
        floor.copies, floor.reads, floor.Total());
    std::printf("open without the window: %.1f ms\n", headless);
    std::printf("open in the bill window, to the grid shown: %.1f ms = %.2f x the floor (target <= 5)\n",
                window, ratio);
    if (ratio > 5) std::printf("over the target\n");
    return 0;
}
