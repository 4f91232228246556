// The resource library's roll-up: one resource's supply cost edited in the library editor, which re-costs
// every composite built from it at any depth. Libraries of 500 and 2,000 composites (ten resources a
// composite) in four levels: half the composites hold ten resources each, the resource edited among them;
// the other levels hold three composites of the level below and two resources. So the edit re-costs every
// composite. The floor, measured in the same run on a copy of the file: the new cost written with plain
// SQLite, the build-up lines and the resources read once into memory, the composites above the resource found
// and walked there, and every new cost written in one transaction. The program does more: it reads again
// the editor's list of every resource (all its columns, as the list shows them), which the floor holds no
// list for, and prices from it the resources under the composites it re-costs. The two take turns for seven
// rounds; the medians decide; the new costs must agree to the penny. The library's opening in the editor is
// timed too, as the edit is judged against it (at most 4 times). The last line is the largest library's
// ratio; the target is 3 times the floor.
// Usage: bench_rollup [composites ...] (default 500 2000)

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "resources/ResLibrary.h"
#include "resources/ResourceTables.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

using bench::Die;
using bench::Exec;

constexpr int kEdited = 1; // the resource whose cost each round changes
constexpr int kFirstComposite = 1;

struct Level {
    int first, count;
};

// Half the composites at the bottom, then 1/4, 3/20 and 1/10 above, numbered bottom level first.
std::vector<Level> Levels(int composites) {
    const int counts[] = {composites / 2, composites / 4, composites * 3 / 20,
                          composites - composites / 2 - composites / 4 - composites * 3 / 20};
    std::vector<Level> levels;
    int first = kFirstComposite;
    for (int count : counts) {
        levels.push_back({first, count});
        first += count;
    }
    return levels;
}

void MakeLibrary(const QString& path, int composites) {
    if (CreateJetDatabase(path) != 0) Die("cannot create " + path);
    jet::ConnectionPtr con;
    if (OpenConnection(con, path, QString()) != 0) Die(LastErrorText);
    if (CreateResourceTables(con) != 0) Die(LastErrorText);
    const int resources = composites * 10;
    if (con->BeginTrans() != 0) Die(con->LastError().description);
    for (int r = 1; r <= resources; ++r)
        Exec(
            con,
            "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyQuant, SupplyCost, "
            "Waste, Adjust, Discount, Profits, CostCode) VALUES (?, 'Materials', 'General', ?, ?, 'nr', ?, "
            "?, "
            "?, ?, ?, ?, 'C1')",
            {r, QString("Group %1").arg(r % 50), QString("Resource %1").arg(r), 1 + r % 5, 10 + r % 97,
             r % 11, r % 3, r % 7, r % 30});
    const std::vector<Level> levels = Levels(composites);
    for (const Level& l : levels)
        for (int c = l.first; c < l.first + l.count; ++c)
            Exec(con,
                 "INSERT INTO tblComposites (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost) VALUES "
                 "(?, 'Works', 'General', ?, ?, 'nr', 0)",
                 {c, QString("Group %1").arg(c % 50), QString("Composite %1").arg(c)});
    const auto line = [&](int did, int sid, double squant, bool composite) {
        Exec(con, "INSERT INTO tblCompBuild (SID, DID, Squant, Composite) VALUES (?, ?, ?, ?)",
             {sid, did, squant, composite});
    };
    for (int c = 0; c < levels[0].count; ++c) {
        line(levels[0].first + c, kEdited, 0.25, false);
        for (int k = 1; k < 10; ++k)
            line(levels[0].first + c, 2 + (c * 37 + k * 1013) % (resources - 1), 0.5 + k, false);
    }
    for (size_t l = 1; l < levels.size(); ++l) {
        const Level& below = levels[l - 1];
        for (int c = 0; c < levels[l].count; ++c) {
            // Every composite below is held by one above, so that the edit reaches every level.
            for (int k = 0; k < 3; ++k)
                line(levels[l].first + c, below.first + (c * 3 + k) % below.count, 1 + k, true);
            for (int k = 0; k < 2; ++k)
                line(levels[l].first + c, 2 + (c * 53 + k * 4099) % (resources - 1), 2, false);
        }
    }
    if (con->CommitTrans() != 0) Die(con->LastError().description);
    con->Close();
}

