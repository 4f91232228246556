// The conversion of a generated older project of 20,000 items and 100,000 dimension rows (an SQLite fixture
// read through the older-database reader) into a new project, beside the floor: the same two tables read
// through the reader and the same rows written by plain prepared SQLite inserts in one transaction, in the
// same run. Both sides make their new project inside their measure; the sides take turns for at least seven
// rounds and the medians decide. Prints both sides and the ratio; the target is 3. Usage: bench_v4 [items,
// default 20000] [rounds, default 7]

#include "OlderDbFixture.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "import/OlderBillConversion.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using bench::BindText;
using bench::BindValue;
using bench::Die;
using bench::Prepare;
using bench::Step;

constexpr int kRowsPerItem = 5;
const char* const kUnits[] = {"m", "m2", "m3", "nr", "t"};

// The older project "Big": every item measured, its dimension rows in a separate table.
void MakeOlderProject(const QString& path, int items) {
    QString why;
    if (!testsupport::MakeOlderDb(path,
                                  "CREATE TABLE \"data-Big\" (Code TEXT(50), Description MEMO, Level LONG, "
                                  "Element TEXT(50), Location TEXT(50), Rate TEXT(20), Quantity TEXT(20), "
                                  "Units TEXT(10), Item LONG);"
                                  "CREATE TABLE \"calc-Big\" (Item LONG, A DOUBLE, B DOUBLE, C DOUBLE, "
                                  "\"Times in\" TEXT(50), Value DOUBLE, Notes TEXT(50));",
                                  &why))
        Die(why);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *item, *dim;
    Prepare(db, "INSERT INTO \"data-Big\" VALUES (?, ?, 1, 'E1', 'Plot 1', ?, '1', ?, ?)", &item);
    Prepare(db, "INSERT INTO \"calc-Big\" VALUES (?, ?, 2, 1.5, ?, ?, 'note')", &dim);
    for (int i = 1; i <= items; ++i) {
        BindText(item, 1, QString("B.%1").arg(i));
        BindText(item, 2, QString("Item %1 in blockwork, including all labours").arg(i));
        BindText(item, 3, QString("%1.50").arg(i % 50));
        BindText(item, 4, kUnits[i % 5]);
        sqlite3_bind_int(item, 5, i);
        Step(db, item);
    }
    // The rows of all items interleaved, as an older table that grew over time holds them.
    for (int r = 0; r < kRowsPerItem; ++r)
        for (int i = 1; i <= items; ++i) {
            sqlite3_bind_int(dim, 1, i);
            sqlite3_bind_double(dim, 2, r + 1);
            BindText(dim, 3, QString("%1").arg(r + 2));
            sqlite3_bind_double(dim, 4, r + 2);
            Step(db, dim);
        }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(item);
    sqlite3_finalize(dim);
    sqlite3_close(db);
}

// The floor: the new project made by the program's creator (no plainer way gives it its tables), the two
// tables read through the reader, then their rows inserted as they stand by prepared statements in one
// transaction.
double Floor(const QString& older, const QString& path) {
    QElapsedTimer t;
    t.start();
    clsDBManagement().CreateBill(path);
    QString why;
    const auto source = mdb::Open(older, &why);
    mdb::Table items, calc;
    if (!source || !source->ReadTable("data-Big", &items, &why) ||
        !source->ReadTable("calc-Big", &calc, &why))
        Die(why);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) Die("cannot open " + path);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *item, *dim;
    Prepare(db,
            "INSERT INTO tblMainData ([Primary Code],[Description],[Level],[Element],[Location],[Net Rate],"
            "[NetRateVal],[Quantity],[Units]) VALUES (?,?,?,?,?,?,?,?,?)",
            &item);
    Prepare(db,
            "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,Notes1,OrderNo) VALUES "
            "(?,?,?,?,?,?,?,?)",
            &dim);
    for (const mdb::Row& r : items.rows) {
        for (int c = 0; c < 8; ++c)
            BindValue(item, c + 1, r.value(c));
        BindValue(item, 9, r.value(7));
        Step(db, item);
    }
    int order = 0;
    for (const mdb::Row& r : calc.rows) {
        for (int c = 0; c < 7; ++c)
            BindValue(dim, c + 1, r.value(c));
        sqlite3_bind_int(dim, 8, ++order);
        Step(db, dim);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    sqlite3_finalize(item);
    sqlite3_finalize(dim);
    sqlite3_close(db);
    return bench::Since(t);
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = bench::RoundsArg(argc, argv, 2);
    QTemporaryDir configDir;
    const QFileInfo config = bench::OwnConfigCopy(QStringLiteral(DV_SEED_CONFIG), configDir.path());
    ConfigFolder = config.absolutePath() + "/";
    ConfigDbName = config.fileName();
    ConfigConnection = jet::Connection::Create();
    if (ConfigConnection->Open(config.filePath()) != 0) Die(ConfigConnection->LastError().description);
    if (OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", true) != 0) Die("no units");
    testsupport::InstallOlderDbOpener();

    QTemporaryDir dir;
    const QString older = dir.filePath("Projects.db");
    MakeOlderProject(older, count);

    int warnings = 0, round = 0;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            QElapsedTimer t;
            t.start();
            QString why;
            const auto source = mdb::Open(older, &why);
            mdb::Table items;
            if (!source || !older::ReadProjectItems(*source, "Big", &items, &why)) Die(why);
            warnings = 0;
            older::BillConversionHooks hooks;
            hooks.warning = [&](const QString&) { ++warnings; };
            const older::Outcome o = older::ConvertBill(
                *source, "Big", items, dir.filePath(QString("converted%1.dvp").arg(++round)), hooks);
            if (!o.ok) Die(o.description);
            return bench::Since(t);
        },
        [&] { return Floor(older, dir.filePath(QString("floor%1.dvp").arg(++round))); });
    std::printf("%d items, %d dimension rows, %d warnings\n", count, count * kRowsPerItem, warnings);
    bench::PrintRatio(times, "older project conversion (made, read, converted, in place)",
                      "project made + reader + prepared inserts (floor)", 3);
    return 0;
}
