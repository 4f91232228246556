// The conversion of a generated older description library of 20,000 rows (an SQLite fixture read through the
// older-database reader, its codes out of order) into a new library, beside the floor, which does the same by
// plain SQLite alone: the new library made as a copy of one the program made before the rounds, the same
// table read from the fixture in code order and its rows written by prepared inserts in one transaction, in
// the same run. Both sides make their new library inside their measure; the sides take turns for seven rounds
// and the medians decide. Prints both sides and the ratio; the target is 3. Usage: bench_v4_library [rows,
// default 20000]

#include "OlderDbFixture.h"
#include "db/clsDBManagement.h"
#include "import/OlderLibraryConversion.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

namespace {

using bench::BindText;
using bench::BindValue;
using bench::Die;
using bench::Prepare;
using bench::Step;

const char* const kUnits[] = {"m", " m2 ", "m3", "nr", " "};

// The older library "Big", its rows added newest code first.
void MakeOlderLibrary(const QString& path, int rows) {
    QString why;
    if (!testsupport::MakeOlderDb(path,
                                  "CREATE TABLE \"slib-Big\" (Code TEXT(50), Description MEMO, Use TEXT(50), "
                                  "Level LONG, Rate TEXT(20), Units TEXT(10));",
                                  &why))
        Die(why);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* row;
    Prepare(db, "INSERT INTO \"slib-Big\" VALUES (?, ?, ?, ?, ?, ?)", &row);
    for (int i = rows; i >= 1; --i) {
        BindText(row, 1, QString("%1.%2").arg(i % 2 ? 'b' : 'B').arg(i, 6, 10, QLatin1Char('0')));
        BindText(row, 2, QString("Item %1 in blockwork, including all labours").arg(i));
        BindText(row, 3, QString("U%1").arg(i % 7));
        sqlite3_bind_int(row, 4, i % 8);
        BindText(row, 5, QString("%1.50").arg(i % 50));
        BindText(row, 6, kUnits[i % 5]);
        Step(db, row);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(row);
    sqlite3_close(db);
}

// The floor: the new library made by plain SQLite as the program made one before the rounds, then the table
// read by plain SQLite from the older file in code order and its rows inserted as they stand by a prepared
// statement in one transaction.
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
    Prepare(db,
            "SELECT Code, Description, Use, Level, Rate, Units FROM older.\"slib-Big\" ORDER BY Code "
            "COLLATE NOCASE, rowid",
            &read);
    Prepare(db,
            "INSERT INTO tblMainData ([Primary Code],[Description],[Use],[Level],[Rate],[Units]) "
            "VALUES (?,?,?,?,?,?)",
            &insert);
    while (sqlite3_step(read) == SQLITE_ROW) {
        for (int c = 0; c < 6; ++c)
            sqlite3_bind_value(insert, c + 1, sqlite3_column_value(read, c));
        Step(db, insert);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(insert);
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
    testsupport::InstallOlderDbOpener();

    QTemporaryDir dir;
    const QString older = dir.filePath("Libs.db");
    MakeOlderLibrary(older, count);

    // The library the floor copies, made by the program before the rounds.
    const QString made = dir.filePath("made.dvl");
    clsDBManagement().CreateDescLibrary(made);
    if (!QFileInfo::exists(made)) Die("CreateDescLibrary");
    const bench::Shape shape = bench::ShapeOf(QFile::encodeName(made).toStdString());

    int round = 0;
    const bench::Timings times = bench::Alternate(
        bench::kMinRounds,
        [&] {
            QElapsedTimer t;
            t.start();
            QString why;
            const auto source = mdb::Open(older, &why);
            mdb::Table rows;
            if (!source || !older::ReadLibraryRows(*source, "Big", &rows, &why)) Die(why);
            int progress = 0;
            older::LibraryConversionHooks hooks;
            hooks.progress = [&](int) {
                ++progress;
                return true;
            };
            const older::Outcome o =
                older::ConvertLibrary(rows, dir.filePath(QString("converted%1.dvl").arg(++round)), hooks);
            if (!o.ok || o.rows != count) Die(o.description);
            return bench::Since(t);
        },
        [&] { return Floor(shape, made, older, dir.filePath(QString("floor%1.dvl").arg(++round))); });
    std::printf("%d library rows\n", count);
    bench::PrintRatio(times, "older library conversion (made, read, sorted, converted)",
                      "library made, table read sorted and inserted by plain SQLite (floor)", 3);
    return 0;
}
