// Rebuilding a bill's rate work table: a bill of 20,000 items, each with three rate lines (two resource
// lines and one composite line), over copies of 2,000 resources filed under three category levels and 300
// composites nested up to three deep (150 of resources only, 100 holding two of those and two resources, 50
// holding two of the middle level, one of the first and two resources). The floor, measured in the same run
// on a copy of the file: the same work in plain SQLite, one transaction holding the drop, the copy of the
// resource lines, one recursive query that explodes every composite line, and the three indexes. The target
// is 3 times the floor.
// Then the analysis window's resource detail over that table (sums per resource, first lines, the sort)
// against one grouped plain-SQLite pass that computes the same sums and reads every row; at most 3 times.
// Then closing the window without edits (the write-back: composites re-costed, every rate line re-derived,
// every item's rates totalled) against the same grouped sums and updates in plain SQLite, one transaction;
// at most 3 times.
// Then the level-1 category summary (ResSummary1) against the same two passes in plain SQLite (the lines
// by category, then the items' totals), and the whole
// command (rebuild, set-up with its detail and two summaries, the close) against the sum of the floors; at
// most 3. Each comparison takes alternating rounds and prints, before its ratio, the peak resident memory of
// each side's rounds (counted from each round's start); the last line is the whole command's ratio.
// Usage: bench_resanalysis [items, default 20000] [rounds, default 7]

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "resources/ResourceAnalysis.h"
#include "resources/ResourceTables.h"
#include "resources/analysis/ResAnalysisModel.h"
#include "resources/analysis/ResWriteBack.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using bench::Die;
using bench::Exec;
constexpr int kResources = 2000;
// Composites by level, numbered from 1: resources only, then the two nested levels.
constexpr int kLeaf = 150, kMiddle = 100, kTop = 50;
constexpr int kComposites = kLeaf + kMiddle + kTop;

void MakeBill(const jet::ConnectionPtr& con, int items) {
    if (CreateResourceTables(con) != 0) Die(LastErrorText);
    if (con->BeginTrans() != 0) Die(con->LastError().description);
    for (int r = 1; r <= kResources; ++r)
        Exec(
            con,
            "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyQuant, SupplyCost, "
            "Waste, Adjust, Discount, Profits, Supplier, CostCode) VALUES (?,?,?,?,?,'nr',?,?,0,0,?,?,?,?)",
            {r, QString("Cat %1").arg(r % 5), QString("Sub %1").arg(r % 4), QString("Group %1").arg(r % 5),
             QString("Resource %1").arg(r), 1 + r % 5, 10 + r % 97, r % 3 == 0 ? QVariant() : r % 7, r % 30,
             QString("Supplier %1").arg(r % 11), QString("CC%1").arg(r % 13)});
    for (int c = 1; c <= kComposites; ++c)
        Exec(con, "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (?,?,'nr',0)",
             {c, QString("Composite %1").arg(c)});
    auto line = [&](int did, int sid, double squant, bool composite) {
        Exec(con, "INSERT INTO tblCompBuild (SID, DID, Squant, Composite) VALUES (?,?,?,?)",
             {sid, did, squant, composite});
    };
    auto resource = [](int c, int k) { return 1 + (c * 37 + k * 311) % kResources; };
    for (int c = 1; c <= kLeaf; ++c)
        for (int k = 0; k < 6; ++k)
            line(c, resource(c, k), 0.5 + k, false);
    for (int c = kLeaf + 1; c <= kLeaf + kMiddle; ++c) {
        for (int k = 0; k < 2; ++k)
            line(c, 1 + (c * 7 + k) % kLeaf, 1 + k, true);
        for (int k = 0; k < 2; ++k)
            line(c, resource(c, k), 2, false);
    }
    for (int c = kLeaf + kMiddle + 1; c <= kComposites; ++c) {
        for (int k = 0; k < 2; ++k)
            line(c, kLeaf + 1 + (c * 3 + k) % kMiddle, 1 + k, true);
        line(c, 1 + c % kLeaf, 3, true);
        for (int k = 0; k < 2; ++k)
            line(c, resource(c, k), 1.5, false);
    }
    for (int item = 1; item <= items; ++item) {
        for (int k = 0; k < 2; ++k)
            Exec(con,
                 "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, SupplyQuant, "
                 "ReqQuantity, "
                 "Units, BuyRate, Waste, Composite, Profits, Discount, Adjust) VALUES "
                 "(?,?,'Cat','Sub','Group','A resource line',1,?,'nr',12.5,5,False,10,0,0)",
                 {item, 1 + (item * 13 + k) % kResources, 1 + k});
        Exec(con,
             "INSERT INTO tblRates (BillID, ResID, Description, SupplyQuant, ReqQuantity, Units, BuyRate, "
             "Waste, "
             "Composite) VALUES (?,?,'A composite line',1,?,'nr',0,2.5,True)",
             {item, 1 + item % kComposites, 1 + item % 3});
    }
    Exec(con, "CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, Quantity TEXT(50), [Net Rate] TEXT(30), "
              "NetRateVal DOUBLE, [Gross Rate] TEXT(30), [Actual Quantity] DOUBLE, Units TEXT(20))");
    for (int item = 1; item <= items; ++item)
        Exec(con, "INSERT INTO tblMainData (ItemID, Quantity, [Actual Quantity], Units) VALUES (?, ?, ?, ?)",
             {item, QString::number(1 + item % 7) + ".5", 1 + item % 7 + 0.5, item % 2 ? "m2" : "nr"});
    Exec(con, "CREATE INDEX ix_tblCompBuild_DID ON tblCompBuild (DID)");
    if (con->CommitTrans() != 0) Die(con->LastError().description);
}

