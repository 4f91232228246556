// Closing the resource analysis: the write-back into the bill, on a bill whose resource 4 and composite 4
// share a number, with the window's model and no window.

#include "AnalysisFixture.h"
#include "bill/BillOpen.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"
#include "rates/RateLines.h"
#include "resources/ResourceAnalysis.h"
#include "resources/analysis/ResAnalysisModel.h"
#include "resources/analysis/ResWriteBack.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace {

using namespace anfx;
using testsupport::Rows;

// Items (their ItemIDs in order): 1 a resource line of resource 4 (8 a unit); 2 a composite line of
// composite 4 (ReqQuantity 4: 1 x resource 5 at 5, adjust 10, profit 20, and 2 x resource 6 at 2.5);
// 3 resource lines of resources 7 (12.5, profit 0) and 8 (7.2, profit 10); 4 no rate lines, rated "99".
void MakeBill(const jet::ConnectionPtr& con) {
    for (const char* q : {"1", "2", "1"})
        Item(con, q);
    Exec(con, "INSERT INTO tblMainData ([Level], [Description], [Quantity], [Actual Quantity], [Net Rate], "
              "[NetRateVal], [Gross Rate]) VALUES (1, 'plain', '1', '1', '99', 99, '99')");
    const struct {
        int id;
        const char* description;
        double cost, adjust, profits;
    } resources[] = {{4, "Sand", 8, 0, 0},
                     {5, "Cement", 5, 10, 20},
                     {6, "Lime", 2.5, 0, 0},
                     {7, "Gravel", 12.5, 0, 0},
                     {8, "Labour", 7.2, 0, 10}};
    for (const auto& r : resources)
        Exec(
            con,
            "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyQuant, SupplyCost, "
            "Waste, Adjust, Discount, Profits, Supplier, CostCode) VALUES (?,'Mat','Gen','Bulk',?,'t',1,?,0,"
            "?,0,?,'Acme','C1')",
            {r.id, r.description, r.cost, r.adjust, r.profits});
    Exec(con,
         "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost, Profits, MCD, Waste, Adjust, "
         "Discount) VALUES (4, 'Wall', 'm2', 0, 0, 0, 7, 7, 7)");
    Exec(con,
         "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (4, 5, 1, False), (4, 6, 2, False)");
    auto line = [&](int item, int resId, double price, double profits, bool composite, const char* text) {
        Exec(con,
             "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
             "SupplyQuant, BuyRate, Waste, Adjust, Discount, Profits, Supplier, CostCode, Composite) VALUES "
             "(?,?,'Mat','Gen','Bulk',?,'t',?,1,?,0,0,0,?,'Acme','C1',?)",
             {item, resId, text, composite ? 4 : 1, price, profits, composite});
    };
    line(1, 4, 8, 0, false, "Sand");
    line(2, 4, 0, 0, true, "Wall");
    line(3, 7, 12.5, 0, false, "Gravel");
    line(3, 8, 7.2, 10, false, "Labour");
}

class WriteBack : public ::testing::Test {
protected:
    void SetUp() override {
        vb::SetNumberSeparators('.', ',');
        path = dir.file(QString("job%1.dvp").arg(bills++));
        NewBill(path);
        MakeBill(Open(path));
    }
    void TearDown() override {
        model.reset();
        bill.Close();
        vb::ResetNumberSeparators();
    }
    // Opens the bill and sets the analysis up, after `change` has had its way with the file.
    void Analyse() {
        ASSERT_EQ(bill.Connect(path), 0);
        ASSERT_EQ(SetupTempRates(), 0) << LastErrorText.toStdString();
        model = std::make_unique<ResAnalysisModel>(bill.conData());
        ASSERT_EQ(model->SetupResAnalysis(), ResAnalysisModel::Setup::Open);
    }
    int RowOf(qint32 resId) const {
        for (int r = 0; r < model->DetailArray->Count(1); ++r)
            if (model->DetailArray->Value(r, detailcol::ResID).toInt() == resId) return r;
        return -1;
    }
    void Edit(qint32 resId, const char* caption, const QString& text) {
        const int row = RowOf(resId), col = DetailColumnOf(caption);
        ASSERT_TRUE(model->CheckDetailEdit(row, col, text));
        model->UpdateDetail(row, col, text);
    }
    bool Close(QStringList* shown = nullptr) {
        bool wrote = false;
        EXPECT_TRUE(model->Close(
            [&](const QString& t) {
                if (shown) *shown << t;
            },
            &wrote));
        return wrote;
    }
    QStringList Sql(const QString& sql) { return Rows(bill.conData(), sql); }
    // Everything the write-back may touch, as texts.
    QStringList Snapshot() {
        QStringList all;
        for (const char* sql :
             {"SELECT * FROM tblRates ORDER BY ItemID", "SELECT * FROM tblRatesTemp ORDER BY rowid",
              "SELECT * FROM tblResources ORDER BY ResID", "SELECT * FROM tblComposites ORDER BY ResID",
              "SELECT ItemID, [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData ORDER BY ItemID"})
            all << Sql(sql);
        return all;
    }

