// Copying bill items within the bill without the windows: 5,000 selected items (5 dimension rows and 3 rate
// lines each, every one finding a free code) copied with "Copy Dims", "Copy Rates" and "Copy and Rogue" in
// one command. The floor is the same reads and inserts through plain SQLite in one transaction: the bill's
// codes once, then per item its row, its rate lines and dimension rows read and the copies inserted with the
// two updates. The two take turns for seven rounds, each on a fresh copy of the bill; the medians decide.
// Usage: bench_copy [items, default 5000] [configuration database, default the build's seed]

#include "bill/BillOpen.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"
#include "transfer/clsCopyItem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

using bench::Die;
using bench::Since;
using billbench::Fill;
using billbench::Text;

// Consecutive items begin with different letters, so that no copy is re-based under the one before.
QString CodeOf(int i) {
    // The letter cycles through 26 while the number keeps growing, so no two items share a code:
    // item 0 gives A0.010, item 1 gives B1.010 and item 26 gives A26.010. The ending 010 leaves
    // room for the copy that Floor writes beside it with the ending 015.
    return QString("%1%2.010").arg(QChar('A' + i % 26)).arg(i);
}

// Builds the source bill that every round copies. All rows go in within one transaction, and the
// foreign keys are worked out from the row counter, so the three fills must agree on ItemIDs
// running from 1 to `items`.
void MakeBill(const QString& path, int items) {
    clsDBManagement().CreateBill(path);
    jet::ConnectionPtr con = jet::Connection::Create();
    if (con->Open(path) != 0) Die(con->LastError().description);
    sqlite3* db = con->Handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    Fill(db,
         "INSERT INTO tblMainData (ItemID, UID, [Primary Code], [Level], Description, Units, Quantity, "
         "[Actual Quantity], [Net Rate], NetRateVal, Element) VALUES (?,0,?,2,?,'m2','45','45','12.50',12.5,"
         "'E1~Walls')",
         items, [](sqlite3_stmt* st, int i) {
             // ItemIDs start at 1 without gaps; Floor and the two fills below find an item by that
             // number alone.
             sqlite3_bind_int(st, 1, i + 1);
             Text(st, 2, CodeOf(i));
             Text(st, 3, QString("Item %1: blockwork in cement mortar, fair faced one side").arg(i));
         });
    Fill(db,
         "INSERT INTO tblCalculations (ItemID, TimesIn, TimesInVal, A, B, C, OrderNo) VALUES "
         "(?,?,?,2,1.5,1,?)",
         items * 5, [](sqlite3_stmt* st, int r) {
             // The sum is (1+2+3+4+5) x 3 = 45, the quantity already stored with the item. Row 7,
             // for example, belongs to item 2 (7 / 5 + 1) with k = 2, so its TimesIn and its
             // OrderNo are 3.
             const int k = r % 5; // five rows of (k+1) x 2 x 1.5 x 1 make 45
             sqlite3_bind_int(st, 1, r / 5 + 1);
             Text(st, 2, QString::number(k + 1));
             sqlite3_bind_double(st, 3, k + 1);
             sqlite3_bind_int(st, 4, k + 1);
         });
    Fill(db,
         "INSERT INTO tblRates (BillID, ResID, Cat1, Description, ReqQuantity, Units, BuyRate, SupplyQuant, "
         "Waste, Adjust, Composite, Profits, Discount) VALUES (?,?,'Labour',?,0.25,'hr',18.5,1,5,0,0,10,0)",
         items * 3, [](sqlite3_stmt* st, int r) {
             // Three consecutive rows share an item: rows 0 to 2 go to item 1, rows 3 to 5 to item
             // 2. The resources repeat after 50 rows, ResID running from 1 to 50 and the
             // description's number from 0 to 49.
             sqlite3_bind_int(st, 1, r / 3 + 1);
             sqlite3_bind_int(st, 2, r % 50 + 1);
             Text(st, 3, "Resource " + QString::number(r % 50));
         });
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    con->Close();
}

