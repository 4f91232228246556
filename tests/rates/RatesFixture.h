#pragma once
// Documents for the rate tests: a project (tblRates as the program's creator makes it, and the rate fields of
// its items) or a description library (the creator's), with copies of the resource tables the composite
// costing reads, in a temporary folder. A stand-in for the open bill window records what it was asked to do.

#include "DbTestSupport.h"
#include "DocumentSupport.h"
#include "TestSupport.h"
#include "calc/BillContext.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/jet/Jet.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace ratesfx {

using testsupport::Rows;

using testsupport::Exec;
using testsupport::Open;

// A project's tblRates and the rate fields of its items (item 1 "Wall").
inline jet::ConnectionPtr NewProject(const QString& path) {
    EXPECT_EQ(CreateJetDatabase(path), 0);
    clsDBManagement().CreateRates(path);
    jet::ConnectionPtr con = Open(path);
    Exec(con,
         "CREATE TABLE tblMainData ([ItemID] COUNTER PRIMARY KEY, [Description] MEMO, [Net Rate] TEXT(30), "
         "[NetRateVal] DOUBLE, [Gross Rate] TEXT(30))");
    Exec(con, "INSERT INTO tblMainData (Description, [Net Rate]) VALUES ('Wall', 'old')");
    return con;
}

// A description library made by the program's creator, with item 1 "Wall".
inline jet::ConnectionPtr NewLibrary(const QString& path) {
    EXPECT_EQ(clsDBManagement().CreateDescLibrary(path), 0);
    jet::ConnectionPtr con = Open(path);
    Exec(con, "INSERT INTO tblMainData (Description, Rate) VALUES ('Wall', 'old')");
    return con;
}

// The copies of the resource tables that composite costing reads.
inline void AddResourceTables(const jet::ConnectionPtr& con) {
    Exec(con, "CREATE TABLE tblResources ([ResID] LONG, [Description] TEXT(255), [SupplyQuant] DOUBLE, "
              "[SupplyCost] DOUBLE, [Profits] DOUBLE)");
    Exec(con, "CREATE TABLE tblCompBuild ([ID] COUNTER PRIMARY KEY, [SID] LONG, [DID] LONG, [Squant] DOUBLE, "
              "[Composite] BIT)");
}

// A resource: SupplyCost, SupplyQuant and Profits, each Null when given an invalid QVariant.
inline void AddResource(const jet::ConnectionPtr& con, qint32 id, const QVariant& cost, const QVariant& quant,
                        const QVariant& profits = QVariant()) {
    Exec(con, "INSERT INTO tblResources (ResID, SupplyCost, SupplyQuant, Profits) VALUES (?,?,?,?)",
         {id, cost, quant, profits});
}

// A build-up line of composite `did`: `squant` of the resource (or composite) `sid`.
inline void AddBuild(const jet::ConnectionPtr& con, qint32 did, qint32 sid, const QVariant& squant,
                     bool composite = false) {
    Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (?,?,?,?)",
         {did, sid, squant, composite});
}

// A rate line of item `billId`: `fields` over a resource line of 1 × 0 with every percentage 0.
inline qint32 AddLine(const jet::ConnectionPtr& con, qint32 billId, const QVariantMap& fields) {
    QVariantMap row{{"BillID", billId}, {"ResID", 1},        {"Description", "Line"}, {"ReqQuantity", 1},
                    {"Units", "nr"},    {"BuyRate", 0},      {"SupplyQuant", 1},      {"Waste", 0},
                    {"Adjust", 0},      {"Discount", 0},     {"Profits", 0},          {"MCD", 0},
                    {"CostCode", "C1"}, {"Composite", false}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        row[it.key()] = it.value();
    QStringList marks;
    QVariantList values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        marks << "?";
        values << it.value();
    }
    Exec(con, "INSERT INTO tblRates ([" + row.keys().join("],[") + "]) VALUES (" + marks.join(",") + ")",
         values);
    return qint32(con->LastInsertId());
}

// A resource library with what the build-up reads of it: resource 1 "Bricks" (12 for 60, Discount 10,
// Profits 7) and composite 7 "Mortar" (80 a unit) made of 2 of resource 1.
inline QString NewPriceBook(const QString& path) {
    EXPECT_EQ(CreateJetDatabase(path), 0);
    jet::ConnectionPtr con = Open(path);
    Exec(con, "CREATE TABLE tblResources (ResID LONG, Cat1 TEXT(50), Cat2 TEXT(50), Cat3 TEXT(50), "
              "Description TEXT(255), Units TEXT(10), SupplyQuant DOUBLE, SupplyCost DOUBLE, Waste DOUBLE, "
              "Adjust DOUBLE, Discount DOUBLE, Profits DOUBLE, MCD DOUBLE, CostCode TEXT(20))");
    Exec(
        con,
        "CREATE TABLE tblComposites (ResID COUNTER PRIMARY KEY, Cat1 TEXT(50), Cat2 TEXT(50), Cat3 TEXT(50), "
        "Description TEXT(255), Units TEXT(10), SupplyCost DOUBLE, CostCode TEXT(20), Waste DOUBLE, "
        "Discount DOUBLE, Adjust DOUBLE, Profits DOUBLE, MCD DOUBLE)");
    Exec(con, "CREATE TABLE tblCompBuild (ID COUNTER PRIMARY KEY, SID LONG, DID LONG, Squant DOUBLE, "
              "Composite BIT)");
    Exec(con,
         "INSERT INTO tblResources VALUES (1, 'Materials', 'Walls', 'Bricks', 'Bricks', 'nr', 12, 60, 0, "
         "0, 10, "
         "7, 0, 'B1')");
    Exec(con, "INSERT INTO tblComposites (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, CostCode, "
              "Waste, "
              "Discount, Adjust, Profits) VALUES (7, 'Mixes', 'Site', 'Mortar', 'Mortar', 'm3', 80, 'M1', 0, "
              "0, 0, 0)");
    Exec(con, "INSERT INTO tblCompBuild (SID, DID, Squant, Composite) VALUES (1, 7, 2, False)");
    con->Close();
    return path;
}

