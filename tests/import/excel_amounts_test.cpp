// The Excel bill import's money on shapes of bills other people make: an item's amount read only from the
// sheet's amount column, an item row an item whatever total its figure equals, a total counted quietly where
// its words say total and its figure closes its block (named where they do not), a heading repeated only in
// words; each rule at its edge and one step past it.

#include "../calc/upgrade_fixture.h"
#include "DvtoolRunner.h"
#include "ExcelImportFixture.h"
#include "import_text.h"

#include <QRegularExpression>
#include <QVariant>
#include <vector>

namespace {

using importfx::Lines;
using testsupport::RunDvtool;

// A sheet row's cells from column A on; an empty QVariant is an empty cell.
using SheetCells = std::vector<QVariant>;

struct AmountImport {
    int exitCode = -1;
    QString total;       // the bill's total as the bill window shows it ("£1,550.00")
    QStringList summary; // the final message's lines
    QString out;         // all the driver printed, for a failure's message
};

struct ExcelAmountsTest : ::testing::Test {
    testsupport::TempDir dir;
    ExcelAmountsTest() {
        upgradefx::UseConfig(dir.path() + "/Config/");
        upgradefx::ReleaseConfig();
    }
    ~ExcelAmountsTest() override { upgradefx::ReleaseConfig(); }

    QString Config() const { return dir.path() + "/Config/config.dvc"; }

    // Writes `rows` from row 1 (the heading row) into a workbook named `name`, imports it with the wizard's
    // columns `cols` and opens the bill it made.
    AmountImport Import(const QString& name, const std::vector<SheetCells>& rows, const QString& cols) {
        const QString book = dir.file(name + ".xlsx"), project = dir.file(name + ".dvp");
        excelfx::MakeBook(book, [&](excel::Worksheet& s) {
            for (size_t r = 0; r < rows.size(); ++r)
                for (size_t c = 0; c < rows[r].size(); ++c)
                    if (rows[r][c].isValid()) s.Cells(int(r) + 1, int(c) + 1).SetValue(rows[r][c]);
        });
        AmountImport result;
        const auto r = RunDvtool({"import-excel", book, project, "cols=" + cols, "config=" + Config()});
        result.exitCode = r.exitCode;
        result.out = r.out + r.err;
        for (const QString& line : Lines(r.out))
            if (line.startsWith("summary\t")) result.summary << line.mid(8);
        if (r.exitCode != 0) return result;
        const auto bill = RunDvtool({"open-bill", project, Config()});
        EXPECT_EQ(bill.exitCode, 0) << bill.err.toStdString();
        for (const QString& line : Lines(bill.out))
            if (line.startsWith("total ")) result.total = line.mid(6);
        return result;
    }

    // The items' quantities and rates as stored: "description|quantity|rate".
    QStringList Items(const QString& name) {
        jet::ConnectionPtr con = jet::Connection::Create();
        EXPECT_EQ(con->Open(dir.file(name + ".dvp")), 0);
        return testsupport::Rows(con,
                                 "SELECT Description, Quantity, [Net Rate] FROM tblMainData WHERE Level = 4 "
                                 "ORDER BY ItemID");
    }
};

const QVariant kEmpty;

// Item | Description | Qty | Unit | Rate | Amount, and columns of the sheet's own right of them.
const SheetCells kBillHeadings = {"Item", "Description", "Qty", "Unit", "Rate", "Amount"};

} // namespace

