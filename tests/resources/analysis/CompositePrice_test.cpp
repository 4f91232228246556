// A composite has one price wherever it is read: the rate build-up, the analysis's explosion and write-back,
// and the resource library update all price its build-up lines as rate lines of their resources (each with
// its own waste, adjustment and discount), sub-composites level by level, and a composite rate line's own
// percentages on top. Figures worked out by hand.

#include "AnalysisFixture.h"
#include "bill/BillOpen.h"
#include "calc/ItemAmount.h"
#include "calc/Money.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"
#include "rates/CompositeTotals.h"
#include "rates/RateBuildSetup.h"
#include "rates/RateLines.h"
#include "resources/ResLibrary.h"
#include "resources/ResourceAnalysis.h"
#include "resources/analysis/ResAnalysisModel.h"
#include "resources/analysis/ResLibraryUpdate.h"

#include <QDate>

namespace {

using namespace anfx;
using testsupport::Rows;

constexpr qint32 kLabourer = 1, kPost = 2, kBolts = 3, kPaint = 4;

// What the Fence bill's detail rows say beside its summary: each row is its whole quantity at its rate, while
// the bill rounds the panels' 4.756 to 4.76 before 288 multiplies it.
const QString kFenceRowsNote =
    "The detail rows come to 1,471.44 where the bill's resourced items come to 1,472.59. Unrounded, the rows "
    "come to 1,471.44: the bill rounds each item's rate to the penny before its quantity multiplies it, "
    "which "
    "adds 1.15 to the bill's figure.";

// A resource of the file's copy: its price for its supply quantity and its own percentages.
void Resource(const jet::ConnectionPtr& con, qint32 id, const char* description, double cost, double supply,
              double waste, double adjust = 0, double discount = 0) {
    Exec(con,
         "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyQuant, SupplyCost, "
         "Waste, Adjust, Discount, Profits, CostCode) VALUES (?,'Mat','Gen','Bulk',?,'nr',?,?,?,?,?,0,'C1')",
         {id, description, supply, cost, waste, adjust, discount});
}

// Labourer 18.50/hr; Timber post 12.00/nr with 10 % waste.
void FenceResources(const jet::ConnectionPtr& con) {
    Resource(con, kLabourer, "Labourer", 18.5, 1, 0);
    Resource(con, kPost, "Timber post", 12, 1, 10);
}

// One item's build-up made in the rate build-up: a line per (resource or composite, quantity), then the
// item's rate written as the window writes it on closing.
QString BuildUp(const jet::ConnectionPtr& con, qint32 item,
                const QList<std::tuple<qint32, bool, QString>>& lines, double* net = nullptr) {
    RateLines rates;
    rates.conData = con;
    rates.lngBillId = item;
    rates.strRateType = "bill";
    for (const auto& [id, composite, quantity] : lines)
        EXPECT_EQ(rates.AddLineToRate(id, composite), 0);
    EXPECT_EQ(rates.LoadRates(), 0);
    int row = 0;
    for (const auto& [id, composite, quantity] : lines)
        EXPECT_TRUE(rates.EditCell(++row, "Required Quantity", quantity));
    rates.UpdateBill();
    if (net) *net = rates.totals.NetValue();
    return Rows(con, QString("SELECT [Net Rate] FROM tblMainData WHERE ItemID = %1").arg(item)).value(0);
}

class CompositePrice : public ::testing::Test {
protected:
    void SetUp() override {
        vb::SetNumberSeparators('.', ',');
        NewFile();
    }
    // A new bill, the last one closed.
    void NewFile() {
        model.reset();
        bill.Close();
        path = dir.file(QString("job%1.dvp").arg(bills++));
        NewBill(path);
    }
    void TearDown() override {
        model.reset();
        bill.Close();
        vb::ResetNumberSeparators();
    }

