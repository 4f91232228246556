// The dimension sheet as it follows the bill. (1) A 10,000-item bill with 5 dimension rows an item: 200 bill
// row changes, each writing the item left back (quantity, description, bill total, re-sort), loading the next
// item's rows and committing one cell there. Floor: the same reads and writes in plain SQLite (the item's
// rows twice, its sum three times, the row and item updates, the bill read in sort order and its net total).
// (2) An item of 1,000 rows: 200 committed cells. Floor: one update, one sum and one read of its rows each.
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

// The bill's row change as the bill window makes it: the item left written back, the next one loaded and
// written back, then one cell committed on it.
double SheetRowChanges(HeadlessBillOpen& bill, DimensionSheet& sheet) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kChanges; ++i) {
        sheet.UpdateBillQuant();
        bill.cData()->MoveNext();
        sheet.LoadData();
        sheet.UpdateBillQuant();
        sheet.blnProcessing = false;
        sheet.cCalcs->MoveFirst();
        sheet.cCalcs->SetValue(QStringLiteral("A"), 2.0 + i % 3);
        sheet.UpdateColumn(kDimA);
    }
    sheet.UpdateBillQuant();
    return Since(t);
}

double FloorRowChanges(sqlite3* db, int items) {
    Plain rows(db, "SELECT * FROM tblCalculations WHERE ItemID = ? ORDER BY OrderNo");
    Plain sum(db, "SELECT Sum(TimesInVal*A*B*C) FROM tblCalculations WHERE ItemID = ?");
    Plain setA(db, "UPDATE tblCalculations SET A = ? WHERE DimID = ?");
    Plain item(
        db, "UPDATE tblMainData SET Description = ?, Quantity = ?, [Actual Quantity] = ? WHERE ItemID = ?");
    Plain billRead(db, "SELECT * FROM tblMainData ORDER BY [Primary Code]");
    Plain netTotal(db, "SELECT Sum([Actual Quantity]*NetRateVal) FROM tblMainData");
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kChanges; ++i) {
        const int id = 1 + (i * 37) % items;
        rows.Int(1, id).Run();
        sum.Int(1, id).Run();
        setA.Double(1, 2.0 + i % 3).Int(2, (id - 1) * 5 + 1).Run();
        rows.Int(1, id).Run();
        sum.Int(1, id).Run();
        sum.Int(1, id).Run();
        item.Text(1, "Item").Text(2, "45").Text(3, "45").Int(4, id).Run();
        netTotal.Run();
        billRead.Run();
    }
    return Since(t);
}

double SheetCommits(DimensionSheet& sheet) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kChanges; ++i) {
        sheet.cCalcs->MoveFirst();
        sheet.cCalcs->Move((i * 7) % kLongRows);
        sheet.cCalcs->SetValue(QStringLiteral("A"), 2.0 + i % 3);
        sheet.UpdateColumn(kDimA);
    }
    return Since(t);
}

double FloorCommits(sqlite3* db, int itemId, long long firstDim) {
    Plain rows(db, "SELECT * FROM tblCalculations WHERE ItemID = ? ORDER BY OrderNo");
    Plain sum(db, "SELECT Sum(TimesInVal*A*B*C) FROM tblCalculations WHERE ItemID = ?");
    Plain setA(db, "UPDATE tblCalculations SET A = ? WHERE DimID = ?");
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kChanges; ++i) {
        setA.Double(1, 2.0 + i % 3).Int(2, firstDim + (i * 7) % kLongRows).Run();
        sum.Int(1, itemId).Run();
        rows.Int(1, itemId).Run();
    }
    return Since(t);
}

void Print(const char* what, const bench::Timings& t) {
    std::printf("%s: median %.1f ms (%.3f ms each, fastest %.1f ms), floor median %.1f ms (fastest %.1f ms), "
                "ratio %.2f (target at most 3)\n",
                what, bench::Median(t.program), bench::Median(t.program) / kChanges,
                bench::Fastest(t.program), bench::Median(t.floor), bench::Fastest(t.floor), t.Ratio());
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

    int round = 0;
    const bench::Timings changes = bench::Alternate(
        bench::kMinRounds,
        [&] {
            bill.cData()->MoveFirst();
            bill.cData()->Move(round++ % 3 * 3);
            sheet.LoadData();
            return SheetRowChanges(bill, sheet);
        },
        [&] { return FloorRowChanges(bill.conData()->Handle(), items); });

    bill.cData()->MoveLast();
    sheet.LoadData();
    if (sheet.cCalcs->RecordCount() != kLongRows) Die("the long item has the wrong number of rows");
    sheet.cCalcs->MoveFirst();
    const long long firstDim = sheet.cCalcs->Value(QStringLiteral("DimID")).toLongLong();
    const bench::Timings commits = bench::Alternate(
        bench::kMinRounds, [&] { return SheetCommits(sheet); },
        [&] { return FloorCommits(bill.conData()->Handle(), items + 1, firstDim); });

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
    return changes.Ratio() <= 3 && commits.Ratio() <= 3 ? 0 : 1;
}
