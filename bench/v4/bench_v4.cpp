// The conversion of an older project of 20,000 items and 100,000 dimension rows into a new project, beside
// the floor, in the same run. The older project "A" is a real Jet 3 file made once before the rounds: a copy
// of a public sample whose empty tables are made over into the project's two tables and filled by our own
// generator (support/JetTableDef.h, support/JetGrow.h), every value then checked as the program's reader
// reads it. The program opens it through its reader program (a process of its own that lists the tables and
// then reads each table asked for), makes the new project and converts the rows into it; the floor does the
// same work by the plainest means: the new project made as a copy of the tables and lists of one the program
// made before the rounds, the same two tables read by libmdb in this process and their rows written as they
// stand by prepared inserts in one transaction. Both sides open the older file and make their new project
// inside their measure; the sides take turns for at least seven rounds and the medians decide. Prints both
// sides, their peak resident memory (this process's while each side runs; the reader program's, its run made
// once more on its own from a small process) and the ratio; the target is 3.
// Usage: bench_v4 [items, default 20000] [rounds, default 7]

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "import/OlderBillConversion.h"
#include "platform/mdb/Mdb.h"
#include "support/BenchSupport.h"
#include "support/JetGrow.h"
#include "support/JetTableDef.h"
#include "support/LibmdbRows.h"
#include "support/SmallStarter.h"
#include "v4/ReaderPeak.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