void Sql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) Die(message);
}

// The same rebuild in plain SQLite.
double FloorRun(sqlite3* db) {
    QElapsedTimer t;
    t.start();
    Sql(db, "BEGIN");
    Sql(db, "DROP TABLE IF EXISTS tblRatesTemp");
    Sql(db, "CREATE TABLE tblRatesTemp AS SELECT * FROM tblRates WHERE Composite = 0");
    Sql(db, "WITH RECURSIVE walk(line, did, factor) AS ("
            " SELECT ItemID, ResID, 1.0 FROM tblRates WHERE Composite <> 0"
            " UNION ALL SELECT w.line, b.SID, w.factor * b.Squant FROM walk w"
            " JOIN tblCompBuild b ON b.DID = w.did AND b.Composite <> 0)"
            " INSERT INTO tblRatesTemp (BillID,ResID,ItemID,Cat1,Cat2,Cat3,Description,Units,ReqQuantity,"
            " SupplyQuant,BuyRate,Adjust,Waste,Profits,Discount,Supplier,CostCode,Composite)"
            " SELECT r.BillID, b.SID, r.ItemID, IFNULL(s.Cat1,''), IFNULL(s.Cat2,''), IFNULL(s.Cat3,''),"
            " IFNULL(s.Description,''), IFNULL(s.Units,''), w.factor * (r.ReqQuantity"
            " * (1 + IFNULL(r.Waste,0) / 100.0) * (1 + IFNULL(r.Adjust,0) / 100.0)"
            " * (1 - IFNULL(r.Discount,0) / 100.0) * b.Squant),"
            " s.SupplyQuant, s.SupplyCost, IFNULL(s.Adjust,0), IFNULL(s.Waste,0), IFNULL(s.Profits,0),"
            " IFNULL(s.Discount,0), IFNULL(s.Supplier,''), IFNULL(s.CostCode,''), 0"
            " FROM walk w JOIN tblRates r ON r.ItemID = w.line"
            " JOIN tblCompBuild b ON b.DID = w.did AND b.Composite = 0"
            " JOIN tblResources s ON s.ResID = b.SID");
    Sql(db, "CREATE INDEX ix_tblRatesTemp_ResID ON tblRatesTemp (ResID)");
    Sql(db, "CREATE INDEX ix_tblRatesTemp_ItemID ON tblRatesTemp (ItemID)");
    Sql(db, "CREATE INDEX ix_tblRatesTemp_BillID ON tblRatesTemp (BillID)");
    Sql(db, "COMMIT");
    return double(t.nsecsElapsed()) / 1e6;
}

