// Browsing a large price book: 20,000 resources in 20 × 10 × 10 categories, 300 presses spread over the three
// category lists, each re-reading the lists to its right as the rate build-up's browser does. The floor,
// measured in the same run: the same statements with the same values, prepared once and stepped plainly in
// SQLite, every column of every row read. The two take turns for seven rounds; the medians decide. The target
// is 3 times the floor. Usage: bench_pricebook_browse

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "rates/PriceBookBrowser.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::Die;
using bench::Exec;
// These give 20 × 10 × 10 × 10 = 20,000 resources, ten under each full category path.
constexpr int kCat1 = 20, kCat2 = 10, kCat3 = 10, kPerCat3 = 10, kPresses = 300;

void MakeBook(const jet::ConnectionPtr& con) {
    Exec(con,
         "CREATE TABLE tblResources (ResID LONG, Cat1 TEXT(50), Cat2 TEXT(50), Cat3 TEXT(50), "
         "Description TEXT(255), Units TEXT(10), SupplyQuant DOUBLE, SupplyCost DOUBLE, CostCode TEXT(20), "
         "[Date] DATETIME)");
    Exec(con, "CREATE TABLE tblComposites (ResID COUNTER PRIMARY KEY, Cat1 TEXT(50), Cat2 TEXT(50), "
              "Cat3 TEXT(50), Description TEXT(255), Units TEXT(10), SupplyCost DOUBLE, CostCode TEXT(20))");
    // One transaction around all 20,000 inserts, so that they do not each commit on their own.
    if (con->BeginTrans() != 0) Die(con->LastError().description);
    int id = 0;
    // The id runs on through all four loops, while the Kind and Grade names repeat under every
    // parent, so a list is only picked out by all the values to its left. Cost codes step by 919
    // modulo 1000 (C0, C919, C838, ...), so the ten resources of one path are not inserted in the
    // order the last statement sorts them.
    for (int a = 0; a < kCat1; ++a)
        for (int b = 0; b < kCat2; ++b)
            for (int c = 0; c < kCat3; ++c)
                for (int k = 0; k < kPerCat3; ++k, ++id)
                    Exec(
                        con,
                        "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyQuant, "
                        "SupplyCost, CostCode) VALUES (?,?,?,?,?,'nr',1,?,?)",
                        {id + 1, QString("Group %1").arg(a), QString("Kind %1").arg(b),
                         QString("Grade %1").arg(c), QString("Resource %1").arg(id), 1 + id % 97,
                         QString("C%1").arg((id * 7919) % 1000)});
    if (con->CommitTrans() != 0) Die(con->LastError().description);
}

// The presses: list (0 to 2) and row, the same in both runs.
struct Press {
    int level, row;
};
std::vector<Press> Presses() {
    std::vector<Press> presses;
    const int sizes[3] = {kCat1, kCat2, kCat3};
    for (int i = 0; i < kPresses; ++i) {
        // The levels cycle 0, 2, 1, so each list gets 100 of the 300 presses. The remainder keeps
        // the row inside its list: press 4 falls on level 2, row (28 + 1) % 10 = 9.
        const int level = (i * 5) % 3;
        presses.push_back({level, (i * 7 + i / 3) % sizes[level]});
    }
    return presses;
}

// ---- The floor: the browser's rule on plain prepared statements ----
struct Floor {
    // Statements 0 to 2 fill the category lists, statement 3 reads the resources.
    sqlite3_stmt* st[4] = {};
    std::vector<std::string> rows[3]; // the category lists' values
    // The row whose value is bound when the lists to the right are read; `remembered` is the row a
    // new press is compared with.
    int current[3] = {0, 0, 0};
    int remembered[3] = {0, 0, 0};
    long long cells = 0;

