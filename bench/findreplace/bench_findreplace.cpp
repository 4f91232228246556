// Replace All of "brick" by "block" over a bill whose 3,000 items all hold it, in one transaction: the walk
// through the bill, each description changed and written, the commit and the re-read of the bill. Floor: the
// same descriptions read, changed and written back by plain prepared statements in one transaction. Prints
// the time, the floor and the ratio; the target is at most 3 times the floor.
// Usage: bench_findreplace [items, default 3000] [configuration database, default the build's seed]
//                          [rounds, default 7]

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/ui/Ui.h"
#include "support/BenchSupport.h"
#include "support/BillGenerator.h"
#include "tools/FindReplace.h"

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

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
}

// Every description that holds `from` read, changed and written back, by prepared statements.
double Floor(sqlite3* db, const QString& from, const QString& to) {
    QElapsedTimer t;
    t.start();
    Exec(db, "BEGIN");
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    bench::Prepare(db, "SELECT ItemID, Description FROM tblMainData WHERE instr(Description, ?) > 0", &read);
    bench::Prepare(db, "UPDATE tblMainData SET Description = ? WHERE ItemID = ?", &write);
    const QByteArray find = from.toUtf8();
    sqlite3_bind_text(read, 1, find.constData(), int(find.size()), SQLITE_STATIC);
    while (sqlite3_step(read) == SQLITE_ROW) {
        const QString changed = QString::fromStdString(bench::ColumnText(read, 1)).replace(from, to);
        billbench::Text(write, 1, changed);
        sqlite3_bind_int64(write, 2, sqlite3_column_int64(read, 0));
        bench::Step(db, write);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    Exec(db, "COMMIT");
    return Since(t);
}

// The descriptions as they were before the round, and the bill read again from them.
void Restore(sqlite3* db, HeadlessBillOpen& bill) {
    Exec(db, "UPDATE tblMainData SET Description = replace(Description, 'block', 'brick')");
    bill.ResortBill(0, 0);
    bill.cData()->MoveFirst();
}

} // namespace

int main(int argc, char* argv[]) {
    bench::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ui::SetUnattended(true);
    const int items = argc > 1 ? std::max(10, std::atoi(argv[1])) : 3000;
    const int rounds = bench::RoundsArg(argc, argv, 3);
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SEED_CONFIG);

    QTemporaryDir dir;
    billbench::PrepareDataFolder(dir.path(), seed);
    const QString path = dir.filePath("replace.dvp");
    billbench::MakeBill(path, items);
    {
        jet::ConnectionPtr con = jet::Connection::Create();
        if (con->Open(path) != 0) Die(con->LastError().description);
        Exec(con->Handle(),
             "UPDATE tblMainData SET Description = 'Facing brick wall in cement mortar, item ' || "
             "ItemID || '; brick ties'");
        con->Close();
    }

    HeadlessBillOpen bill(path);
    if (bill.Open() != 0) Die("the bill did not open");
    sqlite3* db = bill.conData()->Handle();
    const FindSession::Inputs in{QString::fromLatin1(kMatchAny), QStringLiteral("Description"),
                                 QStringLiteral("brick")};
    bill.cData()->MoveFirst();
    const bench::Timings times = bench::Alternate(
        rounds,
        [&] {
            ui::ScriptedAnswers answers;
            answers.Expect(QStringLiteral("Item not found - start from beginning?"), ui::vbNo);
            FindSession session;
            QElapsedTimer t;
            t.start();
            session.ReplaceAllClick(in, QStringLiteral("block"));
            const double ms = Since(t);
            if (session.ChangedIds.size() != bill.cData()->RecordCount() || !session.WriteFailure.isEmpty())
                Die("Replace All did not change every item: " + session.WriteFailure);
            Restore(db, bill);
            return ms;
        },
        [&] {
            const double ms = Floor(db, QStringLiteral("brick"), QStringLiteral("block"));
            Restore(db, bill);
            return ms;
        });
    std::printf("Replace All over %d items\n", bill.cData()->RecordCount());
    bench::PrintRatio(times, "Replace All", "plain SQLite updates (floor)", 3);
    bill.Close();
    ConfigConnection->Close();
    return bench::TargetExit(times.Ratio() <= 3);
}
