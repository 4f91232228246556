// The "Resource - Detailed" workbook on bills made with the test driver: sheet names, the section sheets'
// rows and formulas, the Summary's sections and totals, the Bill of Materials, and the ways the run ends.

#include "../calc/check_fixture.h"
#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "db/Lib1.h"
#include "excel/ResourceWorkbook.h"
#include "platform/excel/ExcelApp.h"
#include "platform/excel/WorkbookReader.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/ReportRunState.h"
#include "workbook_cells.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

using testsupport::RunDvtool;
using workbookfx::At;

// The number is padded to two digits but may run longer (4 gives 04, 123 stays 123). A reference
// ending in "~" is dropped before the cut, so "L1~Ground*floor?" becomes "Ground*floor?" and then
// "Ground". The odd cases are a reference with nothing after it, which yields "Bill", and a name
// whose first character is refused, which leaves the bare "11-". Forty x's come back as 28.
TEST(ResourceSheetName, CutsAtTheFirstRefusedCharacterAfterTheReference) {
    const struct {
        qint32 counter;
        QString section, name;
    } cases[] = {
        {2, "Doors/Windows", "02-Doors"},
        {4, "E3~", "04-Bill"},
        {11, "[Temp]", "11-"},
        {3, "Walls/Partitions", "03-Walls"},
        {1, "~Substructure", "01-Substructure"},
        {7, "L1~Ground*floor?", "07-Ground"},
        {123, QString(40, u'x'), "123-" + QString(28, u'x')},
    };
    for (const auto& c : cases) {
        // The function moves its argument on to the next sheet's number, so the case's constant is
        // copied first and the copy is checked afterwards.
        qint32 counter = c.counter;
        EXPECT_EQ(resourceworkbook::ResourceSheetName(counter, c.section), c.name) << c.section.toStdString();
        EXPECT_EQ(counter, c.counter + 1);
    }
    // The same rule through the driver's command, which takes the counter and the section as text;
    // trimming keeps the line end of the output out of the comparison.
    auto r = RunDvtool({"xl-ressheetname", "4", "E3~"});
    EXPECT_EQ(r.out.trimmed(), "04-Bill");
}

// A project made by the driver, filled by statements, and its workbook read back.
class ResourceWorkbookRun : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a bill that was
    // not made. The config and the bill both live in the fixture's own temporary folder, and
    // GoogleTest makes a new fixture for each test, so no rows carry over between tests.
    void SetUp() override {
        config_ = testsupport::PrivateConfig(dir_);
        ASSERT_FALSE(config_.isEmpty());
        bill_ = dir_.file("job.dvp");
        ASSERT_EQ(RunDvtool({"new-bill", bill_, config_}, dir_.path()).exitCode, 0);
    }

    // The statement goes to the driver as it stands. The ASSERT returns from this helper only:
    // after a failed statement the test is marked failed but its body goes on, so later mismatches
    // may just follow from the first one.
    void Sql(const QString& statement) {
        const auto r = RunDvtool({"sql", bill_, statement}, dir_.path());
        ASSERT_EQ(r.exitCode, 0) << statement.toStdString() << ": " << r.err.toStdString();
    }
    void Item(int id, const QString& code, int level, const QString& description,
              const QString& quantity = {}, const QString& units = {}, const QString& rate = {},
              const QString& element = {}) {
        // A null string, which is what the defaulted parameters are, is stored as NULL, while ""
        // is stored as an empty text; the two make different bills. Quotes inside the text are not
        // doubled, so values must not contain an apostrophe.
        auto text = [](const QString& t) { return t.isNull() ? QStringLiteral("NULL") : "'" + t + "'"; };
        // The Actual Quantity and NetRateVal the bill keeps beside them.
        Sql(QStringLiteral(
                "INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Quantity, "
                "Units, [Net Rate], Element, [Actual Quantity], NetRateVal) VALUES (%1, %2, %3, %4, "
                "%5, %6, %7, %8, %5, %9)")
                .arg(id)
                .arg(text(code))
                .arg(level)
                .arg(text(description), text(quantity), text(units), text(rate), text(element),
                     rate.isEmpty() ? QStringLiteral("NULL") : rate));
    }
    void Line(int billId, int resId, const QString& category, const QString& description, double req,
              double buy, double waste = 0, double profits = 0) {
        // SupplyQuant is fixed at 1, the unit at 'nr', and Discount, Adjust and Composite at 0. A
        // test that needs another value updates the row afterwards or writes its own INSERT.
        Sql(QStringLiteral(
                "INSERT INTO tblRates (BillID, ResID, Cat1, Description, SupplyQuant, ReqQuantity, "
                "Units, BuyRate, Waste, Profits, Discount, Adjust, Composite) VALUES (%1, %2, '%3', "
                "'%4', 1, %5, 'nr', %6, %7, %8, 0, 0, 0)")
                .arg(billId)
                .arg(resId)
                .arg(category, description)
                .arg(req)
                .arg(buy)
                .arg(waste)
                .arg(profits));
    }
    void Info(const QString& name, const QString& value) {
        Sql(QStringLiteral("INSERT INTO tblInfo (Name, Value) VALUES ('%1', '%2')").arg(name, value));
    }

    // Runs the report; the workbook, or nullptr when none was written.
    std::unique_ptr<excel::Workbook> Run(QStringList extra = {}) {
        // Each run in a test writes to the same path, so a later workbook replaces the earlier
        // one; a book already opened is the caller's own object.
        const QString out = dir_.file("out.xlsx");
        result_ = RunDvtool(QStringList{"xl-report", bill_, "Resource - Detailed", out, "chkCollSumm1=1",
                                        "config=" + config_} +
                                extra,
                            dir_.path());
        // This must come before the file is opened: when an earlier run of the same test has left
        // out.xlsx behind, a failed run would otherwise hand back that old workbook instead of
        // nullptr.
        if (result_.exitCode != 0) return nullptr;
        QString error;
        auto book = excel::OpenWorkbook(out, &error);
        // A workbook that will not open is recorded here with its reason, and the null pointer
        // then stops the test at the caller's own ASSERT.
        EXPECT_TRUE(book) << error.toStdString();
        return book;
    }

    testsupport::TempDir dir_;
    QString config_, bill_;
    // The outcome of the latest report run, kept so that tests can look for messages in its error
    // output. Statements sent through Sql keep their results to themselves and leave this alone.
    testsupport::DvtoolResult result_;
};