// Owns one prepared statement and finalizes it at the end of its scope. `st` is open to the caller
// for binding; both methods reset the statement after use, so it can be bound and run again
// without being prepared anew.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(st); }
    // Steps through every row, reading every column; returns a sum of what was read.
    double Drain() {
        double sink = 0;
        // A text adds its length in bytes, anything else its value as a double, and a NULL adds 0.
        // The sum has no meaning beyond making each column really be fetched.
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c)
                                                                  : sqlite3_column_double(st, c);
        sqlite3_reset(st);
        return sink;
    }
    // For statements that return no rows: anything but SQLITE_DONE ends the benchmark, so a failed
    // insert cannot pass as a fast one.
    void Done(sqlite3* db) {
        if (sqlite3_step(st) != SQLITE_DONE) Die(sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
};

// Times the least work a copy needs, on its own copy of the bill, and returns milliseconds.
// Opening the database stays outside the clock; preparing the statements and the commit fall
// inside it. Each item costs three reads, nine inserts (one item, three rates, five dimension
// rows) and two updates.
double Floor(const QString& path, int items) {
    sqlite3* db = bench::OpenAsProgram(path);
    QElapsedTimer t;
    t.start();
    double sink = 0;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sink += Statement(db, "SELECT [Primary Code] FROM tblMainData").Drain();
    Statement item(db, "SELECT * FROM tblMainData WHERE ItemID = ?");
    Statement insert(
        db, "INSERT INTO tblMainData ([Level],[Primary Code],[Secondary Code],Description,Units,"
            "Element,Location,[Group],Bill,Plot) VALUES (2,?,'','Copy','m2','E1~Walls','','','','')");
    Statement rates(db, "SELECT * FROM tblRates WHERE BillID = ?");
    Statement rate(db,
                   "INSERT INTO tblRates (BillID,ResID,Cat1,Cat2,Cat3,Description,ReqQuantity,Units,BuyRate,"
                   "SupplyQuant,Adjust,Waste,CostCode,Comments,Composite,Profits,Discount) VALUES "
                   "(?,1,'Labour','','','Resource',0.25,'hr',18.5,1,0,5,'','',0,0,0)");
    Statement setRate(db,
                      "UPDATE tblMainData SET [Net Rate] = '12.50', NetRateVal = 12.5, [Gross Rate] = '12.5' "
                      "WHERE ItemID = ?");
    Statement setQuantity(
        db, "UPDATE tblMainData SET Quantity = '45', [Actual Quantity] = '45' WHERE ItemID = ?");
    Statement dims(db, "SELECT * FROM tblCalculations WHERE ItemID = ? ORDER BY OrderNo, DimID");
    Statement dim(db,
                  "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo,Link,LinkCode,"
                  "LinkType,LinkA,LinkB,LinkC,LinkD) VALUES (?,2,1.5,1,'1',1,1,NULL,NULL,NULL,NULL,NULL,NULL,"
                  "NULL)");
    for (int i = 1; i <= items; ++i) {
        sqlite3_bind_int(item.st, 1, i);
        sink += item.Drain();
        // Swaps the last digit of the source's code, so A0.010 is copied as A0.015, which no
        // generated item uses. ItemIDs count from 1 and CodeOf from 0, hence i - 1.
        const QByteArray code = (CodeOf(i - 1).chopped(1) + "5").toUtf8();
        // SQLite takes its own copy of the text, because the binding outlives `code`, which ends
        // with this turn of the loop.
        sqlite3_bind_text(insert.st, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        insert.Done(db);
        // Must be read before the rate and dimension inserts below, as each of them may replace
        // the last row id.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        sqlite3_bind_int(rates.st, 1, i);
        sink += rates.Drain();
        for (int r = 0; r < 3; ++r) {
            sqlite3_bind_int64(rate.st, 1, id);
            rate.Done(db);
        }
        sqlite3_bind_int64(setRate.st, 1, id);
        setRate.Done(db);
        sqlite3_bind_int64(setQuantity.st, 1, id);
        setQuantity.Done(db);
        sqlite3_bind_int(dims.st, 1, i);
        sink += dims.Drain();
        for (int r = 0; r < 5; ++r) {
            sqlite3_bind_int64(dim.st, 1, id);
            dim.Done(db);
        }
    }
    // The commit is timed too, since it is where the transaction's changes are made permanent.
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    const double ms = Since(t);
    sqlite3_close(db);
    // Gives the sum a visible use, so the reads feeding it cannot be dropped as dead work.
    if (sink < 0) std::printf(" ");
    return ms;
}

// Stands in for the copy's dialogs: it agrees to every copy, leaving the targets as they were
// handed in, and turns a warning into a failed run.
class AnswerOk : public CopyItemsUi {
public:
    bool ConfirmCopy(const QString&, CopyTargets&, const QVariant&, const jet::ConnectionPtr&) override {
        return true;
    }
    void ShowWarnings(const QStringList& lines) override { Die("warnings: " + lines.join("; ")); }
};

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    // Text that is no number reads as 0 and is raised to 1, so the bill has at least one item.
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG);

    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), seed);
    const QString path = dir.filePath("big.dvp");
    MakeBill(path, items);
    // Each round copies into a fresh copy of the bill, the floor too.
    int round = 0;
    // Both sides share the counter, so no file name comes twice; QFile::copy refuses to overwrite
    // an existing file.
    auto fresh = [&](const char* side) {
        const QString file = dir.filePath(QStringLiteral("%1%2.dvp").arg(QLatin1String(side)).arg(++round));
        if (!QFile::copy(path, file)) Die("cannot copy the bill");
        return file;
    };
    AnswerOk answers;
    const bench::Timings times = bench::Alternate(
        bench::kMinRounds,
        [&] {
            HeadlessBillOpen bill(fresh("copy"));
            if (bill.Open() != 0) Die("the bill did not open");
            CopyRogueSetting = 1;
            CopyDimsFlag = 1;
            CopyRatesFlag = 1;
            clsCopyItem& copier = ItemCopier();
            copier.rs = bill.cData();
            copier.RsClone = bill.RsClone();
            copier.Ui = &answers;
            copier.Selection.clear();
            // Selected in entry order, where neighbours begin with different letters.
            std::vector<std::pair<int, qint64>> rows;
            for (copier.rs->MoveFirst(); !copier.rs->Eof(); copier.rs->MoveNext())
                rows.emplace_back(copier.rs->Value("ItemID").toInt(), copier.rs->GetBookmark());
            // Pairs sort by their first member, so ItemID decides and the bookmark is just carried
            // along.
            std::sort(rows.begin(), rows.end());
            for (const auto& row : rows)
                copier.Selection << row.second;
            // The loop above left the recordset past its last row; this puts it back on a row
            // before the copy starts.
            copier.rs->MoveFirst();

            // Opening the bill and building the selection are left out of the time; only CopyMain
            // is measured.
            QElapsedTimer t;
            t.start();
            if (copier.CopyMain() != 0) Die("the copy did not run");
            const double ms = Since(t);
            if (copier.Copies().size() != items) Die("not every item was copied");

            jet::RecordsetPtr count;
            OpenRecordset(count, bill.conData(), "SELECT COUNT(*) FROM tblCalculations", true);
            // Each item has five rows of its own and five from its copy: 50,000 for 5,000 items.
            if (count->Value(0).toInt() != items * 10) Die("the dimension rows did not all arrive");
            // The recordsets are let go before the bill closes, so none taken here is still held
            // at that point.
            count.reset();
            copier.rs.reset();
            copier.RsClone.reset();
            bill.Close();
            return ms;
        },
        [&] { return Floor(fresh("floor"), items); });
    std::printf("%d items copied with dims and rates\n", items);
    bench::PrintRatio(times, "copy of the items", "plain SQLite, one transaction (floor)", 3);
    return bench::TargetExit();
}