// An item's amount is its Amount column's: an empty or 0 amount there is none, and no figure further right
// (a progress %, a system id, a note's number) prices it. A quantity of 0 stays 0; the unpriced items that
// hold such a figure are named with it. The sheet adds to 1,550.00.
TEST_F(ExcelAmountsTest, TheAmountIsReadOnlyFromTheAmountColumn) {
    const AmountImport r =
        Import("amounts",
               {{"Item", "Description", "Qty", "Unit", "Rate", "Amount", "Progress %", "SystemId", "Notes"},
                {1, "Excavate", 10, "m3", 5, 50},
                {2, "Curing concrete", 0, "m2", 0, 0, 80},
                {3, "Lintels", kEmpty, "nr", kEmpty, kEmpty, kEmpty, 1780079001846.0},
                {4, "Cassette unit", kEmpty, "nr", kEmpty, kEmpty, kEmpty, kEmpty, "2 units per dining room"},
                {5, "Site set-up", 1, "item", kEmpty, 1500}},
               "0,0,0,1,2,3,4,5");
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(r.total, QString::fromUtf8("\u00a31,550.00")) << r.out.toStdString();
    EXPECT_EQ(Items("amounts"), QStringList({"Excavate|10|5", "Curing concrete|0|<null>", "Lintels|0|<null>",
                                             "Cassette unit|0|<null>", "Site set-up|1|1500"}));
    EXPECT_TRUE(r.summary.contains("Items with no rate and no amount in column F, left unpriced; the figures "
                                   "beside them are not read as "
                                   "their money: row 3 \"Curing concrete\": column G holds 80.00; row 4 "
                                   "\"Lintels\": column H holds 1,780,079,001,846.00; row "
                                   "5 \"Cassette unit\": column "
                                   "I holds \"2 units per dining room\". Enter their rates in the bill."))
        << r.summary.join('\n').toStdString();
}

// Material rates chosen (Mat rate | Mat amount | Lab rate | Lab amount | Total): the amount is the first
// column right of the rate that holds quantity × rate, so a labour-only item (Mat rate 0, Mat amount 0) takes
// no labour into the material bill. The sheet's materials add to 56.00.
TEST_F(ExcelAmountsTest, TheAmountColumnIsTheOneThatHoldsQuantityTimesRate) {
    const AmountImport r = Import(
        "material",
        {{"Item", "Description", "Qty", "Unit", "Mat rate", "Mat amount", "Lab rate", "Lab amount", "Total"},
         {1, "Brickwork", 4, "m2", 10, 40, 5, 20, 60},
         {2, "Plaster", 2, "m2", 8, 16, 4, 8, 24},
         {3, "Clean out", 1, "item", 0, 0, 156, 156, 156},
         {kEmpty, "Section total", kEmpty, kEmpty, kEmpty, 56, kEmpty, 184, 240}},
        "0,0,0,1,2,3,4,5");
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(r.total, QString::fromUtf8("\u00a356.00")) << r.out.toStdString();
    EXPECT_EQ(Items("material").last(), "Clean out|1|<null>");
    EXPECT_TRUE(r.summary.contains("1 row holds a total of the items above it: not read."))
        << r.summary.join('\n').toStdString();
    // Headings that name no amount: the column of quantity × rate is found all the same.
    const AmountImport bare = Import("bare",
                                     {{"Item", "Description", "Qty", "Unit", "Rate", "", "Done %"},
                                      {1, "Excavate", 10, "m3", 5, 50, 40},
                                      {2, "Site set-up", kEmpty, "item", kEmpty, 1500, 100}},
                                     "0,0,0,1,2,3,4,5");
    ASSERT_EQ(bare.exitCode, 0) << bare.out.toStdString();
    EXPECT_EQ(bare.total, QString::fromUtf8("\u00a31,550.00")) << bare.out.toStdString();
}