// Two headings by code, an item in row 6 of the first sheet with lines of three categories, and an item of
// the second heading sharing a resource.
TEST_F(ResourceWorkbookRun, SectionSheetsSummaryAndBillOfMaterials) {
    Item(1, "A", 0, "Walls");
    Item(2, "A.1", 1, "External");
    Item(3, "A.1.0", 2, "Note");
    // The item's own money is 4 × 10 = 40, yet the Summary is expected to show 80 of labour and 21
    // of material: with resource lines present, the costs come from the lines and not from the
    // stored rate.
    Item(4, "A.1.1", 3, "Brick wall", "4", "m2", "10");
    Item(5, "B", 0, "Floors");
    Item(6, "B.1", 1, "Screed", "3.00", "m2", "8.5");
    Line(4, 1, "Material", "Bricks", 2.5, 2, 5, 10);
    Line(4, 2, "Labour", "Bricklayer", 1, 20, 0, 10);
    Line(6, 1, "Material", "Bricks", 1, 2, 5, 10);
    Line(6, 3, "Plant", "Mixer", 0.5, 8, 0, 10);
    // These two settings reach the Summary as the tax percentage in B10 and the divisor in B13.
    Info("vat", "17.5");
    Info("floorarea", "250");
    const auto book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    // The name shown is made from the bill's file, job.dvp, and not from the out.xlsx path the
    // driver was given.
    EXPECT_TRUE(result_.err.contains("workbook shown\tjob - Resources.xlsx")) << result_.err.toStdString();
    const excel::Worksheet* walls = book->Sheet("01-Walls");
    const excel::Worksheet* floors = book->Sheet("02-Floors");
    const excel::Worksheet* summary = book->Sheet("03-Summary");
    const excel::Worksheet* bom = book->Sheet("04-Bill of Materials");
    // At copes with a missing sheet, but the format checks below go straight through these
    // pointers, so all four must exist before going on.
    ASSERT_TRUE(walls && floors && summary && bom);
    EXPECT_EQ(book->Sheet(book->Count()), bom);
    EXPECT_EQ(book->Sheet(1), walls); // no blank sheet before the sections

    // The item's row and its lines (Labour before Material).
    EXPECT_EQ(At(walls, "A6"), "A.1.1");
    EXPECT_EQ(At(walls, "D6"), "4");
    // The item's total is rounded to the penny, while the line formulas in row 7 are left
    // unrounded. Waste raises the quantity in column E, and the other percentages act on the price
    // in column L.
    EXPECT_EQ(At(walls, "N6"), "=ROUND((M6) * (D6),2)");
    EXPECT_EQ(At(walls, "C7"), "Bricklayer");
    EXPECT_EQ(At(walls, "C8"), "Bricks");
    EXPECT_EQ(At(walls, "E7"), "=(D7) *(1+ (K7/100))");
    EXPECT_EQ(At(walls, "L7").trimmed(), "=(F7) /(H7) *(1+ (I7/100))*(1- (J7/100))");
    EXPECT_EQ(At(walls, "M7"), "=(L7) * (E7)");
    EXPECT_TRUE(walls->Find(2, 1)->Format().bold);
    EXPECT_EQ(walls->Find(2, 1)->Format().EdgeKind(excel::xlEdgeLeft), excel::Line::Medium);
    EXPECT_EQ(At(floors, "A3"), "B");

    // Summary: sections in rows 3 and 4, Totals 6, Gross Totals 9, Cost per square metre 14.
    EXPECT_EQ(At(summary, "A3"), "Walls");
    EXPECT_EQ(At(summary, "A4"), "Floors");
    EXPECT_EQ(At(summary, "C2"), "Labour");
    EXPECT_EQ(At(summary, "D3"), "21"); // round(2.5 × 2 × 1.05, 2) × 4
    // Labour is 1 × 20 × 4 = 80. The 10 % profit on the line is left out here and appears only in
    // the gross row, where C9 is 80 × 1.1 = 88.
    EXPECT_EQ(At(summary, "C3"), "80");
    // The mixer takes 0.5 × 8 × 3 = 12, the item's quantity having been stored as the text "3.00".
    EXPECT_EQ(At(summary, "E4"), "12");
    // Only three categories are in use, but the sum spans six columns, C to H; the unused ones are
    // totalled as well, as H6 shows. The totals' range also takes in the empty row 5 below the
    // last section.
    EXPECT_EQ(At(summary, "B3"), "=SUM(C3:H3)");
    EXPECT_EQ(At(summary, "A6"), "Totals");
    EXPECT_EQ(At(summary, "H6"), "=SUM(H3:H5)");
    EXPECT_EQ(At(summary, "A9"), "Gross Totals");
    EXPECT_EQ(At(summary, "C9"), "88");
    EXPECT_EQ(At(summary, "B10"), "17.5");
    // The price to the penny; the tax what it adds; money in the program's currency.
    EXPECT_EQ(At(summary, "B11"), "=ROUND(B12 - B9,2)");
    EXPECT_EQ(At(summary, "B12"), "=ROUND(B9 * (1 + B10/100),2)");
    EXPECT_EQ(summary->Find(3, 3)->Format().numberFormat, "\"£\"#,##0.00");
    EXPECT_EQ(At(summary, "B13"), "250");
    EXPECT_EQ(At(summary, "A14"), "Cost per square metre");
    EXPECT_EQ(At(summary, "B14"), "=B9 / B13");

    // One row per resource; Bricks used 4 × 2.5 + 3 × 1.
    EXPECT_EQ(At(bom, "A4"), "Bricks");
    EXPECT_EQ(At(bom, "B4"), "13");
    EXPECT_EQ(At(bom, "K4"), "=B4 * (1+ J4/100)*(1+ H4/100)* (1- I4/100)* D4/G4");
    // Four lines name three resources, so the list fills rows 4 to 6 and its Totals row follows
    // directly.
    EXPECT_EQ(At(bom, "A6"), "Mixer");
    EXPECT_EQ(At(bom, "A7"), "Totals");
}