double RebuildRun(const jet::ConnectionPtr& con) {
    QElapsedTimer t;
    t.start();
    if (SetupTempRates(con) != 0) Die(LastErrorText);
    return double(t.nsecsElapsed()) / 1e6;
}

// Row count and total required quantity of the table, to check that both did the same work.
QString Summary(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*), SUM(ReqQuantity) FROM tblRatesTemp", -1, &st, nullptr) !=
            SQLITE_OK ||
        sqlite3_step(st) != SQLITE_ROW)
        Die(sqlite3_errmsg(db));
    const QString s = QString("%1 rows, quantity %2")
                          .arg(sqlite3_column_int64(st, 0))
                          .arg(sqlite3_column_double(st, 1), 0, 'f', 3);
    sqlite3_finalize(st);
    return s;
}

// The detail's sums in plain SQLite: one grouped pass, every row read. Returns the total of the required
// quantities (the net totals differ where halves round: this engine rounds them to even).
double DetailFloorRun(sqlite3* db, double* ms) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT r.ResID, s.a, s.b, s.c, s.d, f.CostCode, f.Description, f.Units, f.BuyRate, f.SupplyQuant,"
        " f.Adjust, f.Discount, f.Supplier FROM (SELECT DISTINCT ResID FROM tblRatesTemp) r LEFT JOIN"
        " (SELECT t.ResID, MIN(t.rowid) AS fr, SUM(t.ReqQuantity * CAST(m.Quantity AS REAL)) AS a,"
        " SUM(t.ReqQuantity * (1 + t.Waste / 100) * (1 + t.Adjust / 100) * CAST(m.Quantity AS REAL)) AS b,"
        " SUM(round(t.ReqQuantity * t.BuyRate / (CASE WHEN t.SupplyQuant < 0.0001 THEN 1 ELSE t.SupplyQuant"
        " END) * (1 + t.Waste / 100) * (1 + t.Adjust / 100) * (1 - t.Discount / 100), 2)"
        " * CAST(m.Quantity AS REAL)) AS c,"
        " SUM(round(t.ReqQuantity * t.BuyRate / (CASE WHEN t.SupplyQuant < 0.0001 THEN 1 ELSE t.SupplyQuant"
        " END) * (1 + t.Adjust / 100) * (1 - t.Discount / 100), 2) * CAST(m.Quantity AS REAL)) AS d"
        " FROM tblRatesTemp t JOIN tblMainData m ON t.BillID = m.ItemID GROUP BY t.ResID) s"
        " ON s.ResID = r.ResID LEFT JOIN tblRatesTemp f ON f.rowid = s.fr";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die(sqlite3_errmsg(db));
    double net = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        net += sqlite3_column_double(st, 1);
        for (int c = 5; c < 13; ++c)
            sqlite3_column_text(st, c);
    }
    sqlite3_finalize(st);
    *ms = double(t.nsecsElapsed()) / 1e6;
    return net;
}

double DetailRun(const jet::ConnectionPtr& con, double* ms) {
    QElapsedTimer t;
    t.start();
    ResAnalysisModel model(con);
    model.DetailArray = std::make_shared<grid::XArrayDB>();
    model.SetupResDetail();
    *ms = double(t.nsecsElapsed()) / 1e6;
    if (!LastErrorText.isEmpty()) Die(LastErrorText);
    double net = 0;
    for (int r = 0; r < model.DetailArray->Count(1); ++r)
        net += model.DetailArray->Value(r, detailcol::RequiredQuantity).toDouble();
    return net;
}