// A price book to browse: Brick > Common > Standard (the common brick), Brick > Facing > Red (two facings,
// cost codes FB2 and FB1) and Steel > Bars > Mild (the mild bar) beside NewPriceBook's composite Mortar.
inline QString NewBrowseBook(const QString& path) {
    NewPriceBook(path);
    jet::ConnectionPtr con = Open(path);
    Exec(con, "DELETE FROM tblResources");
    const char* rows[][7] = {{"11", "Brick", "Common", "Standard", "Common brick", "0.45", "CB1"},
                             {"12", "Brick", "Facing", "Red", "Red rustic", "0.9", "FB2"},
                             {"13", "Brick", "Facing", "Red", "Red smooth", "0.8", "FB1"},
                             {"14", "Steel", "Bars", "Mild", "Mild bar", "620", "MS1"}};
    for (const auto& r : rows)
        Exec(con,
             "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, SupplyCost, CostCode, Units, "
             "SupplyQuant, Waste, Adjust, Discount, Profits, MCD) VALUES (?,?,?,?,?,?,?,'nr',1,0,0,0,0,0)",
             {r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
    con->Close();
    return path;
}

// NewBrowseBook with the item table of a price book of the older kind: Walls > Brick > Facing (item 21
// "Facing brick wall" at 45.5 with waste 5, item 22 "Fair face" at 12) and Walls > Block > Dense (item 23
// "Dense block wall" at 30).
inline QString NewItemBook(const QString& path) {
    NewBrowseBook(path);
    jet::ConnectionPtr con = Open(path);
    Exec(con,
         "CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, ResID LONG, Cat1 TEXT(50), Cat2 TEXT(50), "
         "Cat3 TEXT(50), Description TEXT(255), Units TEXT(10), Rate DOUBLE, costcode TEXT(20), "
         "Calculation TEXT(255), CalcVal DOUBLE, Waste DOUBLE, SupplyQuant DOUBLE, Composite BIT)");
    const QVariantList rows[] = {{21, "Walls", "Brick", "Facing", "Facing brick wall", "m2", 45.5, "W2", 5},
                                 {22, "Walls", "Brick", "Facing", "Fair face", "m2", 12, "W1", "x"},
                                 {23, "Walls", "Block", "Dense", "Dense block wall", "m2", 30, "W3", 0}};
    for (const QVariantList& r : rows)
        Exec(con,
             "INSERT INTO tblMainData (ResID, Cat1, Cat2, Cat3, Description, Units, Rate, costcode, Waste, "
             "SupplyQuant, Composite) VALUES (?,?,?,?,?,?,?,?,?,1,False)",
             r);
    con->Close();
    return path;
}

// Gives a project's tblRates the columns of the older layout beside the current ones.
inline void AddOlderRateColumns(const jet::ConnectionPtr& con) {
    Exec(con, "ALTER TABLE tblRates ADD COLUMN Calculation TEXT(255)");
    Exec(con, "ALTER TABLE tblRates ADD COLUMN CalcVal DOUBLE");
    Exec(con, "ALTER TABLE tblRates ADD COLUMN [Net Rate] DOUBLE");
}

// The open bill as the rate window sees it: records the refreshes it is asked for.
class RecordingBill : public BillContext {
public:
    RecordingBill(QString id, jet::ConnectionPtr con) : id_(std::move(id)), con_(std::move(con)) {
        SetCurrentBill(this);
    }
    ~RecordingBill() override { SetCurrentBill(nullptr); }
    RecordingBill(const RecordingBill&) = delete;
    RecordingBill& operator=(const RecordingBill&) = delete;

    QString ID() const override { return id_; }
    jet::ConnectionPtr conData() const override { return con_; }
    jet::RecordsetPtr cData() const override { return nullptr; }
    jet::RecordsetPtr RsClone() const override { return nullptr; }
    void ResortBill(qint32, int) override { calls << "ResortBill"; }
    void UpdateStatusBar() override { calls << "UpdateStatusBar"; }
    void SetRsTotal() override {}
    void RefreshGrid() override {}
    void ShowProgressBar(bool) override {}
    void SetProgress(int) override {}

    QStringList calls;

private:
    QString id_;
    jet::ConnectionPtr con_;
};

// Clears the shared state the rate window reads, before and after each test.
class Globals {
public:
    Globals() { Reset(); }
    ~Globals() { Reset(); }
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;

private:
    static void Reset() {
        PriceBookPath.clear();
        if (PriceBookConnection) PriceBookConnection->Close();
        PriceBookConnection.reset();
        LastDbResult = 0;
        SetCurrentBill(nullptr);
    }
};

} // namespace ratesfx