// "A" is a prefix of "AB", so matching codes by their opening letters alone would add the 23 of
// AB's items to A's 100. By element, two references share the name "Walls", so grouping by the
// visible name would merge 100 and 20. The rows are told apart by the full element, though only
// the name is shown.
TEST_F(ResourceWorkbookRun, ElementSectionsAndNestedHeadingsCountEachItemOnce) {
    Item(1, "A", 0, "Frame", {}, {}, {}, "E1~Walls");
    Item(2, "A.1", 1, "Wall one", "1", "m2", "1", "E1~Walls");
    Item(3, "AB", 0, "Frame B", {}, {}, {}, "E2~Walls");
    Item(4, "AB.1", 1, "Wall two", "1", "m2", "1", "E2~Walls");
    Item(5, "AB.2", 1, "Partition", "1", "m2", "1", "E3~Internal Walls");
    Line(2, 1, "Labour", "Fixer", 1, 100);
    Line(4, 1, "Labour", "Fixer", 1, 20);
    Line(5, 1, "Labour", "Fixer", 1, 3);

    // By code: "AB" is its own section, not part of "A".
    auto book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    const excel::Worksheet* summary = book->Sheet("03-Summary");
    ASSERT_TRUE(summary);
    EXPECT_EQ(At(summary, "C3"), "100");
    EXPECT_EQ(At(summary, "C4"), "23");

    // By element: three sections, costs adding up to the bill's 123.
    Sql("INSERT INTO tblOptions (Name, Value) VALUES ('sort1', 'Element')");
    book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    // Grouping by element changes the number of section sheets and with it the Summary's prefix,
    // so the sheet is found by its place just before the Bill of Materials.
    summary = book->Sheet(book->Count() - 1);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->Name().endsWith("-Summary")) << summary->Name().toStdString();
    EXPECT_EQ(At(summary, "A3"), "Walls");
    EXPECT_EQ(At(summary, "A4"), "Walls");
    EXPECT_EQ(At(summary, "A5"), "Internal Walls");
    EXPECT_EQ(At(summary, "C3"), "100");
    EXPECT_EQ(At(summary, "C4"), "20");
    EXPECT_EQ(At(summary, "C5"), "3");
}