// Runs `sql` with `bind` called once per row of `query`, each binding the statement from the row.
void EachRow(sqlite3* db, const char* query, const char* sql,
             void (*bind)(sqlite3_stmt* row, sqlite3_stmt* st)) {
    sqlite3_stmt *q = nullptr, *st = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &q, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        Die(sqlite3_errmsg(db));
    while (sqlite3_step(q) == SQLITE_ROW) {
        bind(q, st);
        if (sqlite3_step(st) != SQLITE_DONE) Die(sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(q);
    sqlite3_finalize(st);
}

double R2(double v) {
    return std::nearbyint(v * 100) / 100;
}

// The write-back in plain SQLite: composites costed by one recursive query, the composite lines' percentages,
// every line's sums grouped by line and every item's grouped by item, each written by its key.
double WriteBackFloorRun(sqlite3* db) {
    QElapsedTimer t;
    t.start();
    Sql(db, "BEGIN");
    Sql(db, "CREATE TEMP TABLE IF NOT EXISTS costed (id INTEGER PRIMARY KEY, net REAL, gross REAL)");
    Sql(db, "DELETE FROM costed");
    Sql(db, "WITH RECURSIVE walk(top, did, factor) AS (SELECT ResID, ResID, 1.0 FROM tblComposites"
            " UNION ALL SELECT w.top, b.SID, w.factor * b.Squant FROM walk w"
            " JOIN tblCompBuild b ON b.DID = w.did AND b.Composite <> 0)"
            " INSERT INTO costed SELECT w.top, SUM(w.factor * b.Squant * s.SupplyCost / s.SupplyQuant"
            " * (1 + IFNULL(s.Waste, 0) / 100.0) * (1 + IFNULL(s.Adjust, 0) / 100.0)"
            " * (1 - IFNULL(s.Discount, 0) / 100.0)),"
            " SUM(w.factor * b.Squant * s.SupplyCost / s.SupplyQuant * (1 + IFNULL(s.Waste, 0) / 100.0)"
            " * (1 + IFNULL(s.Adjust, 0) / 100.0) * (1 - IFNULL(s.Discount, 0) / 100.0)"
            " * (1 + IFNULL(s.Profits, 0) / 100))"
            " FROM walk w JOIN tblCompBuild b ON b.DID = w.did AND b.Composite = 0"
            " JOIN tblResources s ON s.ResID = b.SID GROUP BY w.top");
    EachRow(db, "SELECT id, net, gross FROM costed",
            "UPDATE tblComposites SET SupplyCost = ?1, Profits = ?2, MCD = ?3, Waste = 0, Adjust = 0, "
            "Discount = 0"
            " WHERE ResID = ?4",
            [](sqlite3_stmt* row, sqlite3_stmt* st) {
                const double net = sqlite3_column_double(row, 1), gross = sqlite3_column_double(row, 2);
                sqlite3_bind_double(st, 1, net);
                sqlite3_bind_double(st, 2, R2((gross - net) / net * 100));
                sqlite3_bind_double(st, 3, R2((gross - net) / gross * 100));
                sqlite3_bind_int64(st, 4, sqlite3_column_int64(row, 0));
            });
    EachRow(db,
            "SELECT r.ItemID, c.net, c.gross FROM tblRates r JOIN costed c ON c.id = r.ResID WHERE "
            "r.Composite <> 0",
            "UPDATE tblRates SET Profits = ?1, MCD = ?2 WHERE ItemID = ?3",
            [](sqlite3_stmt* row, sqlite3_stmt* st) {
                const double net = sqlite3_column_double(row, 1), gross = sqlite3_column_double(row, 2);
                sqlite3_bind_double(st, 1, R2((gross - net) / net * 100));
                sqlite3_bind_double(st, 2, R2((gross - net) / gross * 100));
                sqlite3_bind_int64(st, 3, sqlite3_column_int64(row, 0));
            });
    // A resource line's net from its rows; a composite line at its composite's new cost, its own
    // percentages on top.
    EachRow(
        db,
        "SELECT r.ItemID, c.net IS NOT NULL, s.nf, c.net, (CASE WHEN r.SupplyQuant IS NULL OR r.SupplyQuant"
        " < 0.0001 THEN 1 ELSE r.SupplyQuant END), IFNULL(r.ReqQuantity, 0) * (1 + IFNULL(r.Waste, 0) / 100)"
        " * (1 + IFNULL(r.Adjust, 0) / 100), IFNULL(r.Discount, 0) FROM tblRates r JOIN"
        " (SELECT t.ItemID AS id,"
        " SUM(t.ReqQuantity * t.BuyRate / t.SupplyQuant * (1 + t.Waste / 100) * (1 + t.Adjust / 100)"
        " * (1 - t.Discount / 100)) AS nf"
        " FROM tblRatesTemp t JOIN tblMainData m ON t.BillID = m.ItemID GROUP BY t.ItemID) s ON s.id = "
        "r.ItemID LEFT JOIN costed c ON c.id = r.ResID AND r.Composite <> 0",
        "UPDATE tblRates SET BuyRate = CASE WHEN ?2 THEN ?3 ELSE BuyRate END, NetRate = ?4 WHERE ItemID = ?1",
        [](sqlite3_stmt* row, sqlite3_stmt* st) {
            const bool composite = sqlite3_column_int(row, 1) != 0;
            const double cost = sqlite3_column_double(row, 3), supply = sqlite3_column_double(row, 4);
            const double buyRate = cost * supply;
            const double net = composite ? R2(sqlite3_column_double(row, 5) * (buyRate / supply) *
                                              (1 - sqlite3_column_double(row, 6) / 100))
                                         : R2(sqlite3_column_double(row, 2));
            sqlite3_bind_int64(st, 1, sqlite3_column_int64(row, 0));
            sqlite3_bind_int(st, 2, composite);
            sqlite3_bind_double(st, 3, buyRate);
            sqlite3_bind_double(st, 4, net);
        });
    // Each item totalled from its lines' own figures, as the rate build-up totals them: each line to 3
    // places, the sums to 2, halves away from zero.
    EachRow(
        db,
        "SELECT r.BillID, SUM(round(x.net, 3)), SUM(round(x.net * (1 + IFNULL(r.Profits, 0) / 100), 3))"
        " FROM tblRates r JOIN tblMainData m ON r.BillID = m.ItemID JOIN (SELECT ItemID AS id,"
        " IFNULL(ReqQuantity, 0) * (1 + IFNULL(Waste, 0) / 100) * (1 + IFNULL(Adjust, 0) / 100)"
        " * IFNULL(BuyRate, 0) / (CASE WHEN SupplyQuant IS NULL OR SupplyQuant < 0.0001 THEN 1"
        " ELSE SupplyQuant END) * (1 - IFNULL(Discount, 0) / 100) AS net FROM tblRates) x ON x.id = r.ItemID"
        " GROUP BY r.BillID",
        "UPDATE tblMainData SET [Net Rate] = ?2, NetRateVal = ?3, [Gross Rate] = ?4 WHERE ItemID = ?1",
        [](sqlite3_stmt* row, sqlite3_stmt* st) {
            const double net = std::round(sqlite3_column_double(row, 1) * 100) / 100,
                         gross = std::round(sqlite3_column_double(row, 2) * 100) / 100;
            sqlite3_bind_int64(st, 1, sqlite3_column_int64(row, 0));
            const QByteArray n = QByteArray::number(net, 'g', 15), g = QByteArray::number(gross, 'g', 15);
            sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, net);
            sqlite3_bind_text(st, 4, g.constData(), int(g.size()), SQLITE_TRANSIENT);
        });
    Sql(db, "COMMIT");
    return double(t.nsecsElapsed()) / 1e6;
}

double WriteBackRun(const jet::ConnectionPtr& con) {
    ResAnalysisModel model(con);
    if (model.SetupResAnalysis() != ResAnalysisModel::Setup::Open)
        Die("the analysis closed: " + LastErrorText);
    QElapsedTimer t;
    t.start();
    if (ResWriteBack(model, con).SaveAnalysis() != ResWriteBack::Saved::All) Die(LastErrorText);
    return double(t.nsecsElapsed()) / 1e6;
}

// Money rounded to the penny as a printed figure rounds it: the amount's first 15 digits, then halves away
// from zero (1.005 is 1.01, though the double lies below it).
double Penny(double v) {
    const double magnitude = std::fabs(v);
    if (magnitude < 0.005) return 0;
    const int decimals = std::clamp(14 - int(std::floor(std::log10(magnitude))), 3, 30);
    char text[80];
    std::snprintf(text, sizeof text, "%.*f", decimals, magnitude);
    const char* dot = std::strchr(text, '.');
    const long long cents =
        std::atoll(text) * 100 + (dot[1] - '0') * 10 + (dot[2] - '0') + (dot[3] >= '5' ? 1 : 0);
    return std::copysign(double(cents) / 100, v);
}

// The level-1 summary in plain SQLite, as the window works it out: every rate-work row's unit rate rounded to
// the penny and its amount on the item's quantity added to its category (rows read in category order),
// then the items' totals (each item's lines summed in one grouped pass, the sums rounded, the amounts added).
// Returns the net and gross totals.
std::pair<double, double> SummaryFloorRun(sqlite3* db, double* ms) {
    QElapsedTimer t;
    t.start();
    const char* unit = "t.ReqQuantity * t.BuyRate / t.SupplyQuant * (1 + t.Waste / 100.0) * (1 + t.Adjust / "
                       "100.0) * (1 - t.Discount / 100.0)";
    const QByteArray categories =
        QString("SELECT t.Cat1, %1, %1 * (1 + t.Profits / 100.0), m.[Actual Quantity] FROM tblRatesTemp t "
                "LEFT JOIN tblMainData m ON t.BillID = m.ItemID ORDER BY t.Cat1")
            .arg(unit)
            .toUtf8();
    sqlite3_stmt* st = nullptr;
    bench::Prepare(db, categories.constData(), &st);
    struct Category {
        std::string name;
        double net = 0, gross = 0;
    };
    std::vector<Category> sums;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string name = text ? text : "";
        if (sums.empty() || sums.back().name != name) sums.push_back({name});
        if (sqlite3_column_type(st, 3) == SQLITE_NULL) continue;
        const double quantity = sqlite3_column_double(st, 3);
        sums.back().net += Penny(quantity * Penny(sqlite3_column_double(st, 1)));
        sums.back().gross += Penny(quantity * Penny(sqlite3_column_double(st, 2)));
    }
    sqlite3_finalize(st);
    const QByteArray items =
        QString("SELECT t.BillID, m.[Actual Quantity], SUM(%1), SUM(%1 * (1 + IFNULL(t.Profits, 0) / 100.0)) "
                "FROM tblRatesTemp t INNER JOIN tblMainData m ON t.BillID = m.ItemID GROUP BY t.BillID, "
                "t.ItemID ORDER BY t.BillID, t.ItemID")
            .arg(
                "IFNULL(t.ReqQuantity, 0) * (1 + IFNULL(t.Waste, 0) / 100.0) * (1 + IFNULL(t.Adjust, 0) / "
                "100.0) * (IFNULL(t.BuyRate, 0) / (CASE WHEN t.SupplyQuant IS NULL OR t.SupplyQuant < 0.0001 "
                "THEN 1 ELSE t.SupplyQuant END)) * (1 - IFNULL(t.Discount, 0) / 100.0)")
            .toUtf8();
    bench::Prepare(db, items.constData(), &st);
    double net = 0, gross = 0, itemNet = 0, itemGross = 0, quantity = 0;
    sqlite3_int64 item = -1;
    const auto addItem = [&] {
        net += Penny(quantity * Penny(itemNet));
        gross += Penny(quantity * Penny(itemGross));
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_int64(st, 0) != item) {
            if (item >= 0) addItem();
            item = sqlite3_column_int64(st, 0);
            quantity = sqlite3_column_double(st, 1);
            itemNet = itemGross = 0;
        }
        // Each line to three places, halves to even, as the build-up sums an item's lines.
        itemNet += std::nearbyint(sqlite3_column_double(st, 2) * 1000) / 1000;
        itemGross += std::nearbyint(sqlite3_column_double(st, 3) * 1000) / 1000;
    }
    if (item >= 0) addItem();
    sqlite3_finalize(st);
    *ms = double(t.nsecsElapsed()) / 1e6;
    return {net, gross};
}