    testsupport::TempDir dir;
    int bills = 0;
    QString path;
    HeadlessBillOpen bill;
    std::unique_ptr<ResAnalysisModel> model;
};

TEST_F(WriteBack, ClosingAfterAnEditRederivesLinesItemsAndComposites) {
    Analyse();
    Edit(7, "Cost Code", "C1"); // the same code: the write-back runs all the same
    QStringList shown;
    ASSERT_TRUE(Close(&shown)) << LastErrorText.toStdString();
    EXPECT_EQ(shown,
              QStringList({"Updating resources from array. Please wait", "Updating composites. Please wait",
                           "Updating rates details. Please wait", "Updating main rates. Please wait", ""}));
    // The composite line: 4 x Wall at 1x5x1.1 + 2x2.5 = 10.5 (Cement's adjustment is part of Wall's cost),
    // its own percentages kept; the profit is Wall's, 11.6 gross on 10.5.
    EXPECT_EQ(Sql("SELECT NetRate, BuyRate, Adjust, Discount, Profits, MCD FROM tblRates WHERE ItemID = 2"),
              QStringList({"42|10.5|0|0|10.48|9.48"}));
    EXPECT_EQ(Sql("SELECT NetRate, Profits, MCD FROM tblRates WHERE BillID <> 2 ORDER BY ItemID"),
              QStringList({"8|0|<null>", "12.5|0|<null>", "7.2|10|<null>"}));
    EXPECT_EQ(Sql("SELECT ItemID, [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData ORDER BY ItemID"),
              QStringList({"1|8.00|8|8", "2|42.00|42|46.4", "3|19.70|19.7|20.42", "4|99|99|99"}));
    // Composite 4 costs 10.5, gross 11.6; waste, adjust and discount are cleared.
    EXPECT_EQ(Sql("SELECT SupplyCost, Profits, MCD, Waste, Adjust, Discount FROM tblComposites"),
              QStringList({"10.5|10.48|9.48|0|0|0"}));
}

TEST_F(WriteBack, EditsReachTheResourceAndItsLinesNotTheCompositeOfItsNumber) {
    Analyse();
    Edit(4, "Buy Rate", "12");
    Edit(4, "Description", "Sharp's sand");
    Edit(4, "Supplier", "O'Brien");
    ASSERT_TRUE(Close()) << LastErrorText.toStdString();
    EXPECT_EQ(Sql("SELECT SupplyCost, Description, Supplier, CostCode FROM tblResources WHERE ResID = 4"),
              QStringList({"12|Sharp's sand|O'Brien|C1"}));
    EXPECT_EQ(Sql("SELECT DISTINCT BuyRate, Description, Supplier FROM tblRatesTemp WHERE ResID = 4"),
              QStringList({"12|Sharp's sand|O'Brien"}));
    EXPECT_EQ(
        Sql("SELECT ItemID, BuyRate, NetRate, Description, Supplier FROM tblRates WHERE ResID = 4 ORDER BY "
            "ItemID"),
        QStringList({"1|12|12|Sharp's sand|O'Brien", "2|10.5|42|Wall|Acme"}));
    EXPECT_EQ(Sql("SELECT [Net Rate] FROM tblMainData WHERE ItemID = 1"), QStringList({"12.00"}));
}

