// Making each kind of new document (project, description library, printer template, resource library) on a
// disk folder, where every commit waits for the disk. The floor makes the same file with plain SQLite: the
// tables, indexes and triggers the program's file holds, made in one transaction, then its rows copied in a
// second one. The two take turns for several rounds; the medians are printed, with the fastest rounds beside
// them. The target is 0.1 s for a project (its median).
// The last line gives the project's ratio to its floor.
// Usage: bench_create [folder on a disk, default the current folder] [configuration database] [rounds,
// default 7]

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace {

using bench::Die;
using bench::Since;

void RawExec(sqlite3* db, const QString& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK)
        Die(sql + ": " + QString::fromUtf8(msg));
}

QStringList Column(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    bench::Prepare(db, sql, &st);
    QStringList out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

QString Quoted(const QString& name) {
    return '"' + QString(name).replace('"', QLatin1String("\"\"")) + '"';
}

// What the floor replays: the definitions of the file the program made, and its tables.
struct Shape {
    QStringList definitions, tables;
};

Shape ShapeOf(const QString& made) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(made).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Die("cannot open " + made);
    Shape s;
    // Tables before the indexes and triggers on them; SQLite's own and automatic ones are made by SQLite.
    s.definitions =
        Column(db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite|_%' "
                   "ESCAPE '|' ORDER BY type <> 'table', rowid");
    s.tables = Column(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite|_%' "
                          "ESCAPE '|' ORDER BY rowid");
    sqlite3_close(db);
    return s;
}

double Floor(const Shape& shape, const QString& made, const QString& path) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) Die("cannot make " + path);
    RawExec(db, QStringLiteral("BEGIN"));
    for (const QString& sql : shape.definitions)
        RawExec(db, sql);
    RawExec(db, QStringLiteral("COMMIT"));
    RawExec(db, "ATTACH '" + QString(made).replace('\'', QLatin1String("''")) + "' AS src");
    RawExec(db, QStringLiteral("BEGIN"));
    for (const QString& table : shape.tables)
        RawExec(db, "INSERT INTO main." + Quoted(table) + " SELECT * FROM src." + Quoted(table));
    RawExec(db, QStringLiteral("COMMIT"));
    RawExec(db, QStringLiteral("DETACH src"));
    sqlite3_close(db);
    return Since(t);
}

struct Kind {
    const char* name;
    std::function<void(clsDBManagement&, const QString&)> make;
};

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QFileInfo seed(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG));
    if (!seed.exists()) Die("no configuration database at " + seed.filePath());

    QTemporaryDir dir(QDir(folder).filePath("bench_create-XXXXXX"));
    if (!dir.isValid()) Die("cannot make a folder in " + folder);
    settings::SetStoreFolder(dir.path());
    DataFolder = dir.path() + "/";
    QDir(dir.path()).mkpath("Config");
    ConfigFolder = DataFolder + "Config/";
    ConfigDbName = "config.dvc";
    if (!QFile::copy(seed.filePath(), ConfigFolder + ConfigDbName))
        Die("cannot copy the configuration database");
    QFile(ConfigFolder + ConfigDbName).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    VersionNumber = 116000;
    std::printf("files made in %s\n", qPrintable(dir.path()));

    const Kind kinds[] = {
        {"project", [](clsDBManagement& m, const QString& p) { m.CreateBill(p); }},
        {"description library", [](clsDBManagement& m, const QString& p) { m.CreateDescLibrary(p); }},
        {"printer template", [](clsDBManagement& m, const QString& p) { m.CreateTemplate(p); }},
        {"resource library", [](clsDBManagement& m, const QString& p) { m.CreateResLibrary(p); }},
    };
    const int rounds = bench::RoundsArg(argc, argv, 3);
    int n = 0;
    double projectRatio = 0;
    for (const Kind& kind : kinds) {
        QString last;
        Shape shape;
        const bench::Timings times = bench::Alternate(
            rounds,
            [&] {
                const QString path = dir.filePath(QString("made%1.dvp").arg(++n));
                clsDBManagement m;
                QObject::connect(&m, &clsDBManagement::ClassError, [&](int number, const QString& text) {
                    Die(QString("%1 failed: %2 (%3)").arg(kind.name, text).arg(number));
                });
                QElapsedTimer t;
                t.start();
                kind.make(m, path);
                const double ms = Since(t);
                if (last.isEmpty()) shape = ShapeOf(path);
                last = path;
                return ms;
            },
            [&] { return Floor(shape, last, dir.filePath(QString("floor%1.dvp").arg(++n))); });
        const qint64 size = QFileInfo(last).size();
        const double median = bench::Median(times.program);
        std::printf(
            "%-20s %7.1f ms (%lld KB, fastest %.1f ms), floor %6.1f ms (fastest %.1f ms): %5.2f x the "
            "floor\n",
            kind.name, median, size / 1024, bench::Fastest(times.program), bench::Median(times.floor),
            bench::Fastest(times.floor), times.Ratio());
        if (std::string_view(kind.name) == "project") {
            projectRatio = times.Ratio();
            if (median > 100) std::printf("over the target of 100 ms\n");
        }
    }
    std::printf("%d alternating rounds\nratio %.2f\n", std::max(rounds, bench::kMinRounds), projectRatio);
    return 0;
}