    // Binds the current value of every list to the left, so those lists must hold rows; Cascade
    // checks the nearest one before each call.
    void Read(int level) {
        sqlite3_stmt* s = st[level];
        for (int i = 0; i < level; ++i) {
            const std::string& c = rows[i][current[i]];
            sqlite3_bind_text(s, i + 1, c.data(), int(c.size()), SQLITE_TRANSIENT);
        }
        if (level < 3) rows[level].clear();
        while (sqlite3_step(s) == SQLITE_ROW) {
            const int n = sqlite3_column_count(s);
            for (int k = 0; k < n; ++k)
                if (sqlite3_column_type(s, k) != SQLITE_NULL) ++cells;
            // A list keeps only its single column, which MakeBook fills in every row; a null here
            // could not become a string. Resource rows are fetched as text and dropped.
            if (level < 3)
                rows[level].emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            else
                for (int k = 0; k < n; ++k)
                    sqlite3_column_text(s, k);
        }
        // Without the reset the next read could not bind new values to this statement.
        sqlite3_reset(s);
        if (level < 3) current[level] = remembered[level] = 0;
    }
    // Reads the lists from `level` rightwards, each bound to the first row of those just read
    // before it. It stops at an empty list, which has no value to bind.
    void Cascade(int level) {
        for (; level < 4; ++level) {
            if (level > 0 && rows[level - 1].empty()) return;
            Read(level);
        }
    }
};

// The time, in milliseconds, takes in preparing the statements and the first fill as well as the
// presses.
double FloorRun(sqlite3* db, const std::vector<Press>& presses) {
    QElapsedTimer t;
    t.start();
    Floor f;
    const char* sql[4] = {
        "SELECT DISTINCT Cat1 FROM tblResources ORDER BY Cat1",
        "SELECT DISTINCT Cat2 FROM tblResources WHERE Cat1 = ? ORDER BY Cat2",
        "SELECT DISTINCT Cat3 FROM tblResources WHERE Cat1 = ? AND Cat2 = ? ORDER BY Cat3",
        "SELECT * FROM tblResources WHERE Cat1 = ? AND Cat2 = ? AND Cat3 = ? ORDER BY CostCode, Description"};
    for (int i = 0; i < 4; ++i)
        if (sqlite3_prepare_v2(db, sql[i], -1, &f.st[i], nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    f.Cascade(0);
    for (const Press& p : presses) {
        // Pressing the remembered row again reads nothing. Press 0 (level 0, row 0) is such a case
        // after the first fill; press 1 (level 2, row 7) reads only the resources; press 2 (level
        // 1, row 4) reads Cat3 and the resources, and puts Cat3 back to row 0.
        if (p.row != f.remembered[p.level]) {
            f.current[p.level] = p.row;
            f.Cascade(p.level + 1);
        }
        f.remembered[p.level] = p.row;
    }
    for (sqlite3_stmt* s : f.st)
        sqlite3_finalize(s);
    return double(t.nsecsElapsed()) / 1e6;
}

// `last` receives a description from the resource list as the final press leaves it, or an empty
// string if there is no such list.
double BrowserRun(const std::vector<Press>& presses, QString* last) {
    QElapsedTimer t;
    t.start();
    PriceBookBrowser browser(BookTab::Resources);
    browser.Load(0);
    for (const Press& p : presses)
        browser.Press(p.level, p.row);
    *last = browser.list[3] ? browser.list[3]->Value("Description").toString() : QString();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.dvr");
    if (CreateJetDatabase(path) != 0) Die("cannot create " + path);
    if (OpenConnection(PriceBookConnection, path, QString()) != 0) Die(LastErrorText);
    QElapsedTimer t;
    t.start();
    MakeBook(PriceBookConnection);
    // Done before the timed rounds, on the same connection whose handle the floor uses.
    EnsureBrowseIndexes(PriceBookConnection);
    std::printf("price book of %d resources made in %.0f ms\n", kCat1 * kCat2 * kCat3 * kPerCat3,
                double(t.elapsed()));

    const std::vector<Press> presses = Presses();
    QString last;
    const bench::Timings times = bench::Alternate(
        bench::kMinRounds, [&] { return BrowserRun(presses, &last); },
        [&] { return FloorRun(PriceBookConnection->Handle(), presses); });
    // A browser that listed nothing would make the ratio meaningless, so the run ends here instead
    // of printing one.
    if (last.isEmpty()) Die("the browser listed no resources");
    std::printf("%d presses\n", kPresses);
    PriceBookConnection->Close();
    bench::PrintRatio(times, "browser", "plain SQLite statements (floor)", 3);
    return bench::TargetExit();
}