TEST_F(WriteBack, OnlyTypedPricesReachTheLibraryCopyAndUnpricedRowsStayUnpriced) {
    // Lime has no price: its rows of composite 4 add nothing, and its detail row shows Buy Rate 1.
    Exec(Open(path), "UPDATE tblResources SET SupplyCost = NULL WHERE ResID = 6");
    Analyse();
    ASSERT_TRUE(model->PriceDefaulted(RowOf(6)));
    ASSERT_FALSE(model->PriceDefaulted(RowOf(7)));
    Edit(6, "Description", "Hydrated lime");
    Edit(7, "Cost Code", "G2"); // its price, unchanged, is written again
    ASSERT_TRUE(Close()) << LastErrorText.toStdString();
    EXPECT_EQ(Sql("SELECT DISTINCT BuyRate, Description FROM tblRatesTemp WHERE ResID = 6"),
              QStringList({"<null>|Hydrated lime"}));
    // Wall cannot be costed without Lime's price: its line keeps its own price (0 here).
    EXPECT_EQ(Sql("SELECT BuyRate, NetRate FROM tblRates WHERE ItemID = 2"), QStringList({"0|0"}));
    EXPECT_EQ(Sql("SELECT ResID, BuyRate, CostCode FROM tblRates WHERE ResID = 7"),
              QStringList({"7|12.5|G2"}));
    EXPECT_EQ(Sql("SELECT ResID, SupplyCost, Description, CostCode FROM tblResources WHERE ResID IN (6, 7) "
                  "ORDER BY ResID"),
              QStringList({"6|<null>|Hydrated lime|C1", "7|12.5|Gravel|G2"}));
    // Composite 4 cannot be costed without Lime's price: it keeps what it had.
    EXPECT_EQ(Sql("SELECT SupplyCost, Waste FROM tblComposites WHERE ResID = 4"), QStringList({"0|7"}));
}

// The write-back lands whole or not at all: a row the bill refuses (here a trigger, as another program's
// hold would), or a rate line with nothing to total, leaves every table exactly as before the close, says in
// words what stopped it, and keeps the edits for another try.
TEST_F(WriteBack, ARefusedRowLeavesTheBillAsItWas) {
    const struct {
        const char* name;
        const char* sql;
        const char* said; // what the message says stopped it
        const char* stage;
    } cases[] = {
        {"item refused",
         "CREATE TRIGGER refuse BEFORE UPDATE ON tblMainData WHEN OLD.ItemID = 3 BEGIN "
         "SELECT RAISE(ABORT, 'item 3 is locked'); END",
         "refused the rates of item 3 \"item\": ", "Updating main rates. Please wait"},
        {"rate line refused",
         "CREATE TRIGGER refuse BEFORE UPDATE OF NetRate ON tblRates WHEN OLD.ItemID = 4 BEGIN "
         "SELECT RAISE(ABORT, 'locked'); END",
         "refused the rate line \"Labour\" of item 3 \"item\": ", "Updating rates details. Please wait"},
        {"resource refused",
         "CREATE TRIGGER refuse BEFORE UPDATE ON tblResources BEGIN SELECT RAISE(ABORT, 'locked'); END",
         "refused the resource \"Gravel\": ", "Updating resources from array. Please wait"},
        // A composite line whose composite has no build-up has nothing to total.
        {"empty composite",
         "INSERT INTO tblComposites (ResID, Description, SupplyCost) VALUES (9, 'Empty', 3);"
         "INSERT INTO tblRates (BillID, ResID, Description, ReqQuantity, SupplyQuant, BuyRate, "
         "Composite) VALUES (3, 9, 'Empty', 1, 1, 3, -1)",
         "the rate line \"Empty\" of item 3 \"item\" has no priced resources to total.",
         "Updating rates details. Please wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
            sqlite3_close(raw);
        }
        Analyse();
        Edit(7, "Buy Rate", "11");
        const QStringList before = Snapshot();
        // Nothing is asked here: the window says the refusal once, with its choices.
        ui::ScriptedAnswers answers;
        QStringList shown;
        bool wrote = true, keepOpen = false;
        EXPECT_TRUE(model->Close([&](const QString& t) { shown << t; }, &wrote, &keepOpen));
        EXPECT_FALSE(wrote);
        EXPECT_TRUE(keepOpen); // nothing is in the bill: the window keeps the edits
        EXPECT_TRUE(answers.Log().isEmpty());
        const QString said = LastErrorText;
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        // The engine's own words for the refusal.
        if (QString(c.sql).startsWith("CREATE TRIGGER")) {
            EXPECT_TRUE(said.contains("locked).")) << said.toStdString();
        }
        EXPECT_FALSE(said.contains("serious error"));
        EXPECT_EQ(shown.value(shown.size() - 1), c.stage);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Sql("SELECT SupplyCost FROM tblResources WHERE ResID = 7"), QStringList({"12.5"}));
        // The edit is still there: once the bill takes it, it lands whole.
        EXPECT_EQ(model->DetailArray->Value(RowOf(7), detailcol::BuyRate).toDouble(), 11);
    }
    // The line mended, the same close lands (the window clears the last refusal before another try).
    Exec(bill.conData(), "DELETE FROM tblRates WHERE ResID = 9");
    LastErrorText.clear();
    ASSERT_TRUE(Close()) << LastErrorText.toStdString();
    EXPECT_EQ(Sql("SELECT BuyRate, NetRate FROM tblRates WHERE ResID = 7"), QStringList({"11|11"}));
    EXPECT_EQ(Sql("SELECT [Net Rate] FROM tblMainData WHERE ItemID = 3"), QStringList({"18.20"}));
}