// The bill rounds each item's rate: Walls' item is 1,000 at 0.46 (0.3333 of labour and 0.1234 of material),
// Floors' 1,000 at 0.89 (0.6666 and 0.2222). Each section's costs add up to its items' money, 460 and 890,
// what rounding made of an item going to its own section; each category keeps the analysis's figure.
TEST_F(ResourceWorkbookRun, SectionCostsAddUpToTheBillsItems) {
    Item(1, "A", 0, "Walls");
    Item(2, "A.1", 1, "Wall", "1000", "m2", "0.46");
    Item(3, "B", 0, "Floors");
    Item(4, "B.1", 1, "Floor", "1000", "m2", "0.89");
    Line(2, 1, "Labour", "Labourer", 0.3333, 1);
    Line(2, 2, "Material", "Sand", 0.1234, 1);
    Line(4, 1, "Labour", "Labourer", 0.6666, 1);
    Line(4, 2, "Material", "Sand", 0.2222, 1);
    const auto book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    const excel::Worksheet* summary = book->Sheet("03-Summary");
    ASSERT_TRUE(summary);
    const auto n = [&](const char* cell) { return At(summary, cell).toDouble(); };
    // The lines alone make 333.30 + 123.40 = 456.70, so 3.30 has to be added to reach 460. Floors'
    // lines make 666.60 + 222.20 = 888.80 and need 1.20. Spreading the whole 4.50 by size would
    // give each section the wrong share.
    EXPECT_NEAR(n("C3") + n("D3"), 460, 1e-9);
    EXPECT_NEAR(n("C4") + n("D4"), 890, 1e-9);
    EXPECT_NEAR(n("C3") + n("C4") + n("D3") + n("D4"), 1350, 1e-9);
    for (const char* cell : {"C3", "C4", "D3", "D4"})
        EXPECT_NEAR(n(cell) * 100, std::round(n(cell) * 100), 1e-6) << cell; // whole pence
}

// Two sections, each one item of 1 nr at 2.01 built from Labour at 1.005 and Material at 1.005: each
// category's 2.01 rounds once, and the pennies go to the sections whose items make them, 2.01 each (not one
// section 2.00 and the other 2.02).
TEST_F(ResourceWorkbookRun, EachSectionsCostsAreItsItemsToThePenny) {
    // Each category comes to 2 × 1.005 = 2.01, which two sections cannot share equally in whole
    // pennies: one gets 1.00 and the other 1.01. The section that is a penny short in Labour must
    // therefore have the extra penny in Material. The test checks the sums and leaves open which
    // section gets which.
    for (const auto& [heading, item, code, name] :
         {std::tuple{1, 2, "A", "Walls"}, std::tuple{3, 4, "B", "Floors"}}) {
        Item(heading, code, 0, name);
        Item(item, QString(code) + ".1", 1, name, "1", "nr", "2.01");
        Line(item, 1, "Labour", "Labourer", 1, 1.005);
        Line(item, 2, "Material", "Sand", 1, 1.005);
    }
    const auto book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    const excel::Worksheet* summary = book->Sheet("03-Summary");
    ASSERT_TRUE(summary);
    const auto n = [&](const char* cell) { return At(summary, cell).toDouble(); };
    EXPECT_EQ(At(summary, "A3") + "|" + At(summary, "A4"), "Walls|Floors");
    EXPECT_NEAR(n("C3") + n("D3"), 2.01, 1e-9);
    EXPECT_NEAR(n("C4") + n("D4"), 2.01, 1e-9);
}