namespace {

using bench::Die;
using bench::Prepare;
using bench::Step;

constexpr int kRowsPerItem = 5;
const char* const kUnits[] = {"m", "m2", "m3", "nr", "t"};

// Item `n` (from 0) of the older project and its dimension row `n` of `items` items, as the generator writes
// them: every item measured, its rows interleaved with all the others' as an older table that grew over time
// holds them.
QVariantList ItemRow(int n) {
    const int i = n + 1;
    return {QString("B.%1").arg(i),
            QString("Item %1 in blockwork, including all labours").arg(i),
            1,
            "E1",
            "Plot 1",
            QString("%1.50").arg(i % 50),
            "1",
            kUnits[i % 5],
            i};
}

QVariantList DimensionRow(int n, int items) {
    const int r = n / items, i = n % items + 1;
    return {i, r + 1, 2, 1.5, QString::number(r + 2), r + 2, "note"};
}

// The older project "A" in a copy of the Jet 3 sample, its empty Table2 and Table3 made over into the items
// and their dimension rows.
void MakeOlderProject(const QString& path, int items) {
    if (!QFile::copy(QDir(DV_JET_SAMPLES).filePath("testV1997.mdb"), path) ||
        !QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        Die("cannot copy the Jet 3 sample to " + path);
    using jetgrow::kDouble, jetgrow::kLong, jetgrow::kMemo, jetgrow::kText;
    QString why;
    jetgrow::Growth grown;
    if (!jetgrow::RedefineTable(path, "Table2", "data-A",
                                {{"Code", kText, 50},
                                 {"Description", kMemo},
                                 {"Level", kLong},
                                 {"Element", kText, 50},
                                 {"Location", kText, 50},
                                 {"Rate", kText, 20},
                                 {"Quantity", kText, 20},
                                 {"Units", kText, 10},
                                 {"Item", kLong}},
                                &why) ||
        !jetgrow::RedefineTable(path, "Table3", "calc-A",
                                {{"Item", kLong},
                                 {"A", kDouble},
                                 {"B", kDouble},
                                 {"C", kDouble},
                                 {"Times in", kText, 50},
                                 {"Value", kDouble},
                                 {"Notes", kText, 50}},
                                &why) ||
        !jetgrow::AppendRows(path, "data-A", items, ItemRow, &grown, &why) ||
        !jetgrow::AppendRows(
            path, "calc-A", items * kRowsPerItem, [items](int n) { return DimensionRow(n, items); }, &grown,
            &why))
        Die("cannot make the older project: " + why);
}

// Every value the reader program reads from the older tables is the one the generator wrote (the tests of
// the generator compare its files with mdb-export's reading); the benchmark stops at the first that is not.
void CheckOlderProject(const QString& path, int items) {
    QString why;
    const auto db = mdb::OpenJetFile(path, &why);
    if (!db) Die(why);
    const auto check = [&](const QString& table, int rows, const std::function<QVariantList(int)>& written) {
        int n = 0;
        QVector<mdb::Column> columns;
        if (!db->ReadRows(
                table, [&](const QVector<mdb::Column>& c) { columns = c; },
                [&](const mdb::Row& row) {
                    const QVariantList values = written(n);
                    for (qsizetype c = 0; c < row.size(); ++c)
                        if (!jetgrow::SameValue(values.value(c), row[c]))
                            Die(QString(
                                    "%1, row %2, column %3: the reader read [%4], the generator wrote [%5]")
                                    .arg(table)
                                    .arg(n + 1)
                                    .arg(columns.value(c).name, row[c].toString(),
                                         values.value(c).toString()));
                    ++n;
                },
                &why))
            Die(why);
        if (n != rows) Die(QString("%1: the reader read %2 rows of %3").arg(table).arg(n).arg(rows));
    };
    check("data-A", items, ItemRow);
    check("calc-A", items * kRowsPerItem, [items](int n) { return DimensionRow(n, items); });
}

// The floor: the new project made by plain SQLite as the program made one before the rounds (its tables
// and the lists it copies), then the two tables read by libmdb in this process and their rows inserted as
// they stand by prepared statements in one transaction.
double Floor(const bench::Shape& shape, const QString& made, const QString& older, const QString& path) {
    QElapsedTimer t;
    t.start();
    bench::MakeLike(shape, made, path);
    sqlite3* db = bench::OpenAsProgram(path);
    bench::RawExec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    {
        // Code, Description, Level, Element, Location, Rate, Quantity, Units, Item
        bench::LibmdbRows items(older, "data-A");
        Prepare(db,
                "INSERT INTO tblMainData ([Primary Code],[Description],[Level],[Element],[Location],"
                "[Net Rate],[NetRateVal],[Quantity],[Units]) VALUES (?,?,?,?,?,?,?,?,?)",
                &insert);
        while (items.Next()) {
            items.BindText(insert, 1, 0);
            items.BindText(insert, 2, 1);
            items.BindInt(insert, 3, 2);
            items.BindText(insert, 4, 3);
            items.BindText(insert, 5, 4);
            items.BindText(insert, 6, 5);
            items.BindDouble(insert, 7, 5);
            items.BindText(insert, 8, 6);
            items.BindText(insert, 9, 7);
            Step(db, insert);
        }
        sqlite3_finalize(insert);
    }
    {
        // Item, A, B, C, Times in, Value, Notes
        bench::LibmdbRows dims(older, "calc-A");
        Prepare(db,
                "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,Notes1,OrderNo) VALUES "
                "(?,?,?,?,?,?,?,?)",
                &insert);
        int order = 0;
        while (dims.Next()) {
            dims.BindInt(insert, 1, 0);
            for (int c = 1; c <= 3; ++c)
                dims.BindDouble(insert, c + 1, c);
            dims.BindText(insert, 5, 4);
            dims.BindDouble(insert, 6, 5);
            dims.BindText(insert, 7, 6);
            sqlite3_bind_int(insert, 8, ++order);
            Step(db, insert);
        }
        sqlite3_finalize(insert);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    sqlite3_close(db);
    return bench::Since(t);
}

} // namespace

int main(int argc, char* argv[]) {
    bench::SmallStarter starter;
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
    if (qEnvironmentVariableIsEmpty("DV_MDB_READER")) qputenv("DV_MDB_READER", DV_MDB_READER_BUILT);

    QTemporaryDir dir;
    const QString older = dir.filePath("Projects.mdb");
    MakeOlderProject(older, count);
    CheckOlderProject(older, count);

    // The project the floor copies, made by the program before the rounds.
    const QString made = dir.filePath("made.dvp");
    clsDBManagement().CreateBill(made);
    if (!QFileInfo::exists(made)) Die("CreateBill");
    const bench::Shape shape = bench::ShapeOf(QFile::encodeName(made).toStdString());

    int warnings = 0, round = 0;
    double programMiB = 0, floorMiB = 0;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            return bench::WithPeak(programMiB, [&] {
                QElapsedTimer t;
                t.start();
                QString why;
                const auto source = mdb::Open(older, &why);
                older::ProjectItems items;
                if (!source || !older::ReadProjectItems(*source, "A", &items, &why)) Die(why);
                warnings = 0;
                older::BillConversionHooks hooks;
                hooks.warning = [&](const QString&) { ++warnings; };
                const older::Outcome o = older::ConvertBill(
                    *source, "A", items, dir.filePath(QString("converted%1.dvp").arg(++round)), hooks);
                if (!o.ok || o.rows != count) Die(o.description);
                return bench::Since(t);
            });
        },
        [&] {
            return bench::WithPeak(floorMiB, [&] {
                return Floor(shape, made, older, dir.filePath(QString("floor%1.dvp").arg(++round)));
            });
        });
    std::printf("%d items, %d dimension rows, %d warnings; older file %.1f MB\n", count, count * kRowsPerItem,
                warnings, double(QFileInfo(older).size()) / (1 << 20));
    const double readerMiB = v4bench::ReaderPeakMiB(starter, older, {"data-A", "calc-A"}, dir);
    std::printf("peak memory: program %.1f MiB and its reader program %.1f MiB; floor %.1f MiB\n", programMiB,
                readerMiB, floorMiB);
    bench::PrintRatio(times, "older project conversion (opened, read, made, converted)",
                      "project made, tables read by libmdb and inserted by plain SQLite (floor)", 3);
    return bench::TargetExit();
}
