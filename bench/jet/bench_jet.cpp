// A big bill's item table through the database layer: 20,000 rows inserted with bound values, updated by
// statements whose texts differ only in their literals, opened as a recordset and moved end to end, with the
// finds, bookmarks and requeries the bill window does on it. Each of the first three is printed beside its
// floor, measured in the same run on the same rows: plain SQLite with one prepared statement and a
// sqlite3_step loop (into a twin table made the same way, for the writes; reading every value of every row,
// for the open). Each side takes turns with its floor for seven rounds; the ratio is the median of the
// rounds' ratios, on the clock and in processor time, the medians and fastest rounds printed beside it.
// Targets, in both: insert <= 2x, updates <= 3x, open + move <= 2x. Usage: bench_jet [rows, default 20000]
// [rounds, default 7]

#include "platform/jet/Jet.h"
#include "platform/jet/JetDialect.h"
#include "platform/jet/Transaction.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace {

// The columns of a bill item, as the program creates them.
const char* const kColumns[] = {"[ItemID] COUNTER PRIMARY KEY",
                                "[UID] LONG",
                                "[Primary Code] TEXT (50)",
                                "[Secondary Code] TEXT (50)",
                                "[UserCode] TEXT (50)",
                                "[Level] INTEGER",
                                "[Description] MEMO",
                                "[Quantity] TEXT (50)",
                                "[Actual Quantity] TEXT (50)",
                                "[Units] TEXT (50)",
                                "[Net Rate] TEXT (50)",
                                "[NetRateVal] DOUBLE",
                                "[Net Rate2] TEXT (30)",
                                "[Net Rate3] TEXT (30)",
                                "[Net Rate4] TEXT (30)",
                                "[Net Rate5] TEXT (30)",
                                "[Net Rate6] TEXT (30)",
                                "[Gross Rate] TEXT (50)",
                                "[Planned Cost] TEXT (50)",
                                "[Element] TEXT (255)",
                                "[Location] TEXT (255)",
                                "[Group] TEXT (255)",
                                "[Project] TEXT (255)",
                                "[Bill] TEXT (255)",
                                "[Section] TEXT (255)",
                                "[Page] TEXT (50)",
                                "[BillItem] TEXT (50)",
                                "[User] TEXT (50)",
                                "[Comments] MEMO",
                                "[Trade] TEXT (255)",
                                "[Plot] TEXT (255)",
                                "[Supplier] TEXT (255)",
                                "[Type] TEXT (255)",
                                "[CostPlanRef] TEXT (80)",
                                "[Marked] YESNO",
                                "[Measured Quantity] TEXT (50)"};

void Check(int rc, const jet::ConnectionPtr& con, const char* what) {
    if (rc == 0) return;
    std::fprintf(stderr, "%s failed: %d %s\n", what, rc, qPrintable(con->LastError().description));
    std::exit(1);
}