// The Bill of Materials in the bill's shapes: Labourer bought at 18.50 on A.01 and at 19.00 on A.02 (1,000 nr
// each, 1 hr a unit) is two rows; a "%" item of Quantity 12.5 (Actual Quantity 0.125) at 4 hr orders 0.5 hr;
// 100 m2 of Wall (2 kg of cement a unit) on a composite line with a 10 % discount orders the 200 kg the wall
// needs, the discount on the price; 1,000 at 0.3333 hr, which the bill prices at 0.33, is said. Each row's
// Total Cost is its quantity at its price, and the Totals row is the bill's or the note says why not.
TEST_F(ResourceWorkbookRun, BillOfMaterialsRowsAreEachAPriceAndAddUpToTheBill) {
    // What one row of the sheet must show: the name in column A, the quantity in B, the price in D
    // and the discount in I.
    struct Row {
        const char* description;
        double required, rate, discount;
    };
    const struct {
        const char* name;
        // The statements are held back in a function because the loop first points bill_ at a new
        // file and adds heading 1; the items of each case therefore start at ItemID 2.
        std::function<void()> fill;
        std::vector<Row> rows;
        double total;
        const char* note;
    } cases[] = {
        {"two prices",
         [&] {
             Item(2, "A.01", 1, "Digging", "1000", "nr", "18.50");
             Item(3, "A.02", 1, "Filling", "1000", "nr", "19.00");
             Line(2, 1, "Labour", "Labourer", 1, 18.5);
             Line(3, 1, "Labour", "Labourer", 1, 19);
         },
         {{"Labourer", 1000, 18.5, 0}, {"Labourer", 1000, 19, 0}},
         37500,
         ""},
        {"a \"%\" item",
         [&] {
             Item(2, "A.01", 1, "Attendance", "12.5", "%", "74.00");
             // Item has put 12.5 in both quantity columns. With 0.125 the order is 0.125 × 4 = 0.5
             // hr, which at 18.50 costs 9.25; with 12.5 it would be a hundred times that.
             Sql("UPDATE tblMainData SET [Actual Quantity] = 0.125 WHERE ItemID = 2");
             Line(2, 1, "Labour", "Labourer", 4, 18.5);
         },
         {{"Labourer", 0.5, 18.5, 0}},
         9.25,
         ""},
        {"a composite line's discount",
         [&] {
             Item(2, "A.01", 1, "Wall", "100", "m2", "1.80");
             ASSERT_EQ(RunDvtool({"reslib-make", bill_}, dir_.path()).exitCode, 0);
             Sql("INSERT INTO tblResources (ResID, Cat1, Description, Units, SupplyCost, SupplyQuant, Waste, "
                 "Adjust, Discount, Profits) VALUES (1, 'Material', 'Cement', 'kg', 1, 1, 0, 0, 0, 0)");
             // The composite's cost of 2 agrees with its build below, 2 kg of cement at 1. Less 10
             // % that is 1.80, the rate of the item, so 100 m2 comes to 180 by either road and no
             // note is due.
             Sql("INSERT INTO tblComposites (ResID, Description, Units, SupplyCost) VALUES (10, 'Wall', "
                 "'m2', "
                 "2)");
             Sql("INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (10, 1, 2, False)");
             // Written out in full because Line stores a Discount of 0 and a Composite of 0, and
             // this case rests on both being set.
             Sql("INSERT INTO tblRates (BillID, ResID, Cat1, Description, SupplyQuant, ReqQuantity, Units, "
                 "BuyRate, Waste, Profits, Discount, Adjust, Composite) VALUES (2, 10, 'Material', 'Wall', "
                 "1, "
                 "1, 'm2', 2, 0, 0, 10, 0, True)");
         },
         {{"Cement", 200, 1, 10}},
         180,
         ""},
        {"rates the bill rounds",
         [&] {
             Item(2, "A.01", 1, "Sweeping", "1000", "m2", "0.33");
             Line(2, 1, "Labour", "Labourer", 0.3333, 1);
         },
         {{"Labourer", 333.3, 1, 0}},
         333.3,
         "These rows come to 333.30 where the bill's resourced items come to 330.00: the bill rounds each "
         "item's rate to the penny before its quantity multiplies it, which takes 3.30 off the bill's "
         "figure."},
    };
    int bills = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a bill of its own.
        bill_ = dir_.file(QString("job%1.dvp").arg(++bills));
        ASSERT_EQ(RunDvtool({"new-bill", bill_, config_}, dir_.path()).exitCode, 0);
        Item(1, "A", 0, "Works");
        c.fill();
        const auto book = Run();
        ASSERT_TRUE(book) << result_.err.toStdString();
        const excel::Worksheet* bom = book->Sheet(book->Count());
        ASSERT_TRUE(bom->Name().endsWith("Bill of Materials"));
        const auto n = [&](int row, const char* column) {
            return At(bom, QString(column) + QString::number(row)).toDouble();
        };
        double total = 0;
        int row = 4;
        for (const Row& r : c.rows) {
            EXPECT_EQ(At(bom, "A" + QString::number(row)), r.description) << row;
            EXPECT_NEAR(n(row, "B"), r.required, 1e-9) << row;
            EXPECT_NEAR(n(row, "D"), r.rate, 1e-12) << row;
            EXPECT_NEAR(n(row, "I"), r.discount, 1e-12) << row;
            EXPECT_EQ(At(bom, "K" + QString::number(row)),
                      QString("=B%1 * (1+ J%1/100)*(1+ H%1/100)* (1- I%1/100)* D%1/G%1").arg(row));
            // The row's formula, as the spreadsheet works it out.
            total += n(row, "B") * (1 + n(row, "J") / 100) * (1 + n(row, "H") / 100) *
                     (1 - n(row, "I") / 100) * n(row, "D") / n(row, "G");
            ++row;
        }
        EXPECT_NEAR(total, c.total, 1e-9);
        // After the loop the counter stands on the row below the last resource. With two resources
        // that is row 6, summing K4:K5, and the note's place is row 8. A case without a note
        // expects an empty text, which At also gives for a cell that is not there.
        EXPECT_EQ(At(bom, "A" + QString::number(row)), "Totals");
        EXPECT_EQ(At(bom, "K" + QString::number(row)), QString("=SUM(K4:K%1)").arg(row - 1));
        EXPECT_EQ(At(bom, "A" + QString::number(row + 2)), c.note);
    }
}

