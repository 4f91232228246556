// The conversion of an older description library of 20,000 rows (its codes out of order) into a new library,
// beside the floor, in the same run. The older library "A" is a real Jet 3 file made once before the rounds:
// a copy of a public sample whose empty Table2 is made over into the library's table and filled by our own
// generator (support/JetTableDef.h, support/JetGrow.h), every value then checked as the program's reader
// reads it. The program opens it through its reader program (a process of its own that lists the tables and
// then reads the table), sorts the rows, makes the new library and converts them into it; the floor does the
// same work by the plainest means: the new library made as a copy of one the program made before the rounds,
// the same table read by libmdb in this process, its rows held and sorted by code (Null first, letter case
// ignored, equal codes in table order) and written as they stand by a prepared insert in one transaction.
// Both sides open the older file and make their new library inside their measure; the sides take turns for at
// least seven rounds and the medians decide. Prints both sides, their peak resident memory (this process's
// while each side runs; the reader program's, its run made once more on its own from a small process) and
// the ratio; the target is 3. Usage: bench_v4_library [rows, default 20000] [rounds, default 7]

#include "db/clsDBManagement.h"
#include "import/OlderLibraryConversion.h"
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
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <strings.h>

namespace {

using bench::Die;
using bench::Prepare;
using bench::Step;

const char* const kUnits[] = {"m", " m2 ", "m3", "nr", " "};

constexpr int kColumns = 6; // Code, Description, Use, Level, Rate, Units

// Row `n` (from 0) of the older library as the generator writes it: newest code first.
QVariantList LibraryRow(int n, int rows) {
    const int i = rows - n;
    return {QString("%1.%2").arg(i % 2 ? 'b' : 'B').arg(i, 6, 10, QLatin1Char('0')),
            QString("Item %1 in blockwork, including all labours").arg(i),
            QString("U%1").arg(i % 7),
            i % 8,
            QString("%1.50").arg(i % 50),
            kUnits[i % 5]};
}

// The older library "A" in a copy of the Jet 3 sample, its empty Table2 made over into the library's table.
void MakeOlderLibrary(const QString& path, int rows) {
    if (!QFile::copy(QDir(DV_JET_SAMPLES).filePath("testV1997.mdb"), path) ||
        !QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        Die("cannot copy the Jet 3 sample to " + path);
    using jetgrow::kLong, jetgrow::kMemo, jetgrow::kText;
    QString why;
    jetgrow::Growth grown;
    if (!jetgrow::RedefineTable(path, "Table2", "slib-A",
                                {{"Code", kText, 50},
                                 {"Description", kMemo},
                                 {"Use", kText, 50},
                                 {"Level", kLong},
                                 {"Rate", kText, 20},
                                 {"Units", kText, 10}},
                                &why) ||
        !jetgrow::AppendRows(
            path, "slib-A", rows, [rows](int n) { return LibraryRow(n, rows); }, &grown, &why))
        Die("cannot make the older library: " + why);
}

// Every value the reader program reads from the older table is the one the generator wrote (the tests of the
// generator compare its files with mdb-export's reading); the benchmark stops at the first that is not.
void CheckOlderLibrary(const QString& path, int rows) {
    QString why;
    const auto db = mdb::OpenJetFile(path, &why);
    mdb::Table t;
    if (!db || !db->ReadTable("slib-A", &t, &why)) Die(why);
    if (t.rows.size() != rows) Die(QString("the reader read %1 rows of %2").arg(t.rows.size()).arg(rows));
    for (int n = 0; n < rows; ++n) {
        const QVariantList written = LibraryRow(n, rows);
        for (qsizetype c = 0; c < t.columns.size(); ++c)
            if (!jetgrow::SameValue(written.value(c), t.rows[n][c]))
                Die(QString("row %1, column %2: the reader read [%3], the generator wrote [%4]")
                        .arg(n + 1)
                        .arg(t.columns[c].name, t.rows[n][c].toString(), written.value(c).toString()));
    }
}

// A row as the floor holds it: libmdb's texts, Null as none.
using HeldRow = std::array<std::optional<std::string>, kColumns>;

// The floor: the new library made by plain SQLite as the program made one before the rounds, then the table
// read by libmdb in this process, its rows held and sorted by code (Null first, letter case ignored, equal
// codes in table order), and inserted as they stand by a prepared statement in one transaction.
double Floor(const bench::Shape& shape, const QString& made, const QString& older, const QString& path) {
    QElapsedTimer t;
    t.start();
    bench::MakeLike(shape, made, path);
    std::vector<HeldRow> rows;
    {
        bench::LibmdbRows read(older, "slib-A");
        while (read.Next()) {
            HeldRow& row = rows.emplace_back();
            for (int c = 0; c < kColumns; ++c)
                if (!read.Null(c)) row[size_t(c)].emplace(read.Text(c), size_t(read.Length(c)));
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const HeldRow& a, const HeldRow& b) {
        if (!a[0] || !b[0]) return !a[0] && b[0];
        return strcasecmp(a[0]->c_str(), b[0]->c_str()) < 0;
    });
    sqlite3* db = bench::OpenAsProgram(path);
    bench::RawExec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    Prepare(db,
            "INSERT INTO tblMainData ([Primary Code],[Description],[Use],[Level],[Rate],[Units]) "
            "VALUES (?,?,?,?,?,?)",
            &insert);
    for (const HeldRow& row : rows) {
        for (int c = 0; c < kColumns; ++c) {
            const auto& v = row[size_t(c)];
            if (!v)
                sqlite3_bind_null(insert, c + 1);
            else if (c == 3) // Level
                sqlite3_bind_int64(insert, c + 1, std::strtoll(v->c_str(), nullptr, 10));
            else
                sqlite3_bind_text(insert, c + 1, v->data(), int(v->size()), SQLITE_STATIC);
        }
        Step(db, insert);
    }
    sqlite3_finalize(insert);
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
    if (qEnvironmentVariableIsEmpty("DV_MDB_READER")) qputenv("DV_MDB_READER", DV_MDB_READER_BUILT);

    QTemporaryDir dir;
    const QString older = dir.filePath("Libs.mdb");
    MakeOlderLibrary(older, count);
    CheckOlderLibrary(older, count);

    // The library the floor copies, made by the program before the rounds.
    const QString made = dir.filePath("made.dvl");
    clsDBManagement().CreateDescLibrary(made);
    if (!QFileInfo::exists(made)) Die("CreateDescLibrary");
    const bench::Shape shape = bench::ShapeOf(QFile::encodeName(made).toStdString());

    int round = 0;
    double programMiB = 0, floorMiB = 0;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            return bench::WithPeak(programMiB, [&] {
                QElapsedTimer t;
                t.start();
                QString why;
                const auto source = mdb::Open(older, &why);
                mdb::Table rows;
                if (!source || !older::ReadLibraryRows(*source, "A", &rows, &why)) Die(why);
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
            });
        },
        [&] {
            return bench::WithPeak(floorMiB, [&] {
                return Floor(shape, made, older, dir.filePath(QString("floor%1.dvl").arg(++round)));
            });
        });
    std::printf("%d library rows; older file %.1f MB\n", count, double(QFileInfo(older).size()) / (1 << 20));
    const double readerMiB = v4bench::ReaderPeakMiB(starter, older, {"slib-A"}, dir);
    std::printf("peak memory: program %.1f MiB and its reader program %.1f MiB; floor %.1f MiB\n", programMiB,
                readerMiB, floorMiB);
    bench::PrintRatio(times, "older library conversion (opened, read, sorted, made, converted)",
                      "library made, table read by libmdb, sorted and inserted by plain SQLite (floor)", 3);
    return bench::TargetExit();
}
