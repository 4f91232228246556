// Rebuilding a bill's rate work table: a bill of 20,000 items, each with three rate lines (two resource
// lines and one composite line), over copies of 2,000 resources filed under three category levels and 300
// composites nested up to three deep (150 of resources only, 100 holding two of those and two resources, 50
// holding two of the middle level, one of the first and two resources). The floor, measured in the same run
// on a copy of the file: the same work in plain SQLite, one transaction holding the drop, the copy of the
// resource lines, one recursive query that explodes every composite line, and the three indexes. The target
// is 3 times the floor.
// Then the analysis window's resource detail over that table (sums per resource, first lines, the sort)
// against one grouped plain-SQLite pass that computes the same sums and reads every row; at most 3 times.
// Usage: bench_resanalysis [items, default 20000]

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "resources/ResourceAnalysis.h"
#include "resources/ResourceTables.h"
#include "resources/analysis/ResAnalysisModel.h"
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
    Exec(con, "CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, Quantity TEXT(50))");
    for (int item = 1; item <= items; ++item)
        Exec(con, "INSERT INTO tblMainData (ItemID, Quantity) VALUES (?, ?)",
             {item, QString::number(1 + item % 7) + ".5"});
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
            " IFNULL(s.Description,''), IFNULL(s.Units,''), w.factor * (r.ReqQuantity * b.Squant),"
            " s.SupplyQuant, s.SupplyCost, IFNULL(s.Adjust,0), IFNULL(r.Waste,0), IFNULL(s.Profits,0),"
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
    sqlite3* db = nullptr;
    if (sqlite3_open(floorPath.toUtf8().constData(), &db) != SQLITE_OK) Die("cannot open the copy");

    double floor = 1e300, rebuild = 1e300;
    for (int run = 0; run < 3; ++run) {
        floor = std::min(floor, FloorRun(db));
        rebuild = std::min(rebuild, RebuildRun(con));
    }
    const QString ours = Summary(con->Handle()), plain = Summary(db);
    if (ours != plain) Die("the rebuild gives " + ours + ", the floor " + plain);
    std::printf("tblRatesTemp: %s\n", qPrintable(ours));
    std::printf("rebuild: %.1f ms, floor %.1f ms, ratio %.2f\n", rebuild, floor, rebuild / floor);

    double detailFloor = 1e300, detail = 1e300, ourNet = 0, plainNet = 0;
    for (int run = 0; run < 5; ++run) {
        double ms = 0;
        plainNet = DetailFloorRun(db, &ms);
        detailFloor = std::min(detailFloor, ms);
        ourNet = DetailRun(con, &ms);
        detail = std::min(detail, ms);
    }
    if (std::abs(ourNet - plainNet) > 1e-6 * std::max(1.0, std::abs(plainNet)))
        Die(QString("the detail's required quantities come to %1, the floor's to %2")
                .arg(ourNet)
                .arg(plainNet));
    std::printf("detail: %.1f ms, floor %.1f ms, ratio %.2f\n", detail, detailFloor, detail / detailFloor);
    sqlite3_close(db);
    con->Close();
    return 0;
}