// The whole command: the rebuild, the window's set-up and its close.
double AnalysisRun(const jet::ConnectionPtr& con) {
    QElapsedTimer t;
    t.start();
    if (SetupTempRates(con) != 0) Die(LastErrorText);
    ResAnalysisModel model(con);
    if (model.SetupResAnalysis() != ResAnalysisModel::Setup::Open)
        Die("the analysis closed: " + LastErrorText);
    if (ResWriteBack(model, con).SaveAnalysis() != ResWriteBack::Saved::All) Die(LastErrorText);
    return double(t.nsecsElapsed()) / 1e6;
}

// The items' net total, to check that both wrote the same.
double NetTotal(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT SUM(NetRateVal) FROM tblMainData", -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_step(st) != SQLITE_ROW)
        Die(sqlite3_errmsg(db));
    const double v = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    return v;
}

// The highest resident memory of each side's rounds in one comparison.
struct Peaks {
    double program = 0, floor = 0;
    void Print() const { std::printf("peak memory: program %.1f MiB, floor %.1f MiB\n", program, floor); }
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    const QString path = dir.filePath("big.dvp");
    if (CreateJetDatabase(path) != 0) Die("cannot create " + path);
    clsDBManagement().CreateRates(path);
    jet::ConnectionPtr con;
    if (OpenConnection(con, path, QString()) != 0) Die(LastErrorText);
    QElapsedTimer t;
    t.start();
    MakeBill(con, items);
    std::printf("bill of %d items (%d rate lines) made in %.0f ms\n", items, 3 * items, double(t.elapsed()));

