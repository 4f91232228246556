// The dimension sheet as it follows the bill. (1) A 10,000-item bill with 5 dimension rows an item: 200 bill
// row changes, each writing the item left back (quantity, description, bill total, re-sort), loading the next
// item's rows and committing one cell there. Floor: the same reads and writes in plain SQLite, as the program
// makes them (FloorRowChanges).
// (2) An item of 1,000 rows: 200 committed cells. Floor: the row written and read back and the item's sum
// read, each.
// Each case takes turns with its floor for seven rounds and prints the medians and the ratio; the target is
// at most 3 times the floor.
// Usage: bench_dims_row_change [items, default 10000] [configuration database, default the build's seed]

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "measure/DimensionSheet.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using bench::Since;
using billbench::Die;

constexpr int kChanges = 200;
constexpr int kLongRows = 1000;

// A prepared statement run to its end with every column of every row read.
class Plain {
public:
    Plain(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    }
    ~Plain() { sqlite3_finalize(st_); }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    Plain& Int(int col, long long v) {
        sqlite3_bind_int64(st_, col, v);
        return *this;
    }
    Plain& Double(int col, double v) {
        sqlite3_bind_double(st_, col, v);
        return *this;
    }
    Plain& Text(int col, const char* v) {
        sqlite3_bind_text(st_, col, v, -1, SQLITE_STATIC);
        return *this;
    }
    double Run() {
        double sink = 0;
        int rc;
        while ((rc = sqlite3_step(st_)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st_); ++c)
                sink += sqlite3_column_type(st_, c) == SQLITE_TEXT ? sqlite3_column_bytes(st_, c)
                                                                   : sqlite3_column_double(st_, c);
        if (rc != SQLITE_DONE) Die(sqlite3_errmsg(db_));
        sqlite3_reset(st_);
        return sink;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// The value committed at change `i` of a side's round: one no row holds yet, so that every commit changes its
// row, in every round and on either side (a value written again costs no write).
double Committed(int serial, int i) {
    return 10.0 * (serial + 1) + i % 3;
}

// Each side's own numbers for its rounds: the program's even, the floor's odd.
int ProgramSerial(int round) {
    return 2 * round;
}
int FloorSerial(int round) {
    return 2 * round + 1;
}

// The bill's row change as the bill window makes it: the item left written back, the next one loaded and
// written back, then one cell committed on it.
double SheetRowChanges(HeadlessBillOpen& bill, DimensionSheet& sheet, int serial) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kChanges; ++i) {
        sheet.UpdateBillQuant();
        bill.cData()->MoveNext();
        sheet.LoadData();
        sheet.UpdateBillQuant();
        sheet.blnProcessing = false;
        sheet.cCalcs->MoveFirst();
        sheet.cCalcs->SetValue(QStringLiteral("A"), Committed(serial, i));
        sheet.UpdateColumn(kDimA);
    }
    sheet.UpdateBillQuant();
    return Since(t);
}

// The reads and writes of SheetRowChanges, as the program makes them. Leaving an item: its rows read to see
// whether they changed (they did: a new value was committed), its sum, the item's quantity written, its rows
// read again, the net total's figures and the bill in its order read.
// Loading the next item: its rows read twice (the sheet's, and the copy it is compared with) and its sum.
// The committed cell: the row written, read back and the sum read again.
double FloorRowChanges(sqlite3* db, int items, int serial) {
    Plain rows(db, "SELECT * FROM tblCalculations WHERE ItemID = ? ORDER BY OrderNo");
    Plain sum(db, "SELECT Sum(TimesInVal*A*B*C) FROM tblCalculations WHERE ItemID = ?");
    Plain setA(db, "UPDATE tblCalculations SET A = ? WHERE DimID = ?");
    Plain rowBack(db, "SELECT * FROM tblCalculations WHERE DimID = ?");
    Plain item(
        db, "UPDATE tblMainData SET Description = ?, Quantity = ?, [Actual Quantity] = ? WHERE ItemID = ?");
    Plain billRead(db, "SELECT * FROM tblMainData ORDER BY [Primary Code], ItemID");
    Plain netTotal(db, "SELECT [Actual Quantity], NetRateVal FROM tblMainData");
    const auto leave = [&](int id) {
        rows.Int(1, id).Run();
        sum.Int(1, id).Run();
        item.Text(1, "Item").Text(2, "45").Text(3, "45").Int(4, id).Run();
        rows.Int(1, id).Run();
        netTotal.Run();
        billRead.Run();
    };
    QElapsedTimer t;
    t.start();
    int id = 1;
    for (int i = 0; i < kChanges; ++i) {
        if (i > 0) leave(id);
        id = 1 + (i * 37) % items;
        rows.Int(1, id).Run();
        rows.Int(1, id).Run();
        sum.Int(1, id).Run();
        const int dim = (id - 1) * 5 + 1;
        setA.Double(1, Committed(serial, i)).Int(2, dim).Run();
        rowBack.Int(1, dim).Run();
        sum.Int(1, id).Run();
    }
    leave(id);
    return Since(t);
}