    // The bill: 7 m3 at 0.5 hr + 0.4 nr, stored as composite "Fence" at its rate; 288 m2 at
    // 0.2 Fence + 0.1 hr.
    void FenceBill() {
        jet::ConnectionPtr con = Open(path);
        FenceResources(con);
        posts = Item(con, "7");
        double rate = 0;
        ASSERT_EQ(BuildUp(con, posts, {{kLabourer, false, "0.5"}, {kPost, false, "0.4"}}, &rate), "14.53");
        NewComposite fence{"Fence", "F1", rate, "Fencing", "Gen", "Gen"};
        ASSERT_EQ(AddCompositeToPriceBook(con, fence, con, posts, &fenceId), 0);
        panels = Item(con, "288");
        ASSERT_EQ(BuildUp(con, panels, {{fenceId, true, "0.2"}, {kLabourer, false, "0.1"}}), "4.76");
    }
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
    void Close() {
        bool wrote = false;
        ASSERT_TRUE(model->Close({}, &wrote));
        ASSERT_TRUE(wrote) << LastErrorText.toStdString();
    }
    QStringList Sql(const QString& sql) { return Rows(bill.conData(), sql); }
    QStringList ItemRates() {
        return Sql(QString("SELECT [Net Rate] FROM tblMainData WHERE ItemID IN (%1, %2) ORDER BY ItemID")
                       .arg(posts)
                       .arg(panels));
    }
    double FenceCost() {
        return Sql(QString("SELECT SupplyCost FROM tblComposites WHERE ResID = %1").arg(fenceId))
            .value(0)
            .toDouble();
    }

