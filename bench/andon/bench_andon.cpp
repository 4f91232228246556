// And On of a 5,000-row source item, linked, into an empty target: the source read, each row's Times In
// evaluated, the copies inserted and the source rows marked, in one transaction. Floor: the same rows read,
// inserted and updated by plain prepared statements in one transaction (no evaluation). Prints the time, the
// floor and the ratio, on the clock and in processor time; the target is at most 3 times the floor in both.
// Usage: bench_andon [source rows, default 5000] [configuration database, default the build's seed]
//                    [rounds, default 7]

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "measure/AndOn.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using billbench::Die;

// Accepts several statements in one string, as sqlite3_exec runs them in turn and stops at the
// first error. The seeding in main relies on this for its BEGIN to COMMIT batch.
void Exec(sqlite3* db, const QString& sql) {
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Die(sqlite3_errmsg(db));
}

// The caller owns the returned statement and must finalize it. The -1 has SQLite read the text up
// to its terminating null.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    return st;
}

// For statements that yield no rows: a returned row counts as a failure too. The reset readies the
// statement for the next row but keeps its bindings, so changing values must be bound again.
void Step(sqlite3* db, sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) Die(sqlite3_errmsg(db));
    sqlite3_reset(st);
}

// The rows of the source read, copied into the target and the source rows marked, all prepared and bound.
bench::Lap Floor(sqlite3* db, int sourceId, int targetId) {
    const bench::Stopwatch t;
    // Without one transaction around the loop, every insert and update would commit on its own,
    // and the commits would swamp the floor.
    Exec(db, QStringLiteral("BEGIN"));
    sqlite3_stmt* read = Prepare(db, "SELECT DimID, OrderNo, TimesIn, A, B, C, Notes1 FROM tblCalculations "
                                     "WHERE ItemID = ? ORDER BY OrderNo");
    sqlite3_stmt* insert = Prepare(
        db, "INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,OrderNo,Link,LinkType,LinkCode,"
            "Notes1) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* mark =
        Prepare(db, "UPDATE tblCalculations SET LinkType = ?, LinkCode = 'Source Value' WHERE DimID = ?");
    sqlite3_bind_int(read, 1, sourceId);
    // The loop writes to the table it reads. The inserted rows carry targetId and the update
    // changes neither ItemID nor OrderNo, so the read doesn't meet its own copies; this needs
    // targetId to differ from sourceId.
    while (sqlite3_step(read) == SQLITE_ROW) {
        const sqlite3_int64 dimId = sqlite3_column_int64(read, 0);
        sqlite3_bind_int(insert, 1, targetId);
        // Columns count from 0 and parameters from 1: A, B and C are read columns 3 to 5 and go to
        // parameters 2 to 4.
        sqlite3_bind_double(insert, 2, sqlite3_column_double(read, 3));
        sqlite3_bind_double(insert, 3, sqlite3_column_double(read, 4));
        sqlite3_bind_double(insert, 4, sqlite3_column_double(read, 5));
        // The text pointer belongs to the read statement and lasts only until its next step, so
        // SQLITE_TRANSIENT makes SQLite take a copy. The literals below outlive the statement and
        // can be SQLITE_STATIC.
        sqlite3_bind_text(insert, 5, reinterpret_cast<const char*>(sqlite3_column_text(read, 2)), -1,
                          SQLITE_TRANSIENT);
        // A constant stands in for the evaluated Times In, whatever the row's text says.
        sqlite3_bind_double(insert, 6, 1);
        sqlite3_bind_double(insert, 7, sqlite3_column_double(read, 1));
        // Link holds the DimID of the source row, the same key by which the update below finds
        // that row.
        sqlite3_bind_int64(insert, 8, dimId);
        sqlite3_bind_text(insert, 9, "ABCD", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 10, "S1", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 11, reinterpret_cast<const char*>(sqlite3_column_text(read, 6)), -1,
                          SQLITE_TRANSIENT);
        Step(db, insert);
        sqlite3_bind_text(mark, 1, "SSSS", -1, SQLITE_STATIC);
        sqlite3_bind_int64(mark, 2, dimId);
        Step(db, mark);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(insert);
    sqlite3_finalize(mark);
    Exec(db, QStringLiteral("COMMIT"));
    // Taken after the COMMIT, so the time includes preparing the statements and writing the
    // transaction out.
    return t.Elapsed();
}

} // namespace

int main(int argc, char* argv[]) {
    // Comes before QApplication, which chooses its platform plugin while it is constructed.
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    // atoi gives 0 for text that is no number, so such an argument runs with 10 rows, not with
    // 5000.
    const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 5000;
    const int rounds = bench::RoundsArg(argc, argv, 3);
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG);

    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), seed);
    const QString path = dir.filePath("andon.dvp");
    billbench::MakeBill(path, 10);
    int sourceId = 0, targetId = 0;
    {
        jet::ConnectionPtr con = jet::Connection::Create();
        if (con->Open(path) != 0) Die(con->LastError().description);
        sqlite3* db = con->Handle();
        // The recursive query counts i from 1 to the row count. Row 3, for example, gets TimesIn
        // '2*3', TimesInVal 6 and Notes1 'row 3', so each row has an expression of its own to
        // evaluate.
        Exec(db,
             QStringLiteral(
                 "BEGIN; INSERT INTO tblMainData (ItemID, UID, [Primary Code], [Level], Description, Units) "
                 "VALUES (1001, 0, 'S1', 5, 'Source', 'm3'); INSERT INTO tblMainData (ItemID, UID, "
                 "[Primary Code], [Level], Description, Units) VALUES (1002, 0, 'T1', 5, 'Target', 'm3'); "
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT INTO "
                 "tblCalculations (ItemID, OrderNo, TimesIn, TimesInVal, A, B, C, Notes1) SELECT 1001, i, "
                 "'2*' || i, 2 * i, 1.5, 2, 3, 'row ' || i FROM n; COMMIT;")
                 .arg(rows));
        sourceId = 1001;
        targetId = 1002;
        con->Close();
    }

    HeadlessBillOpen bill(path);
    if (bill.Open() != 0) Die("the bill did not open");
    HeadlessDimensionsWindow window;
    DimensionSheet sheet(window, &bill);
    const jet::RecordsetPtr cData = bill.cData();
    cData->MoveFirst();
    // The bill's recordset must stand on the target item before the sheet loads its data.
    if (!cData->FindValue(QStringLiteral("Primary Code"), QStringLiteral("T1"))) Die("no target");
    sheet.LoadData();
    // The floor and the clean-up use the bill's own connection, so no second connection competes
    // for the file's lock.
    sqlite3* db = bill.conData()->Handle();

    AndOnChoice choice;
    choice.link = true;
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            // Set up afresh in each round and before the stopwatch starts, so that it adds nothing
            // to the measured time.
            ui::ScriptedAnswers answers;
            answers.Expect(QStringLiteral("Delete existing calculations?"), ui::vbYes);
            const bench::Stopwatch t;
            const int added = AndOn(sheet, bill.conData())
                                  .Run({targetId, QStringLiteral("T1"), QStringLiteral("m3")},
                                       {sourceId, QStringLiteral("S1"), QStringLiteral("m3")}, choice);
            const bench::Lap took = t.Elapsed();
            // An And On that copied too few rows would look fast, so a wrong count ends in Die.
            // The lap is already taken, which keeps this check and the clean-up out of it.
            if (added != rows) Die("the And On added the wrong number of rows");
            // Removes only the copies, so the table doesn't grow from round to round; the source
            // rows keep their marks.
            Exec(db, QStringLiteral("DELETE FROM tblCalculations WHERE ItemID = %1").arg(targetId));
            sheet.cCalcs->Requery(); // the target again without rows, so no link of its own to ask about
            return took;
        },
        [&] {
            const bench::Lap took = Floor(db, sourceId, targetId);
            Exec(db, QStringLiteral("DELETE FROM tblCalculations WHERE ItemID = %1").arg(targetId));
            // The floor writes past the sheet in plain SQL; the requery leaves the sheet as the
            // other side's round does.
            sheet.cCalcs->Requery();
            return took;
        });
    std::printf("And On of %d source rows, linked\n", rows);
    bench::PrintRatio(times, "And On", "plain SQLite (floor)", 3);
    // The sheet itself lives until main returns, so its recordsets are released by hand before the
    // bill is closed.
    sheet.cCalcs.reset();
    sheet.RsTotal.reset();
    sheet.RsLineTotal.reset();
    bill.Close();
    ConfigConnection->Close();
    // The exit code follows the same limit of 3 that PrintRatio is given above; change the two
    // together.
    return bench::TargetExit(times.Within(3));
}