    const QString floorPath = dir.filePath("floor.dvp");
    if (!QFile::copy(path, floorPath)) Die("cannot copy the bill");
    sqlite3* db = bench::OpenAsProgram(floorPath);

    const int rounds = bench::RoundsArg(argc, argv, 2);
    Peaks rebuildPeaks;
    const bench::Timings rebuild = bench::Alternate(
        rounds, [&] { return bench::WithPeak(rebuildPeaks.program, [&] { return RebuildRun(con); }); },
        [&] { return bench::WithPeak(rebuildPeaks.floor, [&] { return FloorRun(db); }); });
    const QString ours = Summary(con->Handle()), plain = Summary(db);
    if (ours != plain) Die("the rebuild gives " + ours + ", the floor " + plain);
    std::printf("tblRatesTemp: %s\n", qPrintable(ours));
    rebuildPeaks.Print();
    bench::PrintRatio(rebuild, "rebuild", "rebuild floor", 3);

    double ourNet = 0, plainNet = 0;
    Peaks detailPeaks;
    const bench::Timings detail = bench::Alternate(
        rounds,
        [&] {
            return bench::WithPeak(detailPeaks.program, [&] {
                double ms = 0;
                ourNet = DetailRun(con, &ms);
                return ms;
            });
        },
        [&] {
            return bench::WithPeak(detailPeaks.floor, [&] {
                double ms = 0;
                plainNet = DetailFloorRun(db, &ms);
                return ms;
            });
        });
    if (std::abs(ourNet - plainNet) > 1e-6 * std::max(1.0, std::abs(plainNet)))
        Die(QString("the detail's required quantities come to %1, the floor's to %2")
                .arg(ourNet)
                .arg(plainNet));
    detailPeaks.Print();
    bench::PrintRatio(detail, "detail", "detail floor", 3);