// Money a spreadsheet cannot add to the penny is said on the last sheet and in a message; ordinary money is
// not.
TEST_F(ResourceWorkbookRun, SumsASpreadsheetCannotMakeToThePennyAreSaid) {
    // The large amounts have sixteen significant digits, while a double is sure to keep only
    // fifteen, so their pennies cannot be relied on in a sum. The second pair is far below that
    // limit and checks that no warning appears needlessly.
    const QString note = "The bill's amounts are too large for a spreadsheet";
    const struct {
        const char *wall, *roof;
        bool said;
    } cases[] = {{"40000000000000.43", "43382484558558.42", true}, {"1234567.89", "2.55", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wall);
        // All cases share one bill, and the same item numbers are inserted again, so the rows of
        // the previous case must go first.
        Sql("DELETE FROM tblMainData");
        Sql("DELETE FROM tblRates");
        Item(1, "A", 0, "Works");
        Item(2, "A.1", 1, "Wall", "1", "nr", c.wall);
        Item(3, "A.2", 1, "Roof", "1", "nr", c.roof);
        Line(2, 1, "Labour", "Fixer", 1, QString(c.wall).toDouble());
        Line(3, 2, "Plant", "Crane", 1, QString(c.roof).toDouble());
        const auto book = Run();
        ASSERT_TRUE(book) << result_.err.toStdString();
        EXPECT_EQ(result_.err.contains(note), c.said) << result_.err.toStdString();
        const excel::Worksheet* last = book->Sheet(book->Count());
        const excel::Worksheet::Used used = last->UsedRange();
        bool onSheet = false;
        // The note's row depends on what stands above it, so each used row is searched, in column
        // B; the note on rounded rates is in column A.
        for (int row = used.firstRow; row < used.firstRow + used.rowCount; ++row)
            onSheet = onSheet || last->Text(row, 2).contains(note);
        EXPECT_EQ(onSheet, c.said);
    }
}

// At 7.1 x 10^15 the row's formula in doubles puts its money pence out: the note works the row from its
// cells exactly, 4,687,280,000,000.37 x 1.05 x 3,029.53 / 2 = 7,455,134,073,660,588.4862025.
TEST_F(ResourceWorkbookRun, BillOfMaterialsNoteAtSevenTimesTenToTheFifteenIsExactToThePenny) {
    // One unit costs 3,029.53 × 1.05 / 2 = 1,590.50325, which the bill holds as 1,590.50. The lost
    // 0.00325 times the quantity is the 15,233,660,000.00 in the note.
    Item(1, "A", 0, "Works");
    Item(2, "A.1", 1, "Crane hire", "4687280000000.37", "nr", "1590.50");
    Line(2, 1, "Plant", "Crane", 1, 3029.53, 5);
    // Line always stores a supply quantity of 1. The bill has just this one line, so the statement
    // needs no condition.
    Sql("UPDATE tblRates SET SupplyQuant = 2");
    const auto book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    const excel::Worksheet* bom = book->Sheet(book->Count());
    ASSERT_TRUE(bom->Name().endsWith("Bill of Materials"));
    EXPECT_EQ(At(bom, "A5"), "Totals");
    EXPECT_EQ(At(bom, "A7"),
              "These rows come to 7,455,134,073,660,588.49 where the bill's resourced items "
              "come to 7,455,118,840,000,588.49: the bill rounds each item's rate to the penny "
              "before its quantity multiplies it, which takes 15,233,660,000.00 off the bill's "
              "figure.");
}

// Six categories fill columns C to H, so the seventh is the first to need column I. A range still
// ending at H would quietly leave its 7 out of the section's total, the gross total or the column
// sums.
TEST_F(ResourceWorkbookRun, SeventhCategoryIsCountedInEveryTotal) {
    Item(1, "A", 0, "Works");
    Item(2, "A.1", 1, "Item", "1", "nr", "1");
    for (int c = 1; c <= 7; ++c)
        Line(2, c, QStringLiteral("Cat%1").arg(c), "Res", 1, c);
    const auto book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    const excel::Worksheet* summary = book->Sheet("02-Summary");
    ASSERT_TRUE(summary);
    EXPECT_EQ(At(summary, "I2"), "Cat7");
    EXPECT_EQ(At(summary, "B3"), "=SUM(C3:I3)");
    EXPECT_EQ(At(summary, "I5"), "=SUM(I3:I4)");
    EXPECT_EQ(At(summary, "B8"), "=SUM(C8:I8)");
    // The outer border has to move out with the added column; row 8, column 9 is the new
    // right-hand end of the Gross Totals row.
    EXPECT_EQ(summary->Find(8, 9)->Format().EdgeKind(excel::xlEdgeRight), excel::Line::Medium);
}

