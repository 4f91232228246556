// A description library of 20,220 entries (20 trade headings, 200 level-1 headings, 2,000 level-2 headings,
// 18,000 items), opened as the library window opens it and then put on screen whole ("tViewAll").
// The floors, measured in the same run on the same file: for the opening, SQLite's VACUUM INTO a work copy,
// the copy moved into place, a backup copy and the level-0 list read; for "tViewAll", one read of every
// column of every row in code order. Each takes turns with its floor for seven rounds; the medians decide,
// the last line gives the open's ratio. The target is 3 times each floor. Usage: bench_library

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "library/DescLibrary.h"
#include "platform/settings/Settings.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

using bench::Die;
using bench::Exec;

// Each level's loop extends its parent's code, giving A, then A10, then A10.010, then A10.010.010.
// The count adds up as 20 + 200 + 2,000 + 18,000 = 20,220, and main compares the returned number
// with what ViewAll shows.
int MakeLibrary(const QString& path) {
    clsDBManagement().CreateDescLibrary(path);
    jet::ConnectionPtr con;
    if (OpenConnection(con, path, QString()) != 0) Die(LastErrorText);
    // One transaction holds all the inserts; without it SQLite would commit every row on its own,
    // which is far slower.
    if (con->BeginTrans() != 0) Die(con->LastError().description);
    int rows = 0;
    const QString insert = QStringLiteral(
        "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Rate) VALUES (?,?,?,?,?)");
    // The description takes the count before it is raised, so the entries are numbered from 0
    // (heading A) to 20219. Headings pass null variants for units and rate.
    auto add = [&](const QString& code, int level, const QVariant& units, const QVariant& rate) {
        Exec(con, insert,
             {code, level, QStringLiteral("Entry %1 of the library, described at some length").arg(rows),
              units, rate});
        ++rows;
    };
    for (int a = 0; a < 20; ++a) {
        const QString p0 = QString(QChar('A' + a));
        add(p0, 0, QVariant(), QVariant());
        for (int b = 1; b <= 10; ++b) {
            const QString p1 = p0 + QString::number(b * 10);
            add(p1, 1, QVariant(), QVariant());
            for (int c = 1; c <= 10; ++c) {
                // The number is padded to three digits, so c = 1 gives ".010" and c = 10 gives
                // ".100", and the codes under one parent sort as text in number order.
                const QString p2 = p1 + QStringLiteral(".%1").arg(c * 10, 3, 10, QLatin1Char('0'));
                add(p2, 2, QVariant(), QVariant());
                // Nine items under each level-2 heading, .010 to .090, with rates written as text
                // from "1.25" to "11.25".
                for (int d = 1; d <= 9; ++d)
                    add(p2 + QStringLiteral(".%1").arg(d * 10, 3, 10, QLatin1Char('0')), 3,
                        QStringLiteral("m2"), QString::number(d * 1.25, 'f', 2));
            }
        }
    }
    if (con->CommitTrans() != 0) Die(con->LastError().description);
    // Closed before returning, because main copies the file next.
    con->Close();
    return rows;
}

// Asks for every column of every row, so that SQLite must really fetch the values. Text adds its
// length in bytes, anything else its value as a number, a null counting as 0.
double ReadAll(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    double sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c)
                                                              : sqlite3_column_double(st, c);
    sqlite3_finalize(st);
    return sink;
}

// The file at `path` is replaced by its own vacuumed copy, so each round leaves a complete library
// for the next one. Both openings of the database count in the time.
double FloorOpen(const QString& path, const QString& backups) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        Die("cannot open " + path);
    // The work copy lies beside the library, since a rename cannot move a file to another file
    // system.
    const QString work = path + ".work";
    // VACUUM INTO refuses a target that already holds data, so a leftover must go first.
    QFile::remove(work);
    const QByteArray vacuum = "VACUUM INTO '" + work.toUtf8() + "'";
    if (sqlite3_exec(db, vacuum.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    // Closed before the rename, or this connection would stay on the file being replaced.
    sqlite3_close(db);
    if (::rename(work.toUtf8().constData(), path.toUtf8().constData()) != 0) Die("cannot replace " + path);
    const QString backup = backups + "floor_backup.dvl";
    // QFile::copy does not overwrite, so without this the copy would fail from the second round
    // on.
    QFile::remove(backup);
    if (!QFile::copy(path, backup)) Die("cannot copy " + path);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        Die("cannot open " + path);
    ReadAll(db, "SELECT * FROM tblMainData WHERE [Level] = 0 ORDER BY [Primary Code]");
    sqlite3_close(db);
    return bench::Since(t);
}

// The clock starts after the opening, because ViewAll too is timed on a library that is already
// open.
double FloorViewAll(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Die("cannot open " + path);
    QElapsedTimer t;
    t.start();
    ReadAll(db, "SELECT * FROM tblMainData ORDER BY [Primary Code]");
    const double ms = bench::Since(t);
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    // Comes before the QApplication, since Qt chooses its platform plugin when that object is
    // built.
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    settings::SetStoreFolder(dir.filePath("settings"));
    // The closing slash is needed: names are appended directly, as in DataFolder + "Backups/"
    // below.
    DataFolder = dir.path() + "/";
    QDir(dir.path()).mkpath("Backups");
    const QString config = dir.filePath("config.dvc");
    if (!QFile::copy(QStringLiteral(DV_SEED_CONFIG), config)) Die("no seed configuration at " DV_SEED_CONFIG);
    // QFile::copy carries the permissions over, so a read-only seed would give a configuration
    // that cannot be written.
    QFile(config).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (OpenConnection(ConfigConnection, config, QString()) != 0) Die(LastErrorText);

    const QString path = dir.filePath("big.dvl");
    // The floor works on a copy of its own, because FloorOpen replaces its file in every round.
    const QString floorPath = dir.filePath("floor.dvl");
    QElapsedTimer t;
    t.start();
    const int rows = MakeLibrary(path);
    if (!QFile::copy(path, floorPath)) Die("cannot copy the library");
    std::printf("library of %d entries made in %.0f ms\n", rows, double(t.elapsed()));

    // Alternate receives only the opening times as return values; the times for ViewAll are
    // gathered here on the side, one from each run of a lambda.
    std::vector<double> floorAll, all;
    const bench::Timings opens = bench::Alternate(
        bench::kMinRounds,
        [&] {
            LibraryView view;
            DescLibrary lib(view);
            lib.ID = path;
            t.restart();
            if (!lib.Open()) Die("the library did not open");
            const double open = bench::Since(t);
            // The 20 are the trade headings A to T. Both record counts are checked while no
            // measured stretch is running, so they add nothing to the times.
            if (lib.cData->RecordCount() != 20) Die("level 0 should show 20 entries");
            t.restart();
            lib.ViewAll();
            all.push_back(bench::Since(t));
            if (lib.cData->RecordCount() != rows) Die("tViewAll should show every entry");
            lib.Close();
            return open;
        },
        [&] {
            floorAll.push_back(FloorViewAll(floorPath));
            return FloorOpen(floorPath, DataFolder + "Backups/");
        });
    const bench::Timings viewAll{all, floorAll, {}, {}};
    std::printf(
        "one sorted read of every entry (floor): median %.1f ms; tViewAll: median %.1f ms, ratio %.2f "
        "(target 3)\n",
        bench::Median(floorAll), bench::Median(all), viewAll.Ratio());
    ConfigConnection->Close();
    bench::PrintRatio(opens, "opening the library", "VACUUM INTO, copy and level-0 read (floor)", 3);
    return bench::TargetExit();
}
