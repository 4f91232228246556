// Adding description-library entries to a large bill through the lower grid, without the window: the median
// of 20 adds (GetBillCode and AddRecordToProject, with the equal-item rule and both re-sorts) into the
// generated bill of bench/support (20,000 items by default). The floor is what the add cannot avoid: two
// plain SQLite reads of every column of the items in sort order, plus one plain insert of an item, run in
// turns with the adds; the median of the turns' ratios decides, on the clock and in processor time. Usage:
// bench_lower_add [items, default 20000] [configuration database, default the build's seed]

#include "bill/BillOpen.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"
#include "transfer/HeadlessLowerGrid.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

using billbench::Die;
constexpr int kAdds = 20;

// Two reads of every column of the items in sort order, kept in `rows` as the bill keeps the rows it shows,
// and one insert, on a copy of the bill.
bench::Lap Floor(const QString& path, bench::KeptRows& rows) {
    sqlite3* db = bench::OpenAsProgram(path);
    const bench::Stopwatch t;
    for (int round = 0; round < 2; ++round) {
        rows.Clear();
        bench::ReadItemsInSortOrder(db, rows);
    }
    if (sqlite3_exec(db,
                     "INSERT INTO tblMainData ([Level],[Primary Code],[Secondary Code],Description,Units) "
                     "VALUES ('5','Z1','Z1','Plain','m')",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        Die(sqlite3_errmsg(db));
    const bench::Lap took = t.Elapsed();
    sqlite3_close(db);
    return took;
}

void MakeLibrary(const QString& path) {
    if (clsDBManagement().CreateDescLibrary(path) != 0) Die("CreateDescLibrary");
    jet::ConnectionPtr con = jet::Connection::Create();
    if (con->Open(path) != 0) Die(con->LastError().description);
    for (int i = 1; i <= kAdds; ++i)
        if (con->Execute(
                "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units) VALUES (?, 0, ?, 'm')",
                {QString("L1.%1.%1").arg(i * 10, 3, 10, QChar('0')), QString("Library item %1").arg(i)}) != 0)
            Die(con->LastError().description);
    con->Close();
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
    const QString library = dir.filePath("lib.dvl");
    billbench::MakeBill(path, items);
    MakeLibrary(library);
    const QString copy = dir.filePath("floor.dvp");
    if (!QFile::copy(path, copy)) Die("cannot copy the bill");

    SaveSetting("Defaults", "LastDlib", library);
    HeadlessBillOpen bill(path);
    if (bill.Open() != 0) Die("the bill did not open");
    CurrentBillPath = path;
    // Each add takes turns with a run of the floor, each going first in every other turn.
    bench::Timings times;
    bench::KeptRows floorRows;
    {
        HeadlessLowerGrid lower(bill);
        lower.LowerGridLibrary();
        const jet::RecordsetPtr entries = bill.Data().RsLower;
        if (!entries || entries->RecordCount() != kAdds) Die("the library did not open");
        for (int i = 0; i < kAdds; ++i) {
            entries->MoveFirst();
            entries->Move(i);
            bench::Lap add, floor;
            if (i % 2 == 1) floor = Floor(copy, floorRows);
            const bench::Stopwatch t;
            lower.GetBillCode();
            lower.AddRecordToProject();
            add = t.Elapsed();
            if (i % 2 == 0) floor = Floor(copy, floorRows);
            times.program.push_back(add.wall);
            times.programCpu.push_back(add.cpu);
            times.floor.push_back(floor.wall);
            times.floorCpu.push_back(floor.cpu);
        }
    }
    jet::RecordsetPtr count;
    OpenRecordset(count, bill.conData(), "SELECT COUNT(*) FROM tblMainData", true);
    if (count->Value(0).toInt() != items + kAdds) Die("the adds did not all arrive");
    bill.Close();
    LibraryConnection.reset();

    std::printf("bill of %d items, %d adds\n", items, kAdds);
    bench::PrintRatio(times, "add from the library", "two sorted reads + insert (floor)", 3);
    return bench::TargetExit();
}