// A figure on a row that is no item, or on one whose words say total, equal to the items of its block (one
// item or more, over a subtotal between them), its part or the bill so far is a total, whatever its unit
// cell says: counted in one line where its words say total, named with its row, words and figure where they
// do not. An item row whose words do not say total is an item whatever its figure equals.
TEST_F(ExcelAmountsTest, TotalsAreToldBeforeAnyLumpSum) {
    const struct {
        const char* name;
        std::vector<SheetCells> rows; // below the headings
        const char* total;
        QStringList notes; // among the summary's lines
    } cases[] = {
        {"a one-item block and a total whose unit says Total",
         {{kEmpty, "PRELIMINARIES"},
          {1, "Site set-up", 1, "item", 2500, 2500},
          {kEmpty, "Total carried to summary", kEmpty, "Total", kEmpty, 2500},
          {kEmpty, "SUBSTRUCTURE"},
          {2, "Excavate", 10, "m3", 5, 50},
          {3, "Fill", 10, "m3", 4, 40},
          {kEmpty, "Total", kEmpty, "Total", kEmpty, 90}},
         "2,590.00",
         {"2 rows hold totals of the items above them: not read."}},
        {"a subtotal between a part's items and its total",
         {{kEmpty, "PART A"},
          {1, "Brickwork", 2, "m2", 20, 40},
          {2, "Blockwork", 5, "m2", 10, 50},
          {kEmpty, "Subtotal", kEmpty, kEmpty, kEmpty, 90},
          {kEmpty, "Total part A", kEmpty, "Total", kEmpty, 90},
          {kEmpty, "PART B"},
          {3, "Paint", 10, "m2", 3, 30},
          {4, "Prime", 10, "m2", 2, 20},
          {kEmpty, "Subtotal", kEmpty, kEmpty, kEmpty, 50},
          {kEmpty, "Total part B", kEmpty, "Total", kEmpty, 50}},
         "140.00",
         {"4 rows hold totals of the items above them: not read."}},
        {"allowances on text rows equal to the block above",
         {{1, "Excavate", 10, "m3", 50, 500},
          {2, "Fill", 10, "m3", 50, 500},
          {kEmpty, "Allow for insurance of the works", kEmpty, kEmpty, kEmpty, 1000},
          {kEmpty, "Allow for site security", kEmpty, kEmpty, kEmpty, 1000},
          {kEmpty, "Total", kEmpty, kEmpty, kEmpty, 3000}},
         "1,000.00",
         {"1 row holds a total of the items above it: not read.",
          "Figures equal to a total of the items, on rows whose words do not say total, not read: "
          "row 4 \"Allow for insurance of the works\": column F holds 1,000.00; row 5 \"Allow for site "
          "security\": column F holds 1,000.00. Check each in the sheet, and enter as an item any that is a "
          "lump sum (an allowance, a contingency, a provisional sum) and not a total."}},
        {"a contingency equal to another section's total",
         {{kEmpty, "SECTION A"},
          {1, "Excavate", 10, "m3", 50, 500},
          {2, "Fill", 10, "m3", 50, 500},
          {kEmpty, "Total section A", kEmpty, kEmpty, kEmpty, 1000},
          {kEmpty, "SECTION B"},
          {3, "Concrete", 5, "m3", 120, 600},
          {kEmpty, "Allow for contingencies", kEmpty, kEmpty, kEmpty, 1000},
          {kEmpty, "Total section B", kEmpty, kEmpty, kEmpty, 1600}},
         "1,600.00",
         {"2 rows hold totals of the items above them: not read.",
          "Figures equal to a total of the items, on rows whose words do not say total, not read: "
          "row 8 \"Allow for contingencies\": column F holds 1,000.00. Check each in the sheet, and enter as "
          "an item any that is a lump sum (an allowance, a contingency, a provisional sum) and not a "
          "total."}},
        {"a provisional sum on an item row equal to the items above: an item",
         {{1, "Excavate", 10, "m3", 250, 2500},
          {2, "Fill", 10, "m3", 250, 2500},
          {3, "Provisional sum for contingencies", kEmpty, "item", kEmpty, 5000},
          {4, "Allow for insurance", 1, "item", kEmpty, 900}},
         "10,900.00",
         {"Items with an amount right of the columns read but no rate, imported as lump sums (quantity 1 "
          "where none was given, the amount as the rate): row 4: column F holds 5,000.00; row 5: column F "
          "holds 900.00."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SheetCells> rows = {kBillHeadings};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        const AmountImport r = Import("totals", rows, "0,0,0,1,2,3,4,5");
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
        EXPECT_EQ(r.total, QString::fromUtf8("\u00a3") + c.total) << r.out.toStdString();
        for (const QString& note : c.notes)
            EXPECT_TRUE(r.summary.contains(note)) << note.toStdString() << "\n in\n"
                                                  << r.summary.join('\n').toStdString();
        EXPECT_EQ(r.summary.filter(QRegularExpression("^Items with an amount .* lump sums")).size(),
                  c.notes.filter(QRegularExpression("^Items with an amount .* lump sums")).size())
            << r.summary.join('\n').toStdString();
    }
}

// Shapes of bills that broke the rules before, each with the money its sheet adds to: an item row is an item
// whatever its words hold ("carried out", "total station", "Summerhouse") and whatever total its figure
// equals; a total closes its own block only; a heading's figure is quiet only when it equals its own items;
// the amount column is the one that holds quantity × rate on the most rows, or with no rate column the one
// its heading names; an amount written with its currency is read.
TEST_F(ExcelAmountsTest, EveryShapeGivesTheSheetsMoney) {
    const SheetCells costHeadings = {"Item", "Description", "Qty", "Unit", "Rate", "Cost"};
    const struct {
        const char* name;
        std::vector<SheetCells> rows; // from the heading row
        const char* cols;
        const char* total;
        const char* note; // a pattern one of the summary's lines matches, if any
    } cases[] = {
        {"equal lump sums, the second's words hold \"carried out\"",
         {kBillHeadings,
          {kEmpty, "PRELIMINARIES"},
          {1, "Site set-up", 1, "item", kEmpty, 750},
          {2, "Testing to be carried out by an approved laboratory", 1, "item", kEmpty, 750},
          {3, "Excavate", 10, "m3", 5, 50}},
         "0,0,0,1,2,3,4,5",
         "1,550.00",
         nullptr},
        {"equal lump sums, the second's words hold \"total station\"",
         {kBillHeadings,
          {1, "Site set-up", 1, "item", kEmpty, 600},
          {2, "Setting out by total station survey", 1, "item", kEmpty, 600},
          {3, "Excavate", 10, "m3", 5, 50}},
         "0,0,0,1,2,3,4,5",
         "1,250.00",
         nullptr},
        {"a lump sum equal to another section's total",
         {kBillHeadings,
          {kEmpty, "SECTION A"},
          {1, "Brickwork", 10, "m2", 40, 400},
          {2, "Blockwork", 10, "m2", 60, 600},
          {kEmpty, "Total of section A", kEmpty, kEmpty, kEmpty, 1000},
          {kEmpty, "SECTION B"},
          {3, "Render", 10, "m2", 20, 200},
          {4, "Allow for testing to be carried out by the engineer", 1, "item", kEmpty, 1000},
          {kEmpty, "Total of section B", kEmpty, kEmpty, kEmpty, 1200}},
         "0,0,0,1,2,3,4,5",
         "2,200.00",
         "^2 rows hold totals"},
        {"a lump sum equal to the item above, \"Summerhouse\" in its words",
         {kBillHeadings,
          {1, "Excavate for summerhouse base", 10, "m3", 25, 250},
          {2, "Summerhouse base slab", kEmpty, "item", kEmpty, 250},
          {3, "Fencing", 10, "m", 20, 200}},
         "0,0,0,1,2,3,4,5",
         "700.00",
         nullptr},
        {"amounts without a rate column",
         {{"Code", "Description", "Qty", "Unit", "Amount"},
          {1, "Site set-up", 1, "vb", 1500},
          {2, "Excavation", 10, "m3", 500},
          {kEmpty, "Total", kEmpty, kEmpty, 2000}},
         "0,0,0,1,2,3,4,0",
         "1,500.00",
         "row 3: column E holds 500.00, not read"},
        {"one lump sum a section, each with its total",
         {kBillHeadings,
          {kEmpty, "PRELIMINARIES"},
          {1, "Site set-up", 1, "item", kEmpty, 500},
          {kEmpty, "Total", kEmpty, kEmpty, kEmpty, 500},
          {kEmpty, "SCAFFOLDING"},
          {2, "Scaffold to elevations", 1, "item", kEmpty, 500},
          {kEmpty, "Total", kEmpty, kEmpty, kEmpty, 500},
          {kEmpty, "INSURANCES"},
          {3, "Contract works insurance", 1, "item", kEmpty, 1000},
          {kEmpty, "Total", kEmpty, kEmpty, kEmpty, 1000},
          {kEmpty, "Total carried to summary", kEmpty, kEmpty, kEmpty, 2000}},
         "0,0,0,1,2,3,4,5",
         "2,000.00",
         "^4 rows hold totals"},
        {"a section of one lump sum equal to the section before",
         {kBillHeadings,
          {kEmpty, "SECTION A"},
          {1, "Brickwork", 10, "m2", 40, 400},
          {2, "Blockwork", 10, "m2", 60, 600},
          {kEmpty, "Total", kEmpty, kEmpty, kEmpty, 1000},
          {kEmpty, "SECTION B"},
          {3, "Scaffolding", 1, "item", kEmpty, 1000},
          {kEmpty, "Total", kEmpty, kEmpty, kEmpty, 1000}},
         "0,0,0,1,2,3,4,5",
         "2,000.00",
         "^2 rows hold totals"},
        {"a lump sum equal to the two above it",
         {kBillHeadings,
          {1, "Site set-up", 1, "item", kEmpty, 500},
          {2, "Temporary fencing", 1, "item", kEmpty, 500},
          {3, "Insurances", 1, "item", kEmpty, 1000},
          {4, "Excavate", 10, "m3", 5, 50}},
         "0,0,0,1,2,3,4,5",
         "2,050.00",
         nullptr},
        {"lump sums in a Cost column, no rate anywhere",
         {costHeadings,
          {1, "Site set-up", 1, "item", kEmpty, 1500},
          {2, "Security", 1, "item", kEmpty, 800},
          {3, "Cleaning", 1, "item", kEmpty, 400}},
         "0,0,0,1,2,3,4,5",
         "2,700.00",
         nullptr},
        {"Materials and Labour before the Amount",
         {{"Item", "Description", "Qty", "Unit", "Rate", "Materials", "Labour", "Amount"},
          {1, "Brickwork", 1, "m2", 40, 25, 15, 40},
          {2, "Paint", 2, "m2", 20, 40, kEmpty, 40},
          {3, "Tiles", 3, "m2", 20, 60, kEmpty, 60},
          {4, "Site set-up", 1, "item", kEmpty, 300, 200, 500}},
         "0,0,0,1,2,3,4,5",
         "640.00",
         nullptr},
        {"amounts written with their currency",
         {kBillHeadings,
          {1, "Site set-up", 1, "item", kEmpty, "1,500 USD"},
          {2, "Security", 1, "item", kEmpty, "Rs. 800"},
          {3, "Fencing", 1, "item", kEmpty, "2,000/-"}},
         "0,0,0,1,2,3,4,5",
         "4,300.00",
         nullptr},
        {"an allowance on a text row above another section's items",
         {kBillHeadings,
          {kEmpty, "PRELIMINARIES"},
          {kEmpty, "Allow for insurance of the works", kEmpty, kEmpty, kEmpty, 1000},
          {kEmpty, "SUBSTRUCTURE"},
          {1, "Excavate", 10, "m3", 50, 500},
          {2, "Fill", 10, "m3", 50, 500}},
         "0,0,0,1,2,3,4,5",
         "1,000.00",
         "row 3\\b.*column F holds 1,000\\.00"},
        {"totals with sums in their quantity and rate cells",
         {{"Item", "Rate", "Hours", "Total"},
          {"Surveyor", 100, 10, 1000},
          {"Engineer", 200, 5, 1000},
          {"TOTAL STAFF", 300, 15, 2000},
          {"Computer", 500, 1, 500},
          {"TOTAL EQUIPMENT", 500, 1, 500},
          {"GRAND TOTAL", kEmpty, kEmpty, 2500}},
         "0,0,0,0,1,3,0,2",
         "2,500.00",
         "^3 rows hold totals"},
        {"Materials holding quantity × rate on as many rows as the Amount",
         {{"Item", "Description", "Qty", "Unit", "Rate", "Materials", "Labour", "Valor"},
          {1, "Paint", 2, "m2", 20, 40, kEmpty, 40},
          {2, "Tiles", 3, "m2", 20, 60, kEmpty, 60},
          {3, "Site set-up", 1, "item", kEmpty, 300, 200, 500},
          {4, "Daywork", 2, "item", kEmpty, 100, 150, 250}},
         "0,0,0,1,2,3,4,5",
         "600.00",
         "row 5: column H holds 250\\.00, not read"},
        {"amounts in pounds and pence",
         {{"Item", "Description", "Qty", "Unit", "Rate", QString::fromUtf8("\u00a3"), "p"},
          {1, "Excavate", 10, "m3", 5.25, 52, 50},
          {2, "Site set-up", 1, "item", kEmpty, 1500, 50},
          {kEmpty, "Total", kEmpty, kEmpty, kEmpty, 1553}},
         "0,0,0,1,2,3,4,5",
         "1,553.00",
         "^1 row holds a total"},
        {"a Total column left of the one holding quantity × rate",
         {{"Item", "Description", "Qty", "Unit", "Rate", "Total", "Amount"},
          {1, "Excavate", 10, "m3", 5, 60, 50},
          {2, "Fill", 10, "m3", 4, 48, 40},
          {3, "Site set-up", 1, "item", kEmpty, 1200, 1000}},
         "0,0,0,1,2,3,4,5",
         "1,090.00",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AmountImport r = Import("shape", c.rows, c.cols);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
        EXPECT_EQ(r.total, QString::fromUtf8("\u00a3") + c.total) << r.out.toStdString();
        if (c.note) {
            EXPECT_FALSE(r.summary.filter(QRegularExpression(c.note)).isEmpty())
                << c.note << "\n in\n"
                << r.summary.join('\n').toStdString();
        }
    }
}

// Each threshold at its edge and one step past it, beside Excavate 10 m3 × 50 = 500.00 and Fill 10 m3 × 50
// = 500.00: an item with no rate and an amount is a lump sum only at a quantity of 1 or none (2, 0.5 and 0
// are left unpriced and named); a figure is a total only to the penny (a penny either way is a lump sum on
// an item row labelled a total, a figure not read on a text row).
TEST_F(ExcelAmountsTest, EachRuleAtItsEdgeAndOneStepPast) {
    const struct {
        const char* name;
        SheetCells row; // the row below Excavate and Fill, row 4
        const char* total;
        const char* note; // the summary's line that says it
    } cases[] = {
        {"quantity none",
         {3, "Daywork", kEmpty, "item", kEmpty, 750},
         "1,750.00",
         "Items with an amount right of the columns read but no rate, imported as lump sums (quantity 1 "
         "where none was given, the amount as the rate): row 4: column F holds 750.00."},
        {"quantity 1",
         {3, "Daywork", 1, "item", kEmpty, 750},
         "1,750.00",
         "Items with an amount right of the columns read but no rate, imported as lump sums (quantity 1 "
         "where none was given, the amount as the rate): row 4: column F holds 750.00."},
        {"quantity 2",
         {3, "Daywork", 2, "item", kEmpty, 750},
         "1,000.00",
         "Items with an amount right of the columns read but no rate, left unpriced as their quantity is "
         "not 1 or their unit is \"%\": row 4: column F holds 750.00, not read. Enter their rates in the "
         "bill."},
        {"quantity 0.5",
         {3, "Daywork", 0.5, "item", kEmpty, 750},
         "1,000.00",
         "Items with an amount right of the columns read but no rate, left unpriced as their quantity is "
         "not 1 or their unit is \"%\": row 4: column F holds 750.00, not read. Enter their rates in the "
         "bill."},
        {"quantity 0",
         {3, "Daywork", 0, "item", kEmpty, 750},
         "1,000.00",
         "Items with an amount right of the columns read but no rate, left unpriced as their quantity is "
         "not 1 or their unit is \"%\": row 4: column F holds 750.00, not read. Enter their rates in the "
         "bill."},
        {"an item's figure equal to the total",
         {3, "Pumping", kEmpty, "item", kEmpty, 1000},
         "2,000.00",
         "Items with an amount right of the columns read but no rate, imported as lump sums (quantity 1 "
         "where none was given, the amount as the rate): row 4: column F holds 1,000.00."},
        {"an item row labelled a total, equal to its block",
         {3, "Total", kEmpty, "item", kEmpty, 1000},
         "1,000.00",
         "1 row holds a total of the items above it: not read."},
        {"an item row labelled a total, a penny over",
         {3, "Total", kEmpty, "item", kEmpty, 1000.01},
         "2,000.01",
         "Items with an amount right of the columns read but no rate, imported as lump sums (quantity 1 "
         "where none was given, the amount as the rate): row 4: column F holds 1,000.01."},
        {"an item row labelled a total, a penny under",
         {3, "Total", kEmpty, "item", kEmpty, 999.99},
         "1,999.99",
         "Items with an amount right of the columns read but no rate, imported as lump sums (quantity 1 "
         "where none was given, the amount as the rate): row 4: column F holds 999.99."},
        {"a total's figure",
         {kEmpty, "Total", kEmpty, kEmpty, kEmpty, 1000},
         "1,000.00",
         "1 row holds a total of the items above it: not read."},
        {"a figure without words at the column's foot",
         {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, 1000},
         "1,000.00",
         "1 row holds a total of the items above it: not read."},
        {"a total's figure a penny off",
         {kEmpty, "Total", kEmpty, kEmpty, kEmpty, 1000.01},
         "1,000.00",
         "Numbers right of the columns read, on rows read as headings or text: row 4: column F holds "
         "1,000.01, not read. The bill does not hold them: check each in the sheet, and enter as an item "
         "only "
         "a lump sum that no item of the bill prices already."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AmountImport r =
            Import("edge",
                   {kBillHeadings, {1, "Excavate", 10, "m3", 50, 500}, {2, "Fill", 10, "m3", 50, 500}, c.row},
                   "0,0,0,1,2,3,4,5");
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
        EXPECT_EQ(r.total, QString::fromUtf8("\u00a3") + c.total) << r.out.toStdString();
        EXPECT_TRUE(r.summary.contains(c.note)) << r.summary.join('\n').toStdString();
    }
}

// A price list with no heading row, its first row chosen as the headings ("Nails 50 mm", kg, 0): a row
// repeats the heading row only when its words do, so rows sharing its unit and a price of 0 are items.
TEST_F(ExcelAmountsTest, ARowRepeatsTheHeadingRowOnlyInWords) {
    const AmountImport r = Import("prices",
                                  {{"Nails 50 mm", "kg", 0},
                                   {"Screws 30 mm", "kg", 0},
                                   {"Bolts M12", "kg", 2.5},
                                   {"Washers M12", "kg", 0}},
                                  "0,0,0,0,1,0,2,3");
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(Items("prices"),
              QStringList({"Screws 30 mm|0|<null>", "Bolts M12|0|2.5", "Washers M12|0|<null>"}));
    EXPECT_TRUE(r.summary.filter("repeat the heading").isEmpty()) << r.summary.join('\n').toStdString();
    // The heading's words again, in the unit, quantity and rate columns or with its description, are the
    // heading again.
    const AmountImport again = Import("again",
                                      {{"Description", "Unit", "Rate"},
                                       {"Screws 30 mm", "kg", 2},
                                       {"Description", "Unit", "Rate"},
                                       {"DESCRIPTION OF WORK", "Unit", "Rate"},
                                       {"Bolts M12", "kg", 2.5}},
                                      "0,0,0,0,1,0,2,3");
    ASSERT_EQ(again.exitCode, 0) << again.out.toStdString();
    EXPECT_TRUE(
        again.summary.contains("Rows 3 to 4 repeat the heading row: 2 rows passed over, not imported."))
        << again.summary.join('\n').toStdString();
}