    // The set-up repairs empty percentages in the bill (its first summary does); the copy gets the same.
    bench::Timings summary;
    {
        ResAnalysisModel model(con);
        if (model.SetupResAnalysis() != ResAnalysisModel::Setup::Open) Die(LastErrorText);
        std::pair<double, double> plain;
        for (const char* table : {"tblRatesTemp", "tblRates"}) {
            for (const char* column : {"Discount", "Adjust", "Profits"})
                Sql(db,
                    QString("UPDATE %1 SET %2 = 0 WHERE %2 IS NULL").arg(table, column).toUtf8().constData());
            Sql(db, QString("UPDATE %1 SET SupplyQuant = 1 WHERE SupplyQuant IS NULL")
                        .arg(table)
                        .toUtf8()
                        .constData());
        }
        for (const char* column : {"Waste", "Adjust", "Discount", "Profits"})
            Sql(db,
                QString("UPDATE tblResources SET %1 = 0 WHERE %1 IS NULL").arg(column).toUtf8().constData());
        Peaks summaryPeaks;
        summary = bench::Alternate(
            rounds,
            [&] {
                return bench::WithPeak(summaryPeaks.program, [&] {
                    QElapsedTimer t;
                    t.start();
                    model.ResSummary1();
                    return bench::Since(t);
                });
            },
            [&] {
                return bench::WithPeak(summaryPeaks.floor, [&] {
                    double ms = 0;
                    plain = SummaryFloorRun(db, &ms);
                    return ms;
                });
            });
        const double summaryNet = model.ContractArray->Value(1, 2).toDouble(),
                     summaryGross = model.ContractArray->Value(3, 2).toDouble();
        if (std::abs(summaryNet - plain.first) > 0.005 || std::abs(summaryGross - plain.second) > 0.005)
            Die(QString("the summary's totals are %1 and %2, the floor's %3 and %4")
                    .arg(summaryNet, 0, 'f', 2)
                    .arg(summaryGross, 0, 'f', 2)
                    .arg(plain.first, 0, 'f', 2)
                    .arg(plain.second, 0, 'f', 2));
        summaryPeaks.Print();
        bench::PrintRatio(summary, "summary", "summary floor", 3);
    }