TEST_F(WriteBack, ACompositeThatCannotBeCostedKeepsItsValues) {
    {
        jet::ConnectionPtr con = Open(path);
        // Composite 20 holds itself; composite 21 a resource without a price. No rate line uses either.
        Exec(con,
             "INSERT INTO tblComposites (ResID, Description, SupplyCost, Waste) VALUES (20, 'Loop', 3, 5), "
             "(21, 'Unpriced', 4, 6)");
        Exec(con, "INSERT INTO tblResources (ResID, Description, SupplyQuant) VALUES (30, 'No price', 1)");
        Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (20, 20, 1, True), "
                  "(21, 30, 1, False)");
    }
    Analyse();
    Edit(7, "Cost Code", "C1");
    ASSERT_TRUE(Close()) << LastErrorText.toStdString();
    EXPECT_EQ(Sql("SELECT ResID, SupplyCost, Waste FROM tblComposites ORDER BY ResID"),
              QStringList({"4|10.5|0", "20|3|5", "21|4|6"}));
    EXPECT_EQ(Sql("SELECT [Gross Rate] FROM tblMainData WHERE ItemID = 2"), QStringList({"46.4"}));
}

// Items whose rates turn on rounding: 5 (quantity 120) has lines of 0.925 and 2.25, so 3.175 as the build-up
// adds them (3.18), 3.17 had each line been rounded to 2 places first; 6 (quantity 3) is rated 32.50 by a
// line of 32.5. Every item's rate is then written by the rate build-up, as the user's last look at it left
// it.
void AddRoundingItems(const jet::ConnectionPtr& con) {
    const qint32 five = Item(con, "120"), six = Item(con, "3");
    ResourceLine(
        con, five,
        {.resId = 11, .req = 1, .buyRate = 0.925, .supply = 1, .description = "Ties", .supplier = {}});
    ResourceLine(
        con, five,
        {.resId = 12, .req = 1, .buyRate = 2.25, .supply = 1, .description = "Mortar", .supplier = {}});
    ResourceLine(
        con, six,
        {.resId = 13, .req = 1, .buyRate = 32.5, .supply = 1, .description = "Lintel", .supplier = {}});
    Exec(con, "UPDATE tblResources SET SupplyCost = 0.925 WHERE ResID = 11");
    Exec(con, "UPDATE tblResources SET SupplyCost = 2.25 WHERE ResID = 12");
    Exec(con, "UPDATE tblResources SET SupplyCost = 32.5 WHERE ResID = 13");
    // The composite line priced as its build-up stands: 4 x 10.5 = 42, as its leaves give.
    Exec(con, "UPDATE tblRates SET BuyRate = 10.5 WHERE Composite = True");
}

