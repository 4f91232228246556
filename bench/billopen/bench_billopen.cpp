// Opening a large project in the bill window: 20,000 items with 5 dimension rows and 3 rate lines each,
// made by the program's own creator. Times the whole open as OpenDocument runs it (the window registered,
// shown maximized in a window area as the main window shows it, the project checked and compacted,
// connected, sorted and the grid shown) beside the floor: the plain work a user's open cannot do without, as
// it would do it if it did not check the file. The floor holds the compacted copy of the file (VACUUM INTO)
// and its backup copy, and one read of every item in code order and of every dimension row, kept as the
// open keeps the rows it reads, on a connection opened as the open's (without SQLite's per-call lock,
// temporary tables in memory). Open and floor are timed in alternating rounds and compared by the medians of
// the rounds' ratios, so that a machine busy with other work weighs on both alike. The targets: 1.5 times
// the floor on the clock and 1.8 in processor time of all threads.
// What the open does beyond the floor: it checks the file before its copy is put in place (SQLite's quick
// check of every page and record, and every index matched entry by entry with its table's rows: a file the
// connection's cache holds on the open's own connection, before and after the copy; a larger one on
// connections and threads of their own while the copy is made), flushes the copy and its backup to the disk
// while the check ends and renames them into place, reads the options, units and fonts, checks the
// calculations (the dimension rows and the items again), sums the net totals and builds the window and its
// grids.
// Usage: bench_billopen [items, default 20000] [configuration database, default the build's seed]
//                      [rounds, default 7]

#include "bill/BillHost.h"
#include "bill/BillOpen.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "measure/cDims.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using bench::Median;
using bench::Since;
using billbench::Die;
using billbench::MakeBill;

struct Floor {
    bench::Lap copies, reads;
    bench::Lap Total() const {
        bench::Lap total = copies;
        return total += reads;
    }
};

// The floor: the compacted copy and the backup copy of the file, then one read of the items in code order
// and of the dimension rows, kept in `rows` as the open keeps the rows it reads.
Floor PlainWork(const QString& path, const QString& dir, bench::KeptRows& rows) {
    Floor f;
    bench::Stopwatch t;
    sqlite3* db = bench::OpenAsProgram(path);
    const QString copy = dir + "/floor_copy.dvp", backup = dir + "/floor_backup.dvp";
    QFile::remove(copy);
    QFile::remove(backup);
    const QByteArray vacuum = ("VACUUM INTO '" + copy + "'").toUtf8();
    if (sqlite3_exec(db, vacuum.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    if (!QFile::copy(copy, backup)) Die("backup copy");
    f.copies = t.Elapsed();
    t.Restart();
    rows.Clear();
    bench::ReadItemsInSortOrder(db, rows);
    bench::ReadInto(db, "SELECT * FROM tblCalculations ORDER BY ItemID, OrderNo", rows);
    f.reads = t.Elapsed();
    sqlite3_close(db);
    QFile::remove(copy);
    QFile::remove(backup);
    return f;
}

// What OpenDocument does for a project: registered, shown (loaded and opened), events delivered. Kept out of
// line, so that a profile shows the open apart from the floor.
[[gnu::noinline]] bench::Lap WindowOpen(const QString& path, int items) {
    const bench::Stopwatch t;
    frmBill2* bill = colbills->Add(path);
    coldims->Add(path);
    if (!bill->Show()) Die("the bill did not open");
    QCoreApplication::processEvents();
    const bench::Lap took = t.Elapsed();
    if (bill->cData()->RecordCount() != items) Die("the bill shows the wrong number of items");
    bill->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(); // the area drawn again without it, not in the next open's time
    return took;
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
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG);

    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), seed);

    const QString path = dir.filePath("big.dvp");
    QElapsedTimer t;
    t.start();
    MakeBill(path, items);
    std::printf("bill of %d items, %d dimension rows, %d rate lines made in %.0f ms\n", items, items * 5,
                items * 3, double(t.elapsed()));

    colbills = std::make_shared<cBills>();
    coldims = std::make_shared<cDims>();
    // The program's bills open in its main window's area, maximized.
    QMdiArea area;
    area.showMaximized();
    SetBillMdiArea(&area);
    QCoreApplication::processEvents();
    const int rounds = bench::RoundsArg(argc, argv, 3);
    std::vector<double> copies, reads, headless;
    bench::KeptRows floorRows;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            const bench::Lap took = WindowOpen(path, items);
            headless.push_back(HeadlessOpen(path));
            return took;
        },
        [&] {
            const Floor f = PlainWork(path, dir.path(), floorRows);
            copies.push_back(f.copies.wall);
            reads.push_back(f.reads.wall);
            return f.Total();
        });
    std::printf(
        "floor: compacted and backup copies %.1f ms + reads of the items and dimension rows %.1f ms\n",
        Median(copies), Median(reads));
    std::printf("open without the window: median %.1f ms, fastest %.1f ms\n", Median(headless),
                bench::Fastest(headless));
    constexpr double kWallTarget = 1.5, kCpuTarget = 1.8;
    bench::PrintRatio(times, "open in the bill window, to the grid shown", "plain copies and reads (floor)",
                      kWallTarget, kCpuTarget);
    SetBillMdiArea(nullptr);
    return bench::TargetExit(times.Within(kWallTarget, kCpuTarget));
}