void CheckSqlite(int rc, sqlite3* db, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "%s failed: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

// The floor: one prepared statement stepped for each row, its values bound by `bind`.
template <typename Bind> bench::Lap Floor(sqlite3* db, const char* sql, int rows, Bind bind) {
    const bench::Stopwatch t;
    CheckSqlite(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* st = nullptr;
    CheckSqlite(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    for (int i = 1; i <= rows; ++i) {
        bind(st, i);
        CheckSqlite(sqlite3_step(st), db, sql);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    CheckSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    return t.Elapsed();
}

void BindText(sqlite3_stmt* st, int index, const QString& text) {
    const QByteArray b = text.toUtf8();
    sqlite3_bind_text(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

QString Code(int i) {
    return QString("A%1.%2.%3")
        .arg(i / 1000)
        .arg((i / 10) % 100, 3, 10, QChar('0'))
        .arg(i % 10 * 10, 3, 10, QChar('0'));
}

QString Description(int i) {
    return QString("Excavate trench for foundations not exceeding 1.00 m deep, item %1").arg(i);
}

// A round of one side, kept beside the others of its measure.
void Keep(std::vector<double>& wall, std::vector<double>& cpu, const bench::Lap& lap) {
    wall.push_back(lap.wall);
    cpu.push_back(lap.cpu);
}

// The medians with the fastest rounds beside them, on the clock and in processor time, and the verdict: the
// median of the rounds' ratios against `target`, both ways.
void Report(const char* what, const bench::Timings& t, double target) {
    std::printf("%-30s %8.1f ms   floor %7.1f ms   %5.2f x (fastest %5.2f x)\n", what,
                bench::Median(t.program), bench::Median(t.floor), t.Ratio(),
                bench::Fastest(t.program) / bench::Fastest(t.floor));
    std::printf("%-30s %8.1f ms   floor %7.1f ms   %5.2f x in processor time\n", "",
                bench::Median(t.programCpu), bench::Median(t.floorCpu), t.CpuRatio());
    std::printf("  target %.2g on the clock and in processor time: wall %.3g %s, processor time %.3g %s\n",
                target, t.Ratio(), bench::Verdict(t.Ratio() <= target), t.CpuRatio(),
                bench::Verdict(t.CpuRatio() <= target));
}

double Ms(QElapsedTimer& t) {
    const double ms = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    QTemporaryDir dir;
    const QString path = dir.filePath("big.dvp");
    if (jet::CreateDatabase(path) != 0) return 1;
    auto con = jet::Connection::Create();
    Check(con->Open(path), con, "open");
    for (const char* table : {"tblMainData", "tblFloor"}) {
        Check(con->Execute(QString("CREATE TABLE ") + table), con, "create");
        for (const char* c : kColumns)
            Check(con->Execute(QString("ALTER TABLE ") + table + " ADD COLUMN " + c), con, c);
    }
    sqlite3* db = con->Handle();

    // Each measure takes turns with its floor, each going first in every other round, for at least seven
    // rounds: the machine may be busy with other work.
    const int rounds = bench::RoundsArg(argc, argv, 2);
    bench::Timings inserts, updates, opens;
    double openMs = 1e300, moveMs = 1e300;
    double sum = 0;
    int count = 0, base = 0;
    const char* const select = "SELECT * from tblMainData ORDER BY [Primary Code],[ItemID]";
    jet::RecordsetPtr rs;
    QElapsedTimer t;
    bench::Stopwatch lap;
    for (int round = 0; round < rounds; ++round) {
        const bool floorFirst = round % 2 == 0;
        base = round * rows; // the autonumbers of this round's rows are base + 1 … base + rows
        Check(con->Execute("DELETE * FROM tblMainData"), con, "delete");
        Check(con->Execute("DELETE * FROM tblFloor"), con, "delete");
        auto insertFloor = [&] {
            Keep(inserts.floor, inserts.floorCpu,
                 Floor(
                     db,
                     "INSERT INTO tblFloor ([UID], [Primary Code], [Secondary Code], [Level], [Description], "
                     "[Quantity], [Actual Quantity], [Units], [Net Rate], [NetRateVal], [Element], "
                     "[Comments]) "
                     "VALUES (?, ?, ?, 4, ?, '12.5', '12.5', 'm2', '45.20', 45.2, 'E1~Substructure', NULL)",
                     rows, [](sqlite3_stmt* st, int i) {
                         sqlite3_bind_int(st, 1, i);
                         BindText(st, 2, Code(i));
                         BindText(st, 3, QString("E%1").arg(i));
                         BindText(st, 4, Description(i));
                     }));
        };
        if (floorFirst) insertFloor();
        lap.Restart();
        {
            jet::Transaction tx(con);
            for (int i = 1; i <= rows; ++i)
                Check(con->Execute(
                          "INSERT INTO tblMainData ([UID], [Primary Code], [Secondary Code], [Level], "
                          "[Description], [Quantity], [Actual Quantity], [Units], [Net Rate], "
                          "[NetRateVal], [Element], [Comments]) VALUES (?, ?, ?, 4, ?, '12.5', '12.5', "
                          "'m2', '45.20', 45.2, 'E1~Substructure', NULL)",
                          {i, Code(i), QString("E%1").arg(i), Description(i)}),
                      con, "insert");
            Check(tx.Commit(), con, "commit");
        }
        Keep(inserts.program, inserts.programCpu, lap.Elapsed());
        if (!floorFirst) insertFloor();

        // The texts the program writes: the quantity and the item's key written into the statement.
        auto updateFloor = [&] {
            Keep(updates.floor, updates.floorCpu,
                 Floor(db,
                       "UPDATE tblFloor SET [Quantity] = ?, [Actual Quantity] "
                       "= ?, [NetRateVal] = ? WHERE ItemID = ?",
                       rows, [base](sqlite3_stmt* st, int i) {
                           BindText(st, 1, QString::number(i % 97 + 1));
                           BindText(st, 2, QString::number(i % 97 + 1));
                           sqlite3_bind_double(st, 3, i % 13 + 0.25);
                           sqlite3_bind_int(st, 4, base + i);
                       }));
        };
        if (floorFirst) updateFloor();
        lap.Restart();
        {
            jet::Transaction tx(con);
            for (int i = 1; i <= rows; ++i)
                Check(con->Execute(
                          QString("UPDATE tblMainData SET [Quantity] = '%1', [Actual Quantity] = '%1', "
                                  "[NetRateVal] = %2 WHERE ItemID = %3")
                              .arg(i % 97 + 1)
                              .arg(i % 13 + 0.25)
                              .arg(base + i)),
                      con, "update");
            Check(tx.Commit(), con, "commit");
        }
        Keep(updates.program, updates.programCpu, lap.Elapsed());
        if (!floorFirst) updateFloor();

        // The floor of an open: every value of every row read once, in the same order.
        auto openFloor = [&] {
            const bench::Stopwatch floorLap;
            sqlite3_stmt* st = nullptr;
            CheckSqlite(sqlite3_prepare_v2(db, select, -1, &st, nullptr), db, select);
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        sum += double(sqlite3_column_int64(st, c));
                        break;
                    case SQLITE_FLOAT:
                        sum += sqlite3_column_double(st, c);
                        break;
                    case SQLITE_TEXT:
                        count += sqlite3_column_bytes(st, c) > 0 ? 0 : 1;
                        count += sqlite3_column_text(st, c) ? 0 : 1;
                        break;
                    default:
                        break;
                    }
                }
            }
            sqlite3_finalize(st);
            Keep(opens.floor, opens.floorCpu, floorLap.Elapsed());
        };
        if (floorFirst) openFloor();

        rs.reset();
        rs = jet::Recordset::Create();
        lap.Restart();
        t.restart();
        Check(rs->Open(select, con), con, "recordset");
        const double open = Ms(t);
        sum = 0;
        count = 0;
        // Fields by position, as the floor reads its columns; found by name once.
        const int rate = rs->FieldIndex("NetRateVal"), text = rs->FieldIndex("Description"),
                  code = rs->FieldIndex("Primary Code");
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            sum += rs->Value(rate).toDouble();
            count += rs->Value(text).toString().size() > 0;
            count += !rs->Value(code).isNull();
        }
        const double move = Ms(t);
        Keep(opens.program, opens.programCpu, lap.Elapsed());
        if (!floorFirst) openFloor();
        if (open + move < openMs + moveMs) {
            openMs = open;
            moveMs = move;
        }
    }

    auto clone = rs->Clone();
    clone->MoveFirst();
    const bool found = clone->Find(QString("[ItemID] = %1").arg(base + rows));
    const double findMs = Ms(t);

    std::vector<jet::Recordset::Bookmark> marks;
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext())
        marks.push_back(clone->GetBookmark());
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        clone->SetBookmark(*it);
        sum += clone->Value(0).toDouble();
    }
    const double bookmarkMs = Ms(t);

    Check(rs->Requery(), con, "requery");
    const double requeryMs = Ms(t);

    std::printf("rows %d (%zu columns)\n", rows, std::size(kColumns));
    Report("insert, bound values", inserts, 2);
    Report("updates differing in literals", updates, 3);
    Report("open + move end to end", opens, 2);
    std::printf("  (fastest round: open recordset %.1f ms, move end to end reading 3 fields %.1f ms)\n",
                openMs, moveMs);
    // Reading a statement of about 200 characters: its shape (every statement run), and its whole
    // translation (a statement not run before).
    const QString statement = "SELECT [ItemID], [Primary Code], [Description], [Quantity] * [NetRateVal] AS "
                              "Amount FROM tblMainData "
                              "WHERE [Level] = 4 AND [Element] = 'E1~Substructure' AND ItemID > 1500 ORDER "
                              "BY [Primary Code], ItemID";
    const QString update =
        "UPDATE tblMainData SET [Quantity] = '12,5', [Actual Quantity] = '12.5', [NetRateVal] = "
        "45.25, [Comments] = 'checked' WHERE ItemID = 1500 AND [Level] = 4 AND [Units] = 'm2'";
    constexpr int kReads = 20000;
    t.restart();
    for (int i = 0; i < kReads; ++i) {
        jet::dialect::Shape shape;
        count += jet::dialect::ShapeOf(update, &shape) ? 0 : 1;
    }
    const double shapeUs = Ms(t) * 1000 / kReads;
    for (int i = 0; i < kReads; ++i)
        count += jet::dialect::Translate(statement).ok ? 0 : 1;
    const double translateUs = Ms(t) * 1000 / kReads;
    std::printf(
        "shape of a %lld-character UPDATE %6.2f us; translation of a %lld-character SELECT %6.2f us\n",
        static_cast<long long>(update.size()), shapeUs, static_cast<long long>(statement.size()),
        translateUs);
    std::printf("find last item from first   %8.1f ms (%s)\n", findMs, found ? "found" : "NOT FOUND");
    std::printf("2 x %d bookmark moves     %8.1f ms\n", rows, bookmarkMs);
    std::printf("requery                     %8.1f ms\n", requeryMs);
    std::printf(
        "%zu alternating rounds; the largest ratio of the three measures, on the clock and in processor "
        "time:\n",
        inserts.program.size());
    std::printf("ratio %.3g (processor time %.3g)\n",
                std::max({inserts.Ratio(), updates.Ratio(), opens.Ratio()}),
                std::max({inserts.CpuRatio(), updates.CpuRatio(), opens.CpuRatio()}));
    return (count == 2 * rows && found && sum > 0) ? bench::TargetExit() : 1;
}