TEST_F(ResourceWorkbookRun, EndsEarlyWithoutLinesAndRefusesABadFirstSection) {
    Item(1, "A", 0, "Walls");
    Item(2, "A.1", 1, "Wall", "2", "m2", "5");
    auto book = Run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    const excel::Worksheet* summary = book->Sheet("02-Summary");
    ASSERT_TRUE(summary);
    // With one section the Totals stand in row 5. Without resource lines the sheet stops there:
    // the rows for gross totals and tax are not written and no Bill of Materials follows.
    EXPECT_EQ(At(summary, "A5"), "Totals");
    EXPECT_EQ(At(summary, "A6"), "");
    EXPECT_EQ(book->Sheet("03-Bill of Materials"), nullptr);

    // A bracket in the first section's name is enough to end the run with a failing exit code,
    // though the same bill gave a workbook a moment ago.
    Sql("UPDATE tblMainData SET Description = 'Walls]' WHERE ItemID = 1");
    EXPECT_EQ(Run(), nullptr);
    EXPECT_TRUE(result_.err.contains("Section name is not setup properly")) << result_.err.toStdString();
}

TEST_F(ResourceWorkbookRun, AFailedRebuildOfTheRateTableIsReportedAndWritesNothing) {
    Item(1, "A", 0, "Walls");
    Sql("DROP TABLE tblRates");
    EXPECT_EQ(Run(), nullptr);
    EXPECT_TRUE(result_.err.contains("ResourceDetailedExcel")) << result_.err.toStdString();
}

// A sections query that does not open is reported once and the run ends with the workbook so far.
class ResourceWorkbookFailure : public checkfx::BillTest {};

TEST_F(ResourceWorkbookFailure, ASectionsQueryThatFailsEndsTheRun) {
    // This test calls the report code directly instead of through the driver, so it must set for
    // itself where workbooks are saved and what happens when one is shown.
    excel::SetWorkbooksFolder(dir_.file("Workbooks"));
    QStringList shown;
    auto before = excel::SetOpenHandler([&](const QString& path) {
        shown << path;
        return true;
    });
    // The failure is brought about by making sure DVPT is absent from the config database. It is
    // dropped only if present, and a result of 0 confirms that the drop went through.
    if (TableExists("DVPT", ConfigConnection)) {
        ASSERT_EQ(ConfigConnection->Execute("DROP TABLE DVPT"), 0);
    }
    // This stands in for the steps that come before the Summary: a sort field, a running
    // application with an open workbook, and the sheet counter at 2, as though one section sheet
    // had been written. The counter is why the sheet is named 02-Summary below.
    SortField1 = "Primary Code";
    ExcelApp = std::make_shared<excel::ExcelApp>();
    ExcelApp->AddWorkbook();
    ExcelApp->SetVisible(true);
    ReportRunState run;
    run.Reset();
    run.XLSheetNumber = 2;
    {
        ui::ScriptedAnswers answers;
        // One message is scripted, and nothing left over afterwards proves that the failure was
        // reported.
        answers.Expect("ResourceDetailedExcel", ui::vbNo);
        resourceworkbook::SummaryAndMaterials(run, bill_.conData());
        EXPECT_EQ(answers.Remaining(), 0);
    }
    // The run has to let go of the application and hand the workbook over for showing exactly
    // once, even after the failure. The saved file then holds the Summary's headings, written
    // before the query was tried, and no later sheet.
    EXPECT_FALSE(ExcelApp);
    ASSERT_EQ(shown.size(), 1);
    QString error;
    const auto book = excel::OpenWorkbook(shown[0], &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(At(book->Sheet("02-Summary"), "A2"), "Section");
    EXPECT_EQ(book->Sheet("03-Bill of Materials"), nullptr);
    // The handler refers to the local list of paths, so it is taken out before that list goes
    // away; the workbooks folder is set back as well.
    excel::SetOpenHandler(before);
    excel::SetWorkbooksFolder({});
}

} // namespace