// ---- The program: the editor's edit of the resource's supply cost ----

[[gnu::noinline]] double EditRun(ResLibrary& lib, double cost) {
    QElapsedTimer t;
    t.start();
    jet::RecordsetPtr& row = lib.rsResDetails;
    if (OpenRecordset(row, lib.ResLibraryConnection, "SELECT * FROM tblResources WHERE ResID = 1", false) !=
        0)
        Die(LastErrorText);
    row->SetValue(QStringLiteral("SupplyCost"), cost);
    QString refusal;
    if (!lib.ResourceEdited(&refusal)) Die(refusal);
    return bench::Since(t);
}

double OpenRun(const QString& path) {
    QElapsedTimer t;
    t.start();
    ResLibrary lib;
    lib.strLibName = path;
    lib.SetupResLibrary();
    if (!lib.ResLibraryConnection || !lib.ResLibraryConnection->IsOpen()) Die("the library did not open");
    const double ms = bench::Since(t);
    lib.Close();
    return ms;
}

// ---- The floor ----

struct Price {
    double unit, waste, adjust, discount;
};

struct FloorLine {
    int sid;
    double squant;
    bool composite;
};

struct Floor {
    std::unordered_map<int, Price> resources;
    std::unordered_map<int, std::vector<FloorLine>> build;

    double Cost(int id, double quantity) const {
        double net = 0;
        for (const FloorLine& l : build.at(id)) {
            if (l.composite) {
                net += Cost(l.sid, quantity * l.squant);
                continue;
            }
            const Price& p = resources.at(l.sid);
            net += quantity * l.squant * (1 + p.waste / 100) * (1 + p.adjust / 100) * p.unit *
                   (1 - p.discount / 100);
        }
        return net;
    }
};

[[gnu::noinline]] double FloorRun(sqlite3* db, double cost, std::unordered_map<int, double>* costs) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    bench::Prepare(db, "UPDATE tblResources SET SupplyCost = ? WHERE ResID = ?", &st);
    sqlite3_bind_double(st, 1, cost);
    sqlite3_bind_int(st, 2, kEdited);
    bench::Step(db, st);
    sqlite3_finalize(st);

    Floor f;
    bench::Prepare(db, "SELECT ResID, SupplyCost, SupplyQuant, Waste, Adjust, Discount FROM tblResources",
                   &st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const double supply = sqlite3_column_double(st, 2);
        f.resources.emplace(sqlite3_column_int(st, 0),
                            Price{sqlite3_column_double(st, 1) / (supply < 0.0001 ? 1 : supply),
                                  sqlite3_column_double(st, 3), sqlite3_column_double(st, 4),
                                  sqlite3_column_double(st, 5)});
    }
    sqlite3_finalize(st);
    std::unordered_map<int, std::set<int>> resourceUsers, compositeUsers;
    bench::Prepare(db, "SELECT DID, SID, Squant, Composite FROM tblCompBuild", &st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const FloorLine l{sqlite3_column_int(st, 1), sqlite3_column_double(st, 2),
                          sqlite3_column_int(st, 3) != 0};
        const int did = sqlite3_column_int(st, 0);
        f.build[did].push_back(l);
        (l.composite ? compositeUsers : resourceUsers)[l.sid].insert(did);
    }
    sqlite3_finalize(st);

    std::vector<int> users(resourceUsers[kEdited].begin(), resourceUsers[kEdited].end());
    std::set<int> seen(users.begin(), users.end());
    for (size_t i = 0; i < users.size(); ++i)
        for (int did : compositeUsers[users[i]])
            if (seen.insert(did).second) users.push_back(did);

    costs->clear();
    bench::RawExec(db, "BEGIN");
    bench::Prepare(db, "UPDATE tblComposites SET SupplyCost = ? WHERE ResID = ?", &st);
    for (int did : users) {
        const double c = f.Cost(did, 1);
        (*costs)[did] = c;
        sqlite3_bind_double(st, 1, c);
        sqlite3_bind_int(st, 2, did);
        bench::Step(db, st);
    }
    sqlite3_finalize(st);
    bench::RawExec(db, "COMMIT");
    return bench::Since(t);
}