    testsupport::TempDir dir;
    QString path;
    int bills = 0;
    HeadlessBillOpen bill;
    std::unique_ptr<ResAnalysisModel> model;
    qint32 posts = 0, panels = 0, fenceId = 0;
};

TEST_F(CompositePrice, TheAnalysisIsTheBillsMoneyAndAnEditMovesOnlyWhatItChanges) {
    struct Case {
        qint32 resource;
        QString posts, panels;
        double fence;
    } cases[] = {
        // Fence 0.5 x 20 + 0.4 x 1.1 x 12 = 15.28; 0.2 x 15.28 + 0.1 x 20 = 5.056.
        {kLabourer, "15.28", "5.06", 15.28},
        // Fence 0.5 x 18.5 + 0.4 x 1.1 x 20 = 18.05; 0.2 x 18.05 + 0.1 x 18.5 = 5.46.
        {kPost, "18.05", "5.46", 18.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        NewFile();
        FenceBill();
        Analyse();
        // 7 x 14.53 + 288 x 4.76: the post's waste inside Fence is counted.
        EXPECT_EQ(model->ContractText(1, 2), vb::Format(1472.59, "Fixed"));
        const int post = RowOf(kPost);
        EXPECT_EQ(model->DetailText(post, detailcol::Waste), "10.00");
        // Buy Qty 7 x 0.4 x 1.1 + 288 x 0.2 x 0.4 x 1.1.
        EXPECT_NEAR(model->DetailArray->Value(post, detailcol::BuyQty).toDouble(), 3.08 + 25.344, 1e-9);
        EXPECT_EQ(model->BillDifference(), kFenceRowsNote);
        // Every row is its quantity to buy at its rate, to the penny.
        for (int r = 0; r < model->DetailArray->Count(1); ++r) {
            const auto figure = [&](int col) { return model->DetailArray->Value(r, col).toDouble(); };
            EXPECT_EQ(
                model->DetailText(r, detailcol::NetTotal),
                vb::Format(itemamount::ItemAmount(figure(detailcol::BuyQty), figure(detailcol::ItemRate)),
                           "0.00"))
                << r;
        }
        Edit(c.resource, "Buy Rate", "20");
        Close();
        EXPECT_EQ(ItemRates(), QStringList({c.posts, c.panels}));
        EXPECT_NEAR(FenceCost(), c.fence, 1e-9);
        // The line that uses Fence keeps its own percentages and takes Fence's new cost.
        EXPECT_EQ(Sql(QString("SELECT Waste, Adjust, Discount FROM tblRates WHERE Composite = True")),
                  QStringList({"0|0|0"}));
        EXPECT_EQ(Sql("SELECT Waste FROM tblResources WHERE ResID = 2"), QStringList({"10"}));
    }
}

// Percentages stored as empty or blank texts, on the rate lines and on the resources, are none, as empty ones
// are: the analysis is the bill's money, and its write-back prices the lines so.
TEST_F(CompositePrice, APercentageStoredAsBlankTextIsNone) {
    NewFile();
    FenceBill();
    {
        jet::ConnectionPtr con = Open(path);
        Exec(con, "UPDATE tblRates SET Waste = '' WHERE Waste = 0");
        Exec(con, "UPDATE tblRates SET Adjust = '  ', Discount = ''");
        Exec(con, "UPDATE tblResources SET Adjust = ' ', Discount = ''");
    }
    Analyse();
    EXPECT_EQ(model->ContractText(1, 2), vb::Format(1472.59, "Fixed"));
    EXPECT_EQ(model->BillDifference(), kFenceRowsNote);
    Edit(kLabourer, "Buy Rate", "20");
    Close();
    EXPECT_EQ(ItemRates(), QStringList({"15.28", "5.06"}));
    EXPECT_NEAR(FenceCost(), 15.28, 1e-9);
}

// A bill whose Fence line was priced by the older rule, the post's waste left out (0.5 x 18.50 + 0.4 x 12.00
// = 14.05; 288 m2 at 4.66): the analysis prices it from the resources and says why it is not the bill.
TEST_F(CompositePrice, AnAnalysisThatCannotBeTheBillSaysWhy) {
    FenceBill();
    {
        jet::ConnectionPtr con = Open(path);
        Exec(con, "UPDATE tblRates SET BuyRate = 14.05 WHERE Composite = True");
        ASSERT_EQ(BuildUp(con, panels, {}), "4.66");
    }
    Analyse();
    EXPECT_EQ(model->ContractText(1, 2), vb::Format(1472.59, "Fixed"));
    EXPECT_EQ(
        model->BillDifference(),
        kFenceRowsNote +
            " The analysis totals 1,472.59 where the bill's rates make 1,443.79: 1 item(s) are stored at a "
            "rate "
            "their lines no longer cost (a composite priced before its resources' waste was counted, or "
            "changed since). Closing after an edit prices them from their resources.");
    // Any edit re-prices the line from Fence's build-up.
    Edit(kLabourer, "Description", "Labourer (general)");
    Close();
    EXPECT_EQ(ItemRates(), QStringList({"14.53", "4.76"}));
}

// Update Res Lib carries every resource of the analysis, edited or not, into the library: a library priced
// at Labourer 17.00 and Timber post 11.00 takes the bill's 18.50 and 12.00, and Fence is re-costed at them
// (0.5 x 18.50 + 0.4 x 1.1 x 12.00). A resource the analysis does not hold is left alone.
TEST_F(CompositePrice, UpdateResLibWritesEveryAnalysedResourceAndRecostsTheComposites) {
    const struct {
        const char* name;
        const char* description; // typed for the post, or nullptr
        const char* post;
    } cases[] = {
        {"untouched", nullptr, "2|12|10|0|0|Timber post|C1|1"},
        {"a description typed", "Post, treated", "2|12|10|0|0|Post, treated|C1|1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewFile();
        FenceBill();
        const QString lib = dir.file(QString("prices%1.dvr").arg(bills));
        ASSERT_EQ(CreateJetDatabase(lib), 0);
        {
            jet::ConnectionPtr con = Open(lib);
            ASSERT_EQ(CreateResourceTables(con), 0);
            Resource(con, kLabourer, "Labourer", 17, 1, 0);
            Resource(con, kPost, "Timber post", 11, 1, 10);
            Resource(con, kPaint, "Paint", 8, 1, 0);
            Exec(con, "UPDATE tblResources SET CostCode = 'L'");
            Exec(con, "INSERT INTO tblComposites (ResID, Description, SupplyCost) VALUES (?, 'Fence', 13.34)",
                 {fenceId});
            Exec(con,
                 "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (?, 1, 0.5, False), "
                 "(?, 2, 0.4, False)",
                 {fenceId, fenceId});
        }
        Analyse();
        if (c.description) Edit(kPost, "Description", c.description);
        ui::ScriptedAnswers answers;
        answers.Expect("Resource library updated", ui::vbOK);
        ASSERT_EQ(ResLibraryUpdate(*model).UpdateLibrary(lib), ResLibraryUpdate::Result::Updated);
        EXPECT_EQ(answers.Log().value(0).prompt, "Resource library updated"); // nothing was kept back
        EXPECT_EQ(Rows(Open(lib), "SELECT ResID, SupplyCost, Waste, Adjust, Discount, Description, CostCode, "
                                  "[Date] IS NOT NULL FROM tblResources ORDER BY ResID"),
                  QStringList({"1|18.5|0|0|0|Labourer|C1|1", c.post, "4|8|0|0|0|Paint|L|0"}));
        EXPECT_TRUE(Rows(Open(lib), "SELECT [Date] FROM tblResources WHERE ResID = 1")
                        .value(0)
                        .startsWith(QDate::currentDate().toString(Qt::ISODate)));
        EXPECT_NEAR(Rows(Open(lib), "SELECT SupplyCost FROM tblComposites").value(0).toDouble(), 14.53, 1e-9);
    }
}

// Build-ups with hand-worked costs, each read by every path that costs a composite. Bolts are 30.00 a box of
// 100 with 5 % waste and 10 % discount (0.2835 a bolt as a line prices it); paint 8.00 with 25 % adjustment
// (10.00 a tin).
TEST_F(CompositePrice, EveryPathCostsABuildUpAsTheRateBuildUpPricesItsLines) {
    struct Build {
        qint32 id;
        const char* name;
        QList<std::tuple<qint32, double, bool>> lines; // component, quantity, composite
        double cost;
    };
    const Build builds[] = {
        {10, "Gang", {{kLabourer, 2, false}}, 37.00},                                       // no waste
        {11, "Fence", {{kLabourer, 0.5, false}, {kPost, 0.4, false}}, 14.53},               // 9.25 + 5.28
        {12, "Bolt set", {{kBolts, 20, false}}, 5.67},                                      // 20 x 0.2835
        {13, "Gate", {{11, 1, true}, {kBolts, 20, false}}, 20.20},                          // 14.53 + 5.67
        {14, "Run", {{13, 2, true}, {kLabourer, 0.1, false}, {kPaint, 0.5, false}}, 47.25}, // 40.4+1.85+5
    };
    // Composite lines of the bill with their own percentages on top of the composite's cost.
    const struct {
        qint32 composite;
        double req, waste, discount;
        double net; // the line's net as the bill prices it
    } lines[] = {
        {11, 1, 0, 0, 14.53},
        {13, 2, 5, 0, 42.42},  // 2 x 1.05 x 20.20
        {14, 1, 0, 20, 37.80}, // 47.25 x 0.8
    };
    const auto fill = [&](const jet::ConnectionPtr& con) {
        FenceResources(con);
        Resource(con, kBolts, "Bolts", 30, 100, 5, 0, 10);
        Resource(con, kPaint, "Paint", 8, 1, 0, 25);
        for (const Build& b : builds) {
            // Stored at a cost of the older rule, which left the resources' waste out.
            Exec(con,
                 "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost, Waste, Adjust, Discount) "
                 "VALUES (?,?,'nr',1,0,0,0)",
                 {b.id, b.name});
            for (const auto& [sid, squant, composite] : b.lines)
                Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (?,?,?,?)",
                     {b.id, sid, squant, composite});
        }
    };
    const QString lib = dir.file("prices.dvr");
    ASSERT_EQ(CreateJetDatabase(lib), 0);
    {
        jet::ConnectionPtr con = Open(lib);
        ASSERT_EQ(CreateResourceTables(con), 0);
        fill(con);
        con = Open(path);
        fill(con);
        for (const auto& l : lines) {
            const qint32 item = Item(con, "1");
            Exec(
                con,
                "INSERT INTO tblRates (BillID, ResID, Description, ReqQuantity, SupplyQuant, BuyRate, Waste, "
                "Adjust, Discount, Profits, Composite) VALUES (?,?,'line',?,1,1,?,0,?,0,True)",
                {item, l.composite, l.req, l.waste, l.discount});
        }
    }

    // The rate build-up's costing.
    for (const Build& b : builds) {
        double net = 0, gross = 0;
        ASSERT_EQ(GetCompositeTotals(b.id, 1, net, gross, Open(path)), 0) << b.name;
        EXPECT_NEAR(net, b.cost, 1e-9) << b.name;
    }
    // The explosion: each composite line's rows add up to the line's money.
    Analyse();
    for (const auto& l : lines) {
        const QString sum =
            QString("SELECT SUM(t.ReqQuantity * t.BuyRate / t.SupplyQuant * (1 + t.Waste / 100) * "
                    "(1 + t.Adjust / 100) * (1 - t.Discount / 100)) FROM tblRatesTemp AS t "
                    "INNER JOIN tblRates AS r ON t.ItemID = r.ItemID WHERE r.ResID = %1 AND "
                    "r.Composite = True")
                .arg(l.composite);
        EXPECT_NEAR(Sql(sum).value(0).toDouble(), l.net, 1e-9) << l.composite;
    }
    // The write-back: every composite re-costed, every composite line priced at it with its own percentages.
    Edit(kPaint, "Description", "Paint, gloss");
    Close();
    for (const Build& b : builds)
        EXPECT_NEAR(Sql(QString("SELECT SupplyCost FROM tblComposites WHERE ResID = %1").arg(b.id))
                        .value(0)
                        .toDouble(),
                    b.cost, 1e-9)
            << b.name;
    EXPECT_EQ(Sql("SELECT [Net Rate] FROM tblMainData ORDER BY ItemID"),
              QStringList({"14.53", "42.42", "37.80"}));
    // The library update, with nothing edited: the composites re-costed, the resources' prices and
    // percentages as the bill holds them, which are the library's.
    model.reset();
    bill.Close();
    const QString prices = "SELECT ResID, SupplyCost, SupplyQuant, Waste, Adjust, Discount FROM tblResources "
                           "ORDER BY ResID";
    const QStringList resources = Rows(Open(lib), prices);
    Analyse();
    ui::ScriptedAnswers answers;
    answers.Expect("Resource library updated", ui::vbOK);
    ASSERT_EQ(ResLibraryUpdate(*model).UpdateLibrary(lib), ResLibraryUpdate::Result::Updated);
    EXPECT_EQ(Rows(Open(lib), prices), resources);
    for (const Build& b : builds)
        EXPECT_NEAR(
            Rows(Open(lib), QString("SELECT SupplyCost FROM tblComposites WHERE ResID = %1").arg(b.id))
                .value(0)
                .toDouble(),
            b.cost, 1e-9)
            << b.name;
    // The library editor's build tab lists each composite at the walk's cost, unrounded, and stores that.
    ResLibrary editor;
    editor.strLibName = lib;
    editor.SetupResLibrary();
    for (const Build& b : builds) {
        editor.lngCompositeID = b.id;
        editor.UpdateCompBuild();
        EXPECT_NEAR(editor.dblCompositeCost, b.cost, 1e-9) << b.name;
        EXPECT_EQ(editor.txtRate, QString::number(b.cost, 'f', 2)) << b.name;
    }
    editor.Close();
}

// One library, one bill, one build-up held wrong in each case; every path that costs a composite refuses it
// with the same words, naming the composite or the resource by its description: the rate build-up's
// calculator, its adding of a composite line, the analysis's explosion, and the library editor's build tab.
TEST_F(CompositePrice, ABuildUpThatCannotBeCostedIsRefusedInTheSameWordsOnEveryPath) {
    struct Case {
        const char* name;
        const char* change;
        int number;
        QString words;
    };
    const Case cases[] = {
        {"a composite built from itself",
         "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (20, 21, 1, True)", 28,
         "Fence is built from itself"},
        {"a percentage that is no number", "UPDATE tblResources SET Waste = 'x' WHERE ResID = 2", 13,
         "The waste of Timber post is not a number: x"},
        {"a quantity that is no number", "UPDATE tblCompBuild SET Squant = 'lots' WHERE DID = 20 AND SID = 2",
         13, "The quantity of a build-up line of Fence is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewFile();
        const QString lib = dir.file(QString("lib%1.dvr").arg(bills));
        ASSERT_EQ(CreateJetDatabase(lib), 0);
        // Fence: 0.5 Labourer + 0.4 Timber post; Gate: 1 Fence + 1 Labourer.
        for (const QString& file : {path, lib}) {
            jet::ConnectionPtr con = Open(file);
            if (file == lib) {
                ASSERT_EQ(CreateResourceTables(con), 0);
            }
            FenceResources(con);
            for (const auto& [id, name] : {std::pair{20, "Fence"}, std::pair{21, "Gate"}})
                Exec(con,
                     "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (?,?,'nr',1)",
                     {id, name});
            const QVariantList lines[] = {{20, kLabourer, 0.5, false},
                                          {20, kPost, 0.4, false},
                                          {21, 20, 1, true},
                                          {21, kLabourer, 1, false}};
            for (const QVariantList& line : lines)
                Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (?,?,?,?)", line);
            Exec(con, c.change);
        }
        jet::ConnectionPtr con = Open(path);

        double net = -1, gross = -1;
        CalcError err;
        EXPECT_EQ(GetCompositeTotals(20, 1, net, gross, con, &err), c.number);
        EXPECT_EQ(err.description, c.words);

        const qint32 item = Item(con, "1");
        RateLines rates;
        rates.conData = con;
        rates.lngBillId = item;
        rates.strRateType = "bill";
        rates.itemDesc = "Fencing";
        {
            ui::ScriptedAnswers answers;
            answers.Expect(c.words + ": it is not added to the item Fencing.", ui::vbOK);
            EXPECT_EQ(rates.AddLineToRate(20, true), c.number);
        }
        EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblRates"), QStringList{"0"});

        Exec(con,
             "INSERT INTO tblRates (BillID, ResID, Description, ReqQuantity, SupplyQuant, BuyRate, Waste, "
             "Adjust, Discount, Profits, Composite) VALUES (?, 20, 'Fence', 1, 1, 1, 0, 0, 0, 0, True)",
             {item});
        EXPECT_EQ(SetupTempRates(con), c.number);
        EXPECT_EQ(LastErrorText, c.words);

        // The build tab shows no total for Fence and stores nothing.
        ResLibrary editor;
        editor.strLibName = lib;
        editor.SetupResLibrary();
        editor.lngCompositeID = 20;
        editor.lblComposite = "Fence";
        editor.UpdateCompBuild();
        EXPECT_EQ(editor.txtRate, "");
        {
            ui::ScriptedAnswers answers;
            answers.Expect(c.words, ui::vbOK);
            editor.EditBuildQuantity(1, "2");
            EXPECT_EQ(answers.Log().size(), 1u);
        }
        editor.Close();
        EXPECT_EQ(Rows(Open(lib), "SELECT SupplyCost FROM tblComposites ORDER BY ResID"),
                  QStringList({"1", "1"}));
    }
}

// The build tab and the roll-up store one figure for a composite: the walk's, not its 2-place text. A
// resource of 10.00 for 3 makes the composite named "Part" cost 3.333…; Half, built of half of it, 1.666…
TEST_F(CompositePrice, TheBuildTabAndTheRollUpStoreTheSameUnroundedCost) {
    const QString lib = dir.file("third.dvr");
    ASSERT_EQ(CreateJetDatabase(lib), 0);
    {
        jet::ConnectionPtr con = Open(lib);
        ASSERT_EQ(CreateResourceTables(con), 0);
        Resource(con, 1, "Board", 10, 3, 0);
        Exec(con,
             "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (5, 'Part', 'nr', 0), "
             "(6, 'Half', 'nr', 0)");
        Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (5, 1, 1, False), (6, 5, 1, "
                  "True)");
    }
    ResLibrary editor;
    editor.strLibName = lib;
    editor.SetupResLibrary();
    editor.lngCompositeID = 6;
    editor.lblComposite = "Half";
    editor.UpdateCompBuild();
    ASSERT_TRUE(editor.EditBuildQuantity(1, "0.5"));
    EXPECT_EQ(editor.txtRate, "1.67");
    EXPECT_DOUBLE_EQ(editor.xBuild->Value(1, ResLibrary::kBuildExtendedRate).toDouble(), 0.5 * 10.0 / 3);
    const auto stored = [&] {
        return Rows(Open(lib), "SELECT SupplyCost FROM tblComposites WHERE ResID = 6").value(0).toDouble();
    };
    EXPECT_DOUBLE_EQ(stored(), 0.5 * 10.0 / 3);
    // The roll-up after a new price stores the walk's figure as well.
    ASSERT_EQ(OpenRecordset(editor.rsResDetails, editor.ResLibraryConnection,
                            "SELECT * FROM tblResources WHERE ResID = 1", false),
              0);
    editor.rsResDetails->SetValue("SupplyCost", 20);
    ASSERT_TRUE(editor.ResourceEdited(nullptr));
    EXPECT_DOUBLE_EQ(stored(), 0.5 * 20.0 / 3);
    editor.Close();
}

} // namespace

namespace {

// A bill whose rate line holds a waste, adjustment or discount that is not a number ("x"): every path that
// prices the line refuses it in the one wording, naming the item and the line, and nothing it writes takes
// the figure as 0. Fence (0.5 Labourer + 0.4 Timber post) is priced on the item "Fencing" by a composite
// line and a resource line; one of them holds the "x".
TEST_F(CompositePrice, ARateLinePercentageThatIsNoNumberIsRefusedByNameOnEveryPath) {
    const struct {
        const char* column;
        const char* what;
        bool composite; // the composite line holds it, else the resource line
    } cases[] = {
        {"Waste", "waste", false},
        {"Adjust", "adjustment", true},
        {"Discount", "discount", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        NewFile();
        jet::ConnectionPtr con = Open(path);
        FenceResources(con);
        Exec(con,
             "INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (20, 'Fence', 'nr', "
             "14.53)");
        Exec(con,
             "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (20, 1, 0.5, False), (20, 2, "
             "0.4, False)");
        Exec(con, "INSERT INTO tblMainData ([Level], Description, Quantity, [Actual Quantity], [Net Rate], "
                  "NetRateVal) VALUES (1, 'Fencing', '10', '10', '33.03', 33.03)");
        const qint32 item = qint32(con->LastInsertId());
        Exec(con,
             "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
             "SupplyQuant, "
             "BuyRate, Waste, Adjust, Discount, Profits, CostCode, Composite) VALUES (?, 20, 'Mat', 'Gen', "
             "'Gen', "
             "'Fence', 'nr', 1, 1, 14.53, 0, 0, 0, 0, 'C1', True), (?, 1, 'Lab', 'Gen', 'Gen', 'Labourer', "
             "'hr', "
             "1, 1, 18.5, 0, 0, 0, 0, 'C1', False)",
             {item, item});
        Exec(con, QString("UPDATE tblRates SET %1 = 'x' WHERE Composite = %2")
                      .arg(c.column, c.composite ? "True" : "False"));
        const QString words =
            QString("The %1 of the rate line \"%2\" of item %3 \"Fencing\" is not a number: x")
                .arg(c.what, c.composite ? "Fence" : "Labourer")
                .arg(item);
        const QStringList stored = Rows(con, "SELECT ItemID, Waste, Adjust, Discount, NetRate FROM tblRates "
                                             "ORDER BY ItemID");
        const QString rate = "SELECT [Net Rate], NetRateVal FROM tblMainData";

        // The rate build-up: opened, it shows the lines and says why the rate is not written; closed, it
        // writes nothing.
        RateLines rates;
        rates.conData = con;
        rates.lngBillId = item;
        rates.strRateType = "bill";
        rates.itemDesc = "Fencing";
        {
            ui::ScriptedAnswers answers;
            answers.Expect(words + ". The line is shown with what it holds; the item's rate is not written "
                                   "until its percentage is corrected here.",
                           ui::vbOK);
            EXPECT_TRUE(rates.Activate());
            EXPECT_EQ(rates.LineCount(), 2);
            EXPECT_TRUE(rates.Unload());
            EXPECT_EQ(answers.Log().size(), 1u);
        }
        EXPECT_EQ(Rows(con, rate), QStringList({"33.03|33.03"}));

        // The composite calculator, when the composite's line holds it.
        double net = -1, gross = -1;
        CalcError err;
        EXPECT_EQ(GetCompositeTotals(20, 1, net, gross, con, &err), c.composite ? 13 : 0);
        if (c.composite) {
            EXPECT_EQ(err.description, words);
        }

        // The rate work table every resource total reads: the analysis, the report run and the resource
        // workbook rebuild it first.
        EXPECT_EQ(SetupTempRates(con), 13);
        EXPECT_EQ(LastErrorText, words);

        // The analysis's write-back, with the figure stored after the analysis was opened.
        Exec(con, QString("UPDATE tblRates SET %1 = 0").arg(c.column));
        Analyse();
        Exec(bill.conData(), QString("UPDATE tblRates SET %1 = 'x' WHERE Composite = %2")
                                 .arg(c.column, c.composite ? "True" : "False"));
        Edit(kLabourer, "Buy Rate", "20");
        bool wrote = true, keepOpen = false;
        ASSERT_TRUE(model->Close({}, &wrote, &keepOpen));
        EXPECT_FALSE(wrote);
        EXPECT_TRUE(keepOpen);
        EXPECT_EQ(LastErrorText, words + ". Nothing was written; correct the line's percentage.");
        EXPECT_EQ(Sql(rate), QStringList({"33.03|33.03"}));
        EXPECT_EQ(Sql("SELECT ItemID, Waste, Adjust, Discount, NetRate FROM tblRates ORDER BY ItemID"),
                  stored);
    }
}

} // namespace

namespace {

// Past 2^53 pence a double of pounds no longer holds the pence: the analysis's net and gross totals are the
// bill's to the penny all the same, from 10^14 up.
TEST_F(CompositePrice, TheAnalysisTotalsAreTheBillsToThePennyPastTenToTheFourteen) {
    const struct {
        const char* quantity;
        const char *first, *second;
    } cases[] = {{"3", "40000000000000.43", "43382484558558.42"}, {"9", "99999999999999.99", "12345.67"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        NewFile();
        itemamount::Money bill;
        {
            jet::ConnectionPtr con = Open(path);
            FenceResources(con);
            for (const char* rate : {c.first, c.second}) {
                const qint32 item = Item(con, c.quantity);
                Exec(con, "UPDATE tblMainData SET [Net Rate] = ?, NetRateVal = ? WHERE ItemID = ?",
                     {rate, QString(rate).toDouble(), item});
                Exec(
                    con,
                    "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
                    "SupplyQuant, BuyRate, Waste, Adjust, Discount, Profits, CostCode, Composite) VALUES (?, "
                    "1, "
                    "'Lab', 'Gen', 'Gen', 'Labourer', 'hr', 1, 1, ?, 0, 0, 0, 0, 'C1', False)",
                    {item, rate});
                bill += itemamount::ItemMoney(QString(c.quantity).toDouble(), QString(rate).toDouble());
            }
        }
        const QString total = itemamount::Format(bill, "Fixed");
        ASSERT_GT(bill, itemamount::Money::FromPence(10000000000000000)); // past 10^14
        Analyse();
        EXPECT_EQ(model->ContractText(1, 2), total);
        EXPECT_EQ(model->ContractText(3, 2), total);
        EXPECT_EQ(model->SummaryText(model->SummaryArray->Count(1), sumcol::NetTotal), total);
    }
}

// Money past what a bill can hold in the analysis: a rate line stored with a waste of 1e300 (an older file)
// shows its money in words, never as a figure, and closing after an edit writes nothing; a price typed that
// would bring a resource there is refused where it is typed.
TEST_F(CompositePrice, TheAnalysisSaysMoneyPastTheLimitInWordsAndStoresNone) {
    const QString limit = "more than 92,233,720,368,547,758.07";
    jet::ConnectionPtr con = Open(path);
    FenceResources(con);
    const qint32 item = Item(con, "10");
    Exec(con, "UPDATE tblMainData SET [Net Rate] = '18.50', NetRateVal = 18.5");
    Exec(con,
         "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
         "SupplyQuant, "
         "BuyRate, Waste, Adjust, Discount, Profits, CostCode, Composite) VALUES (?, 1, 'Lab', 'Gen', 'Gen', "
         "'Labourer', 'hr', 1, 1, 18.5, 1e300, 0, 0, 0, 'C1', False), (?, 2, 'Mat', 'Gen', 'Gen', "
         "'Timber post', 'nr', 1, 1, 12, 0, 0, 0, 0, 'C1', False)",
         {item, item});
    con.reset();
    Analyse();
    const int labourer = RowOf(kLabourer);
    EXPECT_EQ(model->DetailText(labourer, detailcol::NetTotal), limit);
    EXPECT_EQ(model->DetailText(labourer, detailcol::Waste), vb::Format(1e300, "Fixed")); // as stored
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(model->ContractText(r, 2), limit) << r;
    const int totals = model->SummaryArray->Count(1);
    EXPECT_EQ(model->SummaryText(totals, sumcol::NetTotal), limit);
    EXPECT_EQ(model->SummaryText(totals, sumcol::POC), "");
    EXPECT_TRUE(model->BillDifference().startsWith("The analysis totals " + limit + " where"));

    // A price typed for the post that would bring it past the limit is refused, naming it and what it keeps.
    {
        ui::ScriptedAnswers answers;
        answers.Expect(
            "The Buy Rate typed for Timber post was not kept: the resource would come to more money "
            "than a bill can hold (" +
                limit + "). It keeps 12.",
            ui::vbOK);
        EXPECT_FALSE(model->CheckDetailEdit(RowOf(kPost), detailcol::BuyRate, "1e300"));
        EXPECT_EQ(answers.Log().size(), 1u);
    }
    // Closing after an edit writes nothing.
    Edit(kPost, "Buy Rate", "13");
    bool wrote = true, keepOpen = false;
    ASSERT_TRUE(model->Close({}, &wrote, &keepOpen));
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(keepOpen);
    EXPECT_EQ(LastErrorText,
              QString("The rate line \"Labourer\" of item %1 \"item\" comes to more money than a "
                      "bill can hold (%2). Nothing was written; correct the line's quantity or "
                      "percentages.")
                  .arg(item)
                  .arg(limit));
    EXPECT_EQ(Sql("SELECT [Net Rate], NetRateVal FROM tblMainData"), QStringList({"18.50|18.5"}));
    EXPECT_EQ(Sql("SELECT BuyRate, NetRate FROM tblRates ORDER BY ItemID"),
              QStringList({"18.5|<null>", "12|<null>"}));
}

} // namespace
