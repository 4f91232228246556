// The conversion of a generated older project of 20,000 items and 100,000 dimension rows (an SQLite fixture
// read through the older-database reader) into a new project, beside the floor, which does the same by plain
// SQLite alone: the new project made as a copy of the tables and lists of one the program made before the
// rounds, the same two tables read from the fixture and their rows written by prepared inserts in one
// transaction, in the same run. Both sides make their new project inside their measure; the sides take turns
// for at least seven rounds and the medians decide. Prints both sides and the ratio; the target is 3. Usage:
// bench_v4 [items, default 20000] [rounds, default 7]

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

// The floor: the new project made by plain SQLite as the program made one before the rounds (its tables
// and the lists it copies), then the two tables read by plain SQLite from the older file and their rows
// inserted as they stand by prepared statements in one transaction.
double Floor(const bench::Shape& shape, const QString& made, const QString& older, const QString& path) {
    QElapsedTimer t;
    t.start();
    bench::MakeLike(shape, made, path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) Die("cannot open " + path);
    bench::RawExec(db, "ATTACH '" + QString(older).replace('\'', QLatin1String("''")).toStdString() +
                           "' AS older");
    bench::RawExec(db, "BEGIN");
    sqlite3_stmt *read = nullptr, *insert = nullptr;
    const auto copy = [&](const char* select, const char* into, bool numbered) {
        Prepare(db, select, &read);
        Prepare(db, into, &insert);
        int order = 0;
        while (sqlite3_step(read) == SQLITE_ROW) {
            const int n = sqlite3_column_count(read);
            for (int c = 0; c < n; ++c)
                sqlite3_bind_value(insert, c + 1, sqlite3_column_value(read, c));
            if (numbered) sqlite3_bind_int(insert, n + 1, ++order);
            Step(db, insert);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(insert);
    };
    copy("SELECT Code, Description, Level, Element, Location, Rate, Rate, Quantity, Units FROM "
         "older.\"data-Big\"",
         "INSERT INTO tblMainData ([Primary Code],[Description],[Level],[Element],[Location],[Net Rate],"
         "[NetRateVal],[Quantity],[Units]) VALUES (?,?,?,?,?,?,?,?,?)",
         false);
    copy("SELECT Item, A, B, C, \"Times in\", Value, Notes FROM older.\"calc-Big\"",
         "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,Notes1,OrderNo) VALUES "
         "(?,?,?,?,?,?,?,?)",
         true);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    bench::RawExec(db, "DETACH older");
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

    // The project the floor copies, made by the program before the rounds.
    const QString made = dir.filePath("made.dvp");
    clsDBManagement().CreateBill(made);
    if (!QFileInfo::exists(made)) Die("CreateBill");
    const bench::Shape shape = bench::ShapeOf(QFile::encodeName(made).toStdString());

    int warnings = 0, round = 0;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            QElapsedTimer t;
            t.start();
            QString why;
            const auto source = mdb::Open(older, &why);
            older::ProjectItems items;
            if (!source || !older::ReadProjectItems(*source, "Big", &items, &why)) Die(why);
            warnings = 0;
            older::BillConversionHooks hooks;
            hooks.warning = [&](const QString&) { ++warnings; };
            const older::Outcome o = older::ConvertBill(
                *source, "Big", items, dir.filePath(QString("converted%1.dvp").arg(++round)), hooks);
            if (!o.ok) Die(o.description);
            return bench::Since(t);
        },
        [&] { return Floor(shape, made, older, dir.filePath(QString("floor%1.dvp").arg(++round))); });
    std::printf("%d items, %d dimension rows, %d warnings\n", count, count * kRowsPerItem, warnings);
    bench::PrintRatio(times, "older project conversion (made, read, converted, in place)",
                      "project made, tables read and inserted by plain SQLite (floor)", 3);
    return 0;
}