double SheetCommits(DimensionSheet& sheet, int serial) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kChanges; ++i) {
        sheet.cCalcs->MoveFirst();
        sheet.cCalcs->Move((i * 7) % kLongRows);
        sheet.cCalcs->SetValue(QStringLiteral("A"), Committed(serial, i));
        sheet.UpdateColumn(kDimA);
    }
    return Since(t);
}

// As the sheet commits a cell: the row written and read back, the item's sum read again.
double FloorCommits(sqlite3* db, int itemId, long long firstDim, int serial) {
    Plain sum(db, "SELECT Sum(TimesInVal*A*B*C) FROM tblCalculations WHERE ItemID = ?");
    Plain setA(db, "UPDATE tblCalculations SET A = ? WHERE DimID = ?");
    Plain rowBack(db, "SELECT * FROM tblCalculations WHERE DimID = ?");
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kChanges; ++i) {
        const long long dim = firstDim + (i * 7) % kLongRows;
        setA.Double(1, Committed(serial, i)).Int(2, dim).Run();
        rowBack.Int(1, dim).Run();
        sum.Int(1, itemId).Run();
    }
    return Since(t);
}

void Print(const char* what, const bench::Timings& t) {
    std::printf("%s: median %.1f ms (%.3f ms each, fastest %.1f ms), floor median %.1f ms (fastest %.1f ms), "
                "ratio %.2f (target at most 3)\n",
                what, bench::Median(t.program), bench::Median(t.program) / kChanges,
                bench::Fastest(t.program), bench::Median(t.floor), bench::Fastest(t.floor), t.Ratio());
    bench::PrintCpu(what, t);
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    const int items = argc > 1 ? std::max(kChanges + 2, std::atoi(argv[1])) : 10000;
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG);

    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), seed);
    const QString path = dir.filePath("big.dvp");
    billbench::MakeBill(path, items);
    {
        // One more item with a long sheet, last in code order.
        jet::ConnectionPtr con = jet::Connection::Create();
        if (con->Open(path) != 0) Die(con->LastError().description);
        sqlite3* db = con->Handle();
        const QByteArray sql =
            QStringLiteral(
                "BEGIN; INSERT INTO tblMainData (ItemID, UID, [Primary Code], [Level], Description, "
                "Units, Quantity, [Actual Quantity]) VALUES (%1, 0, 'Z9.999', 5, 'Long', 'm3', "
                "'1000', '1000'); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                "WHERE i < %2) INSERT INTO tblCalculations (ItemID, OrderNo, TimesIn, TimesInVal, "
                "A, B, C) SELECT %1, i, '1', 1, 1, 1, 1 FROM n; COMMIT;")
                .arg(items + 1)
                .arg(kLongRows)
                .toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Die(sqlite3_errmsg(db));
        con->Close();
    }

    HeadlessBillOpen bill(path);
    if (bill.Open() != 0) Die("the bill did not open");
    HeadlessDimensionsWindow window;
    DimensionSheet sheet(window, &bill);
    bill.cData()->MoveFirst();
    sheet.LoadData();
    sheet.blnProcessing = false;

    // Each side counts its own rounds, so that both commit the same values.
    int round = 0, floorRound = 0;
    const bench::Timings changes = bench::Alternate(
        bench::kMinRounds,
        [&] {
            bill.cData()->MoveFirst();
            bill.cData()->Move(round % 3 * 3);
            sheet.LoadData();
            return SheetRowChanges(bill, sheet, ProgramSerial(round++));
        },
        [&] { return FloorRowChanges(bill.conData()->Handle(), items, FloorSerial(floorRound++)); });

    bill.cData()->MoveLast();
    sheet.LoadData();
    if (sheet.cCalcs->RecordCount() != kLongRows) Die("the long item has the wrong number of rows");
    sheet.cCalcs->MoveFirst();
    const long long firstDim = sheet.cCalcs->Value(QStringLiteral("DimID")).toLongLong();
    const bench::Timings commits = bench::Alternate(
        bench::kMinRounds, [&] { return SheetCommits(sheet, ProgramSerial(round++)); },
        [&] {
            return FloorCommits(bill.conData()->Handle(), items + 1, firstDim, FloorSerial(floorRound++));
        });

    std::printf("%d items, %d bill row changes with one committed cell each\n", items, kChanges);
    Print("row changes", changes);
    std::printf("one item of %d rows, %d committed cells\n", kLongRows, kChanges);
    Print("commits", commits);
    std::printf("%d alternating rounds; the larger ratio of the two:\nratio %.3g\n", bench::kMinRounds,
                std::max(changes.Ratio(), commits.Ratio()));
    sheet.cCalcs.reset();
    sheet.RsTotal.reset();
    sheet.RsLineTotal.reset();
    bill.Close();
    ConfigConnection->Close();
    return bench::TargetExit(changes.Ratio() <= 3 && commits.Ratio() <= 3);
}
