// Making each kind of new document (project, description library, printer template, resource library) on a
// disk folder. The floor makes the same file with plain SQLite, written as the program writes a file it has
// just made (its commits not waiting for the disk, the file and its folder flushed once at the end): the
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
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::Die;
using bench::Since;

double Floor(const bench::Shape& shape, const QString& made, const QString& path) {
    QElapsedTimer t;
    t.start();
    bench::MakeLike(shape, made, path);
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
        bench::Shape shape;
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
                if (last.isEmpty()) shape = bench::ShapeOf(QFile::encodeName(path).toStdString());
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
        bench::PrintCpu(kind.name, times);
        if (std::string_view(kind.name) == "project") {
            projectRatio = times.Ratio();
            if (median > 100) std::printf("over the target of 100 ms\n");
        }
    }
    std::printf("%d alternating rounds\nratio %.2f\n", std::max(rounds, bench::kMinRounds), projectRatio);
    return bench::TargetExit();
}
