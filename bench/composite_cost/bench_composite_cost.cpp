// Composite costing on a large resource library: 20,000 resources and 2,000 composites in four levels (1,000
// of resources only; 500, 300 and 200 each holding three composites of the level below and two resources),
// every composite costed once by one calculator. The floor, measured in the same run: one plain SQLite read
// of tblResources into a hash, and per composite visited one prepared read of its build-up lines by the
// index on DID, summed in memory. The two take turns for seven rounds; the medians decide. The target is 3
// times the floor.
// Usage: bench_composite_cost [resources, default 20000]

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "rates/clsGeneral.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

using bench::Die;
using bench::Exec;
// A run of consecutive ResIDs. The four runs in kLevels adjoin, so the composite at position i of
// a totals list has ResID 100,000 + i.
struct Level {
    int first; // ResID of the level's first composite
    int count;
};
// Composites are numbered from 100,000 up, bottom level first.
const Level kLevels[] = {{100000, 1000}, {101000, 500}, {101500, 300}, {101800, 200}};

// Fills a new database with a library that depends only on the resource count, since each
// quantity, price and link is computed from loop counters. One transaction holds all the inserts,
// which spares a commit for each row.
void MakeLibrary(const jet::ConnectionPtr& con, int resources) {
    Exec(con, "CREATE TABLE tblResources ([ResID] LONG, [Cat1] TEXT(50), [Description] TEXT(255), "
              "[Units] TEXT(10), [SupplyQuant] DOUBLE, [SupplyCost] DOUBLE, [Profits] DOUBLE)");
    Exec(con, "CREATE TABLE tblCompBuild ([ID] COUNTER PRIMARY KEY, [SID] LONG, [DID] LONG, [Squant] DOUBLE, "
              "[Composite] BIT)");
    if (con->BeginTrans() != 0) Die(con->LastError().description);
    // SupplyQuant runs from 1 to 5, so it can divide the cost. Every fourth resource has a null
    // Profits. Resource 1 gets quantity 2, cost 11 and profit 1.
    for (int r = 1; r <= resources; ++r)
        Exec(con,
             "INSERT INTO tblResources (ResID, Cat1, Description, Units, SupplyQuant, SupplyCost, Profits) "
             "VALUES (?, 'Materials', ?, 'nr', ?, ?, ?)",
             {r, QString("Resource %1").arg(r), 1 + r % 5, 10 + r % 97, r % 4 == 0 ? QVariant() : r % 30});
    // DID is the composite that owns the line, SID the resource or composite it uses.
    auto line = [&](int did, int sid, double squant, bool composite) {
        Exec(con, "INSERT INTO tblCompBuild (SID, DID, Squant, Composite) VALUES (?, ?, ?, ?)",
             {sid, did, squant, composite});
    };
    // The remainder keeps each SID within 1 to `resources`, so every line finds its resource.
    // Composite 100000 uses resources 1, 1014, 2027 and so on, in quantities 0.5, 1.5, 2.5.
    for (int c = 0; c < kLevels[0].count; ++c)
        for (int k = 0; k < 10; ++k)
            line(kLevels[0].first + c, 1 + (c * 37 + k * 1013) % resources, 0.5 + k, false);
    for (int l = 1; l < 4; ++l) {
        const Level& below = kLevels[l - 1];
        for (int c = 0; c < kLevels[l].count; ++c) {
            // Three neighbouring composites of the level below, wrapping at its end: c = 200 in
            // the second level gives 100400, 100401 and 100402, in quantities 1, 2 and 3. Links
            // point only downwards, which is what lets Walk's recursion end.
            for (int k = 0; k < 3; ++k)
                line(kLevels[l].first + c, below.first + (c * 7 + k) % below.count, 1 + k, true);
            for (int k = 0; k < 2; ++k)
                line(kLevels[l].first + c, 1 + (c * 53 + k * 4099) % resources, 2, false);
        }
    }
    if (con->CommitTrans() != 0) Die(con->LastError().description);
}

// ---- The floor ----
struct Cost {
    double cost, quant, profits;
};

struct Floor {
    sqlite3* db;
    sqlite3_stmt* lines = nullptr;
    std::unordered_map<int, Cost> resources;
    double net = 0, gross = 0;

