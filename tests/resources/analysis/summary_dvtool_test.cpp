// The resource analysis's category summaries, drill-down, percentage edits and contract value, driven
// through the test driver on bills made here.

#include "AnalysisFixture.h"
#include "DvtoolRunner.h"

namespace {

using namespace anfx;
using Result = testsupport::DvtoolResult;
using testsupport::Rows;
using testsupport::RunDvtool;

// A resource line of item `item` under Cat1/Cat2/Cat3 `path`.
void PathLine(const jet::ConnectionPtr& con, qint32 item, qint32 resId, const QString& path,
              const QVariant& req, double price, double profits) {
    const QStringList cats = path.split('/');
    Exec(con,
         "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
         "SupplyQuant, "
         "BuyRate, Waste, Adjust, Discount, Profits, Composite) VALUES "
         "(?,?,?,?,?,'r','nr',?,1,?,0,0,0,?,False)",
         {item, resId, cats[0], cats[1], cats[2], req, price, profits});
    Exec(con,
         "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, SupplyCost, SupplyQuant, Profits) "
         "SELECT ?, ?, ?, ?, 'r', ?, 1, ? WHERE NOT EXISTS (SELECT 1 FROM tblResources WHERE ResID = ?)",
         {resId, cats[0], cats[1], cats[2], price, profits, resId});
}

// Labour (3.14159 a unit on an item of 10) and Plant (10 a unit, profit 12, on an item of 5); VAT 15.
QString LabourAndPlant(testsupport::TempDir& dir) {
    const QString path = dir.file("job.dvp");
    NewBill(path);
    jet::ConnectionPtr con = Open(path);
    PathLine(con, Item(con, "10"), 1, "Labour/Trade/Site", 1, 3.14159, 0);
    PathLine(con, Item(con, "5"), 2, "Plant/Hire/Day", 1, 10, 12);
    Exec(con, "INSERT INTO tblInfo ([Name], [Value]) VALUES ('vat', '15')");
    return path;
}

Result Analyse(const QString& path, const QStringList& steps, testsupport::TempDir& dir) {
    return RunDvtool(QStringList{"resanalysis", path} + steps, dir.path());
}

TEST(ResSummaryDvtool, LevelOneRowsTotalsAndContractValue) {
    testsupport::TempDir dir;
    const QString path = LabourAndPlant(dir);
    const Result r = Analyse(path, {"summary", "contract"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Labour\t31.40\t0.00\t0.00\t31.40\n"
                     "Plant\t50.00\t12.00\t10.71\t56.00\n"
                     "Totals\t81.40\t7.37\t6.86\t87.40\n"
                     "Net Total\t81.40\n"
                     "Overheads and Profits\t6.00\n"
                     "Gross Total\t87.40\n"
                     "Tax at 15%\t13.11\n"
                     "Total Contract Price\t100.51\n");
}

TEST(ResSummaryDvtool, DrillDownAndBack) {
    testsupport::TempDir dir;
    const QString path = LabourAndPlant(dir);
    const struct {
        QStringList steps;
        QString out;
    } cases[] = {
        // Every level rounds each line's rate as the top level does, so that a child adds up to its parent:
        // 10 x 3.14.
        {{"drill", "1", "summary"}, "Trade\t31.40\t0.00\t0.00\t31.40\n"},
        {{"drill", "2", "drill", "1", "summary"}, "Day\t50.00\t12.00\t10.71\t56.00\n"},
        {{"drill", "2", "drill", "1", "drill", "1", "summary"}, "Day\t50.00\t12.00\t10.71\t56.00\n"},
        {{"drill", "2", "drill", "1", "tool", "tUp", "summary"}, "Hire\t50.00\t12.00\t10.71\t56.00\n"},
        {{"drill", "1", "tool", "tUp", "tool", "tUp", "summary"},
         "Labour\t31.40\t0.00\t0.00\t31.40\nPlant\t50.00\t12.00\t10.71\t56.00\nTotals\t81.40\t7.37\t6.86\t87."
         "40\n"},
        {{"drill", "2", "drill", "1", "tool", "tTop", "summary"},
         "Labour\t31.40\t0.00\t0.00\t31.40\nPlant\t50.00\t12.00\t10.71\t56.00\nTotals\t81.40\t7.37\t6.86\t87."
         "40\n"},
    };
    for (const auto& c : cases) {
        const Result r = Analyse(path, c.steps, dir);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.steps.join(' ').toStdString();
    }
}

TEST(ResSummaryDvtool, TheCategoriesAddUpToTheBillsTotalOnEveryLevel) {
    struct Case {
        const char* quantity;
        QStringList paths;
        QList<double> rates;
        QStringList steps;
        QString out;
    };
    const Case cases[] = {
        // 88 m2 built from 4.625 and 69.305 a unit: the bill prices it 88 x 73.93 = 6,505.84.
        {"88",
         {"Labour/Trade/Site", "Materials/Bricks/Site"},
         {4.625, 69.305},
         {"summary"},
         "Labour\t407.00\t0.00\t0.00\t407.00\nMaterials\t6098.84\t0.00\t0.00\t6098.84\n"
         "Totals\t6505.84\t0.00\t0.00\t6505.84\n"},
        // 10 built from 1.004, 1.004 and 2.004: 4.01 a unit, two pennies under its lines, which the
        // categories give back in proportion to their size; the level below adds up to its category.
        {"10",
         {"Labour/Trade/Site", "Labour/Hire/Day", "Materials/Bricks/Site"},
         {1.004, 1.004, 2.004},
         {"summary", "drill", "1", "summary"},
         "Labour\t20.07\t0.00\t0.00\t20.07\nMaterials\t20.03\t0.00\t0.00\t20.03\n"
         "Totals\t40.10\t0.00\t0.00\t40.10\nHire\t10.03\t0.00\t0.00\t10.03\nTrade\t10.04\t0.00\t0.00\t10."
         "04\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        testsupport::TempDir dir;
        const QString path = dir.file("job.dvp");
        NewBill(path);
        {
            jet::ConnectionPtr con = Open(path);
            const qint32 item = Item(con, c.quantity);
            for (qsizetype i = 0; i < c.paths.size(); ++i)
                PathLine(con, item, qint32(i + 1), c.paths[i], 1, c.rates[i], 0);
        }
        const Result r = Analyse(path, c.steps, dir);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(ResSummaryDvtool, PercentageEditsWriteTheCategoryAndRebuild) {
    testsupport::TempDir dir;
    const QString path = LabourAndPlant(dir);
    const QString written = "SELECT DISTINCT Profits, MCD FROM %1 WHERE Cat1 = 'Plant'";
    // Shown before the rebuild at level 3, where the edited row stays as recomputed.
    // The contract value follows the edit on every level.
    const Result row =
        Analyse(path, {"drill", "2", "drill", "1", "poc", "1", "20", "summary", "contract"}, dir);
    ASSERT_EQ(row.exitCode, 0) << row.err.toStdString();
    EXPECT_EQ(row.out, "Day\t50.00\t20.00\t16.67\t60.00\n"
                       "Net Total\t81.40\n"
                       "Overheads and Profits\t10.00\n"
                       "Gross Total\t91.40\n"
                       "Tax at 15%\t13.71\n"
                       "Total Contract Price\t105.11\n");
    for (const char* table : {"tblRatesTemp", "tblResources", "tblRates"})
        EXPECT_EQ(Rows(Open(path), QString(written).arg(table)), QStringList({"20|16.6666666666667"}))
            << table;

    const Result rebuilt = Analyse(path, {"mcd", "2", "20", "summary"}, dir);
    ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err.toStdString();
    EXPECT_TRUE(rebuilt.out.contains("Plant\t50.00\t25.00\t20.00\t62.50\n")) << rebuilt.out.toStdString();
    EXPECT_EQ(Rows(Open(path), QString(written).arg("tblRates")), QStringList({"25|20"}));
    const Result level2 = Analyse(path, {"drill", "2", "mcd", "1", "50", "summary", "contract"}, dir);
    ASSERT_EQ(level2.exitCode, 0) << level2.err.toStdString();
    EXPECT_EQ(level2.out, "Hire\t50.00\t100.00\t50.00\t100.00\n"
                          "Net Total\t81.40\n"
                          "Overheads and Profits\t50.00\n"
                          "Gross Total\t131.40\n"
                          "Tax at 15%\t19.71\n"
                          "Total Contract Price\t151.11\n");
    EXPECT_EQ(Rows(Open(path), "SELECT DISTINCT Profits FROM tblRates WHERE Cat1 = 'Labour'"),
              QStringList({"0"}));
}

TEST(ResSummaryDvtool, PercentagesThatDivideByZeroAreRefused) {
    testsupport::TempDir dir;
    const QString path = LabourAndPlant(dir);
    {
        // A category whose lines have no price: its net is 0.
        jet::ConnectionPtr con = Open(path);
        PathLine(con, Item(con, "1"), 3, "Zero/Z/Z", 1, 0, 0);
    }
    const QStringList before = Rows(Open(path), "SELECT Profits, MCD FROM tblRates ORDER BY ItemID");
    for (const QStringList& steps : {QStringList{"mcd", "2", "100"}, QStringList{"poc", "2", "-100"},
                                     QStringList{"poc", "2", "abc"}, QStringList{"poc", "3", "10"}}) {
        const Result r = Analyse(path, steps + QStringList{"summary"}, dir);
        EXPECT_EQ(r.exitCode, 0);
        // The cell and the value it keeps are named.
        EXPECT_TRUE(r.err.startsWith("Invalid value entered in the ") && r.err.endsWith(" is kept.\n"))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Plant\t50.00\t12.00\t10.71\t56.00\n")) << r.out.toStdString();
        EXPECT_EQ(Rows(Open(path), "SELECT Profits, MCD FROM tblRates ORDER BY ItemID"), before);
    }
}

TEST(ResSummaryDvtool, TheFirstMcdEditAddsTheColumn) {
    testsupport::TempDir dir;
    const QString path = LabourAndPlant(dir);
    {
        // tblRates as older bills have it, without MCD.
        jet::ConnectionPtr con = Open(path);
        Exec(con, "ALTER TABLE tblRates DROP COLUMN MCD");
    }
    const Result r = Analyse(path, {"mcd", "2", "20"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Rows(Open(path), "SELECT DISTINCT Profits, MCD FROM tblRates WHERE Cat1 = 'Plant'"),
              QStringList({"25|20"}));
}

TEST(ResSummaryDvtool, EmptySumsAreRepairedOrShownAsZero) {
    testsupport::TempDir dir;
    const QString path = LabourAndPlant(dir);
    {
        jet::ConnectionPtr con = Open(path);
        // Apes sorts first and its lines have no quantity; Plant's line lost its discount.
        PathLine(con, Item(con, "1"), 4, "Apes/A/A", QVariant(), 5, 0);
        Exec(con, "UPDATE tblRates SET Discount = NULL WHERE Cat1 = 'Plant'");
        // An empty category and a missing one are the same.
        PathLine(con, Item(con, "2"), 5, "/B/B", 1, 1, 0);
        PathLine(con, Item(con, "3"), 6, "/B/B", 1, 1, 0);
        Exec(con, "UPDATE tblRates SET Cat1 = NULL WHERE ResID = 6");
    }
    const Result r = Analyse(path, {"summary"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "\t5.00\t0.00\t0.00\t5.00\n"
                     "Apes\t0.00\t0.00\t0.00\t0.00\n"
                     "Labour\t31.40\t0.00\t0.00\t31.40\n"
                     "Plant\t50.00\t12.00\t10.71\t56.00\n"
                     "Totals\t86.40\t6.94\t6.49\t92.40\n");
    EXPECT_EQ(Rows(Open(path), "SELECT Discount FROM tblRates WHERE Cat1 = 'Plant'"), QStringList({"0"}));
}

// A bill merged into another that holds the same price-book copies analyses to the bill's own total.
TEST(ResSummaryDvtool, AMergedBillAnalysesToItsOwnTotal) {
    testsupport::TempDir dir;
    const QString source = dir.file("source.dvp");
    NewBill(source);
    {
        jet::ConnectionPtr con = Open(source);
        PathLine(con, Item(con, "10"), 1, "Labour/Trade/Site", 1, 3.14, 0);
        PathLine(con, Item(con, "5"), 2, "Plant/Hire/Day", 1, 10, 12);
        // Plant is bought by the pair.
        Exec(con, "UPDATE tblRates SET SupplyQuant = 2, BuyRate = 20 WHERE Cat1 = 'Plant'");
        Exec(con, "UPDATE tblResources SET SupplyQuant = 2, SupplyCost = 20 WHERE Cat1 = 'Plant'");
        Exec(con, "UPDATE tblMainData SET [Actual Quantity] = Quantity, NetRateVal = CASE Quantity WHEN '10' "
                  "THEN 3.14 ELSE 10 END");
    }
    const QString target = dir.file("target.dvp");
    ASSERT_TRUE(QFile::copy(source, target));
    Exec(Open(target), "DELETE FROM tblRates");
    Exec(Open(target), "DELETE FROM tblMainData");

    const Result merged = RunDvtool({"merge", target, source, "1"}, dir.path());
    ASSERT_EQ(merged.exitCode, 0) << merged.err.toStdString();
    const QString total = "SELECT SUM([Actual Quantity] * NetRateVal) FROM tblMainData";
    ASSERT_EQ(Rows(Open(target), total), QStringList({"81.4"}));
    const Result r = Analyse(target, {"summary", "contract", "close"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.startsWith("Labour\t31.40\t0.00\t0.00\t31.40\n"
                                 "Plant\t50.00\t12.00\t10.71\t56.00\n"
                                 "Totals\t81.40\t7.37\t6.86\t87.40\n"
                                 "Net Total\t81.40\n"))
        << r.out.toStdString();
    // Closing wrote the lines' costs back into the items: the bill still comes to the same.
    EXPECT_EQ(Rows(Open(target), total), QStringList({"81.4"}));
}

} // namespace

TEST(ResSummaryDvtool, AnEditedPriceShowsInTheSummaryAtOnce) {
    testsupport::TempDir dir;
    const QString path = LabourAndPlant(dir);
    // The labourer at 4.625: its line rounds half away from zero, as the rate build-up rounds it, and the
    // summary shown (here the Labour category's) and the contract value follow without a Top Level.
    const Result r =
        Analyse(path, {"drill", "1", "edit", "0", "Buy Rate", "4.625", "summary", "contract"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Trade\t46.30\t0.00\t0.00\t46.30\n"
                     "Net Total\t96.30\nOverheads and Profits\t6.00\nGross Total\t102.30\nTax at 15%\t15.35\n"
                     "Total Contract Price\t117.65\n");
}