// What the rate build-up writes for every item with lines, as if each were opened and closed in it.
void BuildUpEveryItem(const jet::ConnectionPtr& con) {
    for (const QString& id : Rows(con, "SELECT DISTINCT BillID FROM tblRates ORDER BY BillID")) {
        RateLines lines;
        lines.conData = con;
        lines.lngBillId = id.toInt();
        lines.strRateType = "bill";
        ASSERT_EQ(lines.LoadRates(), 0);
        lines.UpdateBill();
    }
}

// Looking at the analysis changes no rate; a write-back totals the items as the build-up does, so that the
// two windows agree to the penny and typed "32.50" stays so; the contract value is the bill's net.
TEST_F(WriteBack, RatesAreTheBuildUpsToThePenny) {
    AddRoundingItems(Open(path));
    BuildUpEveryItem(Open(path));
    const QString items =
        "SELECT ItemID, [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData ORDER BY ItemID";
    QStringList built = Rows(Open(path), items);
    ASSERT_EQ(Rows(Open(path), "SELECT [Net Rate] FROM tblMainData WHERE ItemID IN (5, 6) ORDER BY ItemID"),
              QStringList({"3.18", "32.50"}));
    const QString netTotal = "SELECT Sum(jetnum(Quantity) * NetRateVal) FROM tblMainData WHERE ItemID IN "
                             "(SELECT BillID FROM tblRates)";
    const double billNet = Rows(Open(path), netTotal).value(0).toDouble();

    Analyse();
    EXPECT_EQ(model->ContractText(1, 2), vb::Format(billNet, "Fixed"));
    const QStringList before = Snapshot();
    QStringList shown;
    bool wrote = false;
    EXPECT_TRUE(model->Close([&](const QString& t) { shown << t; }, &wrote));
    EXPECT_TRUE(wrote) << "nothing was left unsaved";
    EXPECT_TRUE(shown.isEmpty()) << "no write-back ran";
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Sql(items), built);

    // An edit that changes no price: the write-back runs and leaves every net rate as the build-up wrote it
    // (the composite's gross takes its resources' profit).
    model.reset();
    bill.Close();
    Analyse();
    Edit(12, "Description", "Mortar mix");
    ASSERT_TRUE(Close()) << LastErrorText.toStdString();
    const QString nets = "SELECT ItemID, [Net Rate], NetRateVal FROM tblMainData ORDER BY ItemID";
    EXPECT_EQ(Sql(nets), built.replaceInStrings(QRegularExpression("\\|[^|]*$"), ""));
    EXPECT_EQ(Sql(netTotal).value(0).toDouble(), billNet);
    // And the build-up, opened after it, agrees with every rate it wrote.
    const QStringList written = Sql(items);
    BuildUpEveryItem(bill.conData());
    EXPECT_EQ(Sql(items), written);
}

TEST_F(WriteBack, NothingIsDueWithoutResourcedItems) {
    Exec(Open(path), "DELETE FROM tblRates");
    ASSERT_EQ(bill.Connect(path), 0);
    ASSERT_EQ(SetupTempRates(), 0);
    model = std::make_unique<ResAnalysisModel>(bill.conData());
    ui::ScriptedAnswers answers;
    answers.Expect("This bill has no resourced items", ui::vbOK);
    ASSERT_EQ(model->SetupResAnalysis(), ResAnalysisModel::Setup::Closed);
    const QStringList before = Snapshot();
    bool wrote = true;
    EXPECT_FALSE(model->Close({}, &wrote));
    EXPECT_FALSE(wrote);
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