std::unordered_map<int, double> StoredCosts(const jet::ConnectionPtr& con) {
    std::unordered_map<int, double> costs;
    jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open("SELECT ResID, SupplyCost FROM tblComposites", con, true) != 0)
        Die(rs->LastError().description);
    for (; !rs->Eof(); rs->MoveNext())
        costs[rs->Value(0).toInt()] = rs->Value(1).toDouble();
    return costs;
}

// One library's comparison; its ratio.
bench::Timings Compare(const QString& folder, int composites) {
    const QString path = folder + QString("/lib%1.dvr").arg(composites);
    const QString floorPath = folder + QString("/floor%1.dvr").arg(composites);
    QElapsedTimer t;
    t.start();
    MakeLibrary(path, composites);
    if (!QFile::copy(path, floorPath)) Die("cannot copy the library");
    std::printf("\nlibrary of %d resources and %d composites made in %.0f ms\n", composites * 10, composites,
                double(t.elapsed()));

    std::vector<double> openings;
    for (int i = 0; i < 3; ++i)
        openings.push_back(OpenRun(path));
    ResLibrary lib;
    lib.strLibName = path;
    lib.SetupResLibrary();
    sqlite3* db = bench::OpenAsProgram(floorPath);

    int round = 0, floorRound = 0;
    std::unordered_map<int, double> floorCosts;
    const bench::Timings times = bench::Alternate(
        bench::kMinRounds, [&] { return EditRun(lib, 10 + ++round * 0.37); },
        [&] { return FloorRun(db, 10 + ++floorRound * 0.37, &floorCosts); });
    // Both sides' last round set the same cost: every composite the floor re-costed is stored so.
    const std::unordered_map<int, double> ours = StoredCosts(lib.ResLibraryConnection);
    if (floorCosts.size() != size_t(composites))
        Die(QString("the floor re-costed %1 composites of %2").arg(floorCosts.size()).arg(composites));
    for (const auto& [id, cost] : floorCosts)
        if (std::llround(ours.at(id) * 100) != std::llround(cost * 100))
            Die(QString("composite %1 costs %2, the floor says %3").arg(id).arg(ours.at(id)).arg(cost));
    lib.Close();
    sqlite3_close(db);

    const double opening = bench::Median(openings);
    std::printf("the library's opening in the editor: median of 3 %.2f ms\n", opening);
    const double overOpening = bench::Median(times.program) / opening;
    std::printf("the edit over the opening: %.2f (at most 4): %s\n", overOpening,
                bench::Verdict(overOpening <= 4));
    const QString label = QString("edit under %1 composites").arg(composites);
    bench::PrintRatio(times, qPrintable(label), "plain walk in memory, one transaction (floor)", 3);
    return times;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(20, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {500, 2000};
    QTemporaryDir dir;
    std::vector<double> medians;
    bench::Timings last;
    for (int composites : sizes) {
        last = Compare(dir.path(), composites);
        medians.push_back(bench::Median(last.program));
    }
    // Each library's comparison ended with its ratio; after the growth line, the largest one's again.
    if (sizes.size() > 1) {
        std::printf("\ngrowth: %d to %d composites, %.2f times the composites, %.2f times the time\n",
                    sizes.front(), sizes.back(), double(sizes.back()) / sizes.front(),
                    medians.back() / medians.front());
        std::printf("ratio %.3g\n", last.Ratio());
    }
    return bench::TargetExit();
}