    // Adds the cost of `quantity` units of composite `id` to net and gross, going down through
    // nested composites with the quantities multiplied along the way. Nothing is remembered
    // between visits: a top-level composite takes 1 + 3 + 9 + 27 = 40 reads.
    void Walk(int id, double quantity) {
        struct L {
            int sid;
            double squant;
            bool composite;
        };
        // The lines are copied out and the statement reset before any recursion, because every
        // depth shares this one statement and binds its own id to it.
        std::vector<L> found;
        sqlite3_bind_int(lines, 1, id);
        while (sqlite3_step(lines) == SQLITE_ROW)
            found.push_back({sqlite3_column_int(lines, 0), sqlite3_column_double(lines, 1),
                             sqlite3_column_int(lines, 2) != 0});
        sqlite3_reset(lines);
        for (const L& l : found) {
            if (l.composite) {
                Walk(l.sid, quantity * l.squant);
                continue;
            }
            const auto r = resources.find(l.sid);
            if (r == resources.end()) continue;
            // For composite 100000 the first line is 1 * 0.5 * 11 / 2 = 2.75 net, and 2.7775 gross
            // with its 1 percent profit. A null Profits was read as 0 and adds nothing.
            const double lineNet = quantity * l.squant * r->second.cost / r->second.quant;
            net += lineNet;
            gross += lineNet * (1 + r->second.profits / 100);
        }
    }
};

// Times the whole floor, loading the resources included. `totals` is refilled each round in
// kLevels order, the order CalculatorRun uses, so the two lists can be compared by position.
double FloorRun(sqlite3* db, std::vector<double>* totals) {
    QElapsedTimer t;
    t.start();
    Floor f;
    f.db = db;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ResID, SupplyCost, SupplyQuant, Profits FROM tblResources", -1, &st,
                           nullptr) != SQLITE_OK)
        Die(sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW)
        f.resources.emplace(
            sqlite3_column_int(st, 0),
            Cost{sqlite3_column_double(st, 1), sqlite3_column_double(st, 2), sqlite3_column_double(st, 3)});
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT SID, Squant, Composite FROM tblCompBuild WHERE DID = ?", -1, &f.lines,
                           nullptr) != SQLITE_OK)
        Die(sqlite3_errmsg(db));
    totals->clear();
    for (const Level& l : kLevels)
        for (int c = 0; c < l.count; ++c) {
            // Walk only adds, so the sums start from zero for each composite.
            f.net = f.gross = 0;
            f.Walk(l.first + c, 1);
            totals->push_back(f.net);
        }
    sqlite3_finalize(f.lines);
    return double(t.nsecsElapsed()) / 1e6;
}

// The calculator and its recordset are made inside the timed part, as the floor's hash is. The
// connection, the resources and a quantity of 1 are set once; then each composite needs SetID,
// CompTotal and NetTotal in that order.
double CalculatorRun(const jet::ConnectionPtr& con, std::vector<double>* totals) {
    QElapsedTimer t;
    t.start();
    clsGeneral calc;
    calc.SetCon(con);
    jet::RecordsetPtr rs;
    if (OpenRecordset(rs, con, "SELECT * FROM tblResources", true) != 0) Die(LastErrorText);
    calc.SetRs(rs);
    calc.SetQuant(1);
    totals->clear();
    CalcError err;
    for (const Level& l : kLevels)
        for (int c = 0; c < l.count; ++c) {
            calc.SetID(l.first + c);
            if (calc.CompTotal(&err) != 0) Die(err.description);
            totals->push_back(calc.NetTotal());
        }
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A smaller count, or text that atoi reads as 0, becomes 5000.
    const int resources = argc > 1 ? std::max(5000, std::atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    const QString path = dir.filePath("big.dvr");
    if (CreateJetDatabase(path) != 0) Die("cannot create " + path);
    jet::ConnectionPtr con;
    if (OpenConnection(con, path, QString()) != 0) Die(LastErrorText);
    QElapsedTimer t;
    t.start();
    MakeLibrary(con, resources);
    std::printf("library of %d resources and 2000 composites made in %.0f ms\n", resources,
                double(t.elapsed()));
    // The floor reads the build-up by DID: it has an index for that (the calculator reads it whole).
    Exec(con, "CREATE INDEX ix_tblCompBuild_DID ON tblCompBuild (DID)");

    std::vector<double> floorTotals, calcTotals;
    const bench::Timings times = bench::Alternate(
        bench::kMinRounds, [&] { return CalculatorRun(con, &calcTotals); },
        [&] { return FloorRun(con->Handle(), &floorTotals); });
    // Checks the totals of the last round on each side before a ratio is printed. The tolerance is
    // relative above 1 and absolute below it: a total of 5000 may differ by 0.005.
    for (size_t i = 0; i < floorTotals.size(); ++i)
        if (std::abs(floorTotals[i] - calcTotals[i]) > 1e-6 * std::max(1.0, std::abs(floorTotals[i])))
            Die(QString("composite %1 costs %2, the floor says %3")
                    .arg(i)
                    .arg(calcTotals[i])
                    .arg(floorTotals[i]));
    con->Close();
    bench::PrintRatio(times, "clsGeneral, 2000 costings", "plain SQLite walk (floor)", 3);
    return bench::TargetExit();
}