namespace {

TEST_F(ResourceWorkbookRun, SideCastsTakeTheRowsOfTheirLines) {
    auto run = [&] {
        const QString out = dir_.file("sc.xlsx");
        result_ = RunDvtool({"xl-report", bill_, "Sidecast", out, "config=" + config_}, dir_.path());
        QString error;
        return result_.exitCode == 0 ? excel::OpenWorkbook(out, &error) : nullptr;
    };
    auto book = run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    const excel::Worksheet* sheet = book->Sheet("Sidecast");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(book->Sheet(book->Count()), sheet);
    EXPECT_EQ(At(sheet, "A3"), "Description");
    EXPECT_TRUE(sheet->Find(3, 1)->Format().bold);
    // With no side casts the heading row is the whole used range, which starts at row 3.
    EXPECT_EQ(sheet->UsedRange().rowCount, 1);
    EXPECT_TRUE(result_.err.contains("workbook shown\tjob - Sidecast.xlsx")) << result_.err.toStdString();

    // Beam has two calculations and Kerb none. Beam takes rows 4 and 5, with its name and value on
    // the first only, and Kerb still gets row 6 with its value of 0. A NULL note reads back as an
    // empty cell.
    Sql("INSERT INTO tblWasteNames (ItemID, Description, [Value]) VALUES (1, 'Kerb', 0), (2, 'Beam', 7.5)");
    Sql("INSERT INTO tblWasteCalcs (LinkID, Calculation, Result, Notes) VALUES (2, '2*3', 6, 'n'), "
        "(2, '1.5', 1.5, NULL)");
    book = run();
    ASSERT_TRUE(book) << result_.err.toStdString();
    sheet = book->Sheet("Sidecast");
    const QStringList rows[] = {
        {"Beam", "2*3", "6", "n", "7.5"}, {"", "1.5", "1.5", "", ""}, {"Kerb", "", "", "", "0"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(At(sheet, excel::CellName(4 + r, 1 + c)), rows[r][c]) << r << "," << c;
}

TEST_F(ResourceWorkbookRun, SimpleSheetListsItemsWithTheirLinesAndGoesOnPastAnUnpricedItem) {
    Item(1, "A", 0, "Heading");
    Item(2, "A.1", 1, "Item", "12.50", "t", "8");
    // The blanks around the unit are deliberate: the item must still be recognised, and it is then
    // listed with its code and description only. Its resource line, "Hidden", must not appear.
    Item(3, "A.2", 1, "Provisional", "1", " NPU ", "5");
    // The empty rate is stored as an empty text with a NULL NetRateVal; the sheet shows a rate of
    // 0 and no total, and the run does not stop.
    Item(4, "A.3", 1, "Unpriced", "2", "m", "");
    for (int i = 1; i <= 3; ++i)
        Sql(QStringLiteral("INSERT INTO tblSimpleRate (BillId, Description, Rate) VALUES (2, 'Line %1', %1)")
                .arg(i));
    Sql("INSERT INTO tblSimpleRate (BillId, Description, Rate) VALUES (3, 'Hidden', 9)");
    const QString out = dir_.file("simple.xlsx");
    result_ = RunDvtool({"xl-report", bill_, "Resource - Simple", out, "config=" + config_}, dir_.path());
    ASSERT_EQ(result_.exitCode, 0) << result_.err.toStdString();
    QString error;
    const auto book = excel::OpenWorkbook(out, &error);
    ASSERT_TRUE(book) << error.toStdString();
    const excel::Worksheet* sheet = book->Sheet("Resource - Simple");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(book->Count(), 1); // no blank sheet beside it
    // Quantity 12.50 is shown as 12.5 and makes 12.5 × 8 = 100. The last, empty row checks that
    // nothing is written after the final item.
    const QStringList rows[] = {
        {"Primary Code", "Description", "Resources", "Quantity", "Unit", "Rate", "Total"},
        {"A", "Heading", "", "", "", "", ""},
        {"A.1", "Item", "", "12.5", "t", "8", "100"},
        {"", "", "Line 1", "", "", "1", ""},
        {"", "", "Line 2", "", "", "2", ""},
        {"", "", "Line 3", "", "", "3", ""},
        {"A.2", "Provisional", "", "", "", "", ""},
        {"A.3", "Unpriced", "", "2", "m", "0", ""},
        {"", "", "", "", "", "", ""},
    };
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(At(sheet, excel::CellName(1 + r, 1 + c)), rows[r][c]) << r << "," << c;

    // With a filter on, only the items it keeps.
    result_ = RunDvtool(
        {"xl-report", bill_, "Resource - Simple", out, "filter=code=A.1", "config=" + config_}, dir_.path());
    ASSERT_EQ(result_.exitCode, 0) << result_.err.toStdString();
    const auto filtered = excel::OpenWorkbook(out, &error);
    ASSERT_TRUE(filtered) << error.toStdString();
    sheet = filtered->Sheet("Resource - Simple");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(At(sheet, "A2"), "A.1");
    EXPECT_EQ(At(sheet, "C5"), "Line 3");
    EXPECT_EQ(sheet->UsedRange().rowCount, 5);
}

} // namespace