    Peaks writePeaks;
    const bench::Timings write = bench::Alternate(
        rounds, [&] { return bench::WithPeak(writePeaks.program, [&] { return WriteBackRun(con); }); },
        [&] { return bench::WithPeak(writePeaks.floor, [&] { return WriteBackFloorRun(db); }); });
    const double ourTotal = NetTotal(con->Handle()), plainTotal = NetTotal(db);
    if (std::abs(ourTotal - plainTotal) > 1e-6 * std::max(1.0, std::abs(plainTotal)))
        Die(QString("the write-back's items total %1, the floor's %2").arg(ourTotal).arg(plainTotal));
    writePeaks.Print();
    bench::PrintRatio(write, "writeback", "writeback floor", 3);

    // The whole command against the floors of its steps: the rebuild, the detail with the set-up's two
    // summary passes, and the write-back, run one after another as one round.
    Peaks analysisPeaks;
    const bench::Timings analysis = bench::Alternate(
        rounds, [&] { return bench::WithPeak(analysisPeaks.program, [&] { return AnalysisRun(con); }); },
        [&] {
            return bench::WithPeak(analysisPeaks.floor, [&] {
                double ms = 0, total = FloorRun(db);
                DetailFloorRun(db, &ms);
                total += ms;
                for (int pass = 0; pass < 2; ++pass) {
                    SummaryFloorRun(db, &ms);
                    total += ms;
                }
                return total + WriteBackFloorRun(db);
            });
        });
    analysisPeaks.Print();
    bench::PrintRatio(analysis, "analysis (the whole command)", "the floors of its steps", 3);
    sqlite3_close(db);
    con->Close();
    return bench::TargetExit();
}
