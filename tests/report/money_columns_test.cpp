// The money columns of a run's items (extensions, totals, values, cost per square metre), the amounts in
// words and the resource columns, with the page's running sums they feed.

#include "ColumnFixture.h"

#include "platform/vb/Vb.h"
#include "report/PageEngine.h"
#include "report/content/ColumnSteps.h"
#include "resources/ResourceAnalysis.h"

#include <QRegularExpression>
#include <limits>

namespace {

using colfx::ColumnRun;
using colfx::Printed;

double Sum(const itemamount::Money& sum) {
    return sum.Amount();
}

TEST_F(ColumnRun, ExtensionsWholeAndSplitEachAddToThePage) {
    Item("1", 4, "Wall", "4", "m2", "6.25");
    Item("2", 4, "Credit", "-1", "m2", "7.5");
    Item("3", 4, "Small credit", "-0.25", "m2", "2");
    Item("4", 4, "Unpriced", "3", "m2", "0");
    Start({"ExtCost", "ExtCostMajor", "ExtCostMinor"}, "Preview + Text File", {"chkIncludePrices"});
    const QList<Printed> items = Render();
    EXPECT_EQ(Words(items[0].texts), QStringList({"25.00", "25", "00"}));
    EXPECT_EQ(items[0].texts[1], "2 0 2 25");
    EXPECT_EQ(items[0].line, "~25~~25.00~"); // the minor column has no field
    // The sign stays on the whole units, also below one.
    EXPECT_EQ(Words(items[1].texts), QStringList({"-7.50", "-7", "50"}));
    EXPECT_EQ(items[1].line, "~-7.5~~-7.50~");
    EXPECT_EQ(Words(items[2].texts), QStringList({"-0.50", "-0", "50"}));
    EXPECT_TRUE(items[3].texts.isEmpty());
    EXPECT_EQ(items[3].line, "~ ~~ ~");
    // "ExtCost" and "ExtCostMajor" both add each item.
    EXPECT_DOUBLE_EQ(Sum(run.Totals.PageSum1), 2 * (25 - 7.5 - 0.5));
}

// Past 2^46 pounds a double holds no pence: the printed figures and the text file's are the amounts to the
// penny, in one column and as whole units and hundredths alike.
TEST_F(ColumnRun, LargeAmountsPrintAndWriteEveryPenny) {
    Item("1", 4, "Budget", "1", "m2", "26311391435031.47");
    Item("2", 4, "Credit", "1", "m2", "-18000000000000.05");
    Item("3", 4, "Beyond doubles", "13.1", "m2", "100000000000000.25"); // 1,310,000,000,000,003.275
    Start({"ExtCost", "ExtCostMajor", "ExtCostMinor"}, "Preview + Text File", {"chkIncludePrices"});
    const QList<Printed> items = Render();
    EXPECT_EQ(Words(items[0].texts), QStringList({"26,311,391,435,031.47", "26,311,391,435,031", "47"}));
    EXPECT_EQ(items[0].line, "~26311391435031.47~~26311391435031.47~");
    EXPECT_EQ(Words(items[1].texts), QStringList({"-18,000,000,000,000.05", "-18,000,000,000,000", "05"}));
    EXPECT_EQ(items[1].line, "~-18000000000000.05~~-18000000000000.05~");
    EXPECT_EQ(Words(items[2].texts),
              QStringList({"1,310,000,000,000,003.28", "1,310,000,000,000,003", "28"}));
    EXPECT_EQ(items[2].line, "~1310000000000003.28~~1310000000000003.28~");
    EXPECT_EQ(run.Totals.PageSum1.Pence(), 2 * (2631139143503147 - 1800000000000005 + 131000000000000328));
    EXPECT_TRUE(run.MoneyTooLarge.isEmpty());
}

// An amount or a total that whole pence cannot count is refused in words, never printed as a figure.
TEST_F(ColumnRun, MoneyTooLargeToCountIsSaidAndNotPrinted) {
    Item("1", 4, "Half", "1", "m2", "50000000000000000"); // 5 x 10^16: counts
    Item("2", 4, "Half again", "1", "m2", "50000000000000000");
    Item("3", 4, "Beyond", "1", "m2", "1000000000000000000");
    Item("4", 4, "Ordinary", "2", "m2", "6.25"); // added to a page total already too large
    Start({"ExtCost"}, "Preview", {"chkIncludePrices"});
    ui::ScriptedAnswers answers;
    answers.Expect("too large to add to the penny (more than 92,233,720,368,547,758.07)", ui::vbOK);
    const QList<Printed> items = Render();
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Words(items[0].texts), QStringList({"50,000,000,000,000,000.00"}));
    EXPECT_TRUE(run.MoneyTooLarge.contains("Half again")) << run.MoneyTooLarge.toStdString();
    EXPECT_FALSE(run.Totals.PageSum1.Counts());
    EXPECT_FALSE(
        Words(items[2].texts).join(' ').contains(QRegularExpression("\\d"))); // no figure beyond pence
    EXPECT_FALSE(run.MoneyCounted()); // every later step of the run is refused
}

TEST_F(ColumnRun, TotalsAtRatesOneToThreeAndGross) {
    Item("1", 4, "Big", "1", "m2", "1500.25");
    Set("1", "Net Rate2", "2");
    Set("1", "Gross Rate", "1600");
    Item("2", 4, "Small", "1", "m2", "0.75");
    Set("2", "Gross Rate", "0.8");
    Start({"Total1", "Total2", "TotalGross", "GrossExtCostMajor", "GrossExtCostMinor"}, "Preview + Text File",
          {"chkIncludePrices"});
    const QList<Printed> items = Render();
    EXPECT_EQ(Words(items[0].texts), QStringList({"1,500.25", "2.00", "1,600.00", "1,600", "00"}));
    EXPECT_EQ(Words(items[1].texts), QStringList({".75", ".00", ".80", "0", "80"}));
    EXPECT_EQ(items[1].line, "~0.80~");
    EXPECT_DOUBLE_EQ(Sum(run.Totals.PageSum1), 1501 + 1600.8);
    EXPECT_DOUBLE_EQ(Sum(run.Totals.PageSum2), 2);
    EXPECT_DOUBLE_EQ(Sum(run.Totals.PageSumGross), 1600.8);
}

TEST_F(ColumnRun, EachColumnAddsItsAmountsToThePageAsItPrintsThem) {
    // Three extensions of 0.125, each printed to the hundredth as 0.13: the page's sum is 0.39, not 0.375.
    for (const char* code : {"1", "2", "3"}) {
        Item(code, 4, "Wall", "1", "m2", "0.125");
        for (const char* field : {"Net Rate2", "Net Rate3", "Gross Rate", "Measured Quantity"})
            Set(code, field, QString(field) == "Measured Quantity" ? "1" : "0.125");
    }
    const struct {
        const char* content;
        const itemamount::Money ReportTotals::*sum; // null: the gross sum
    } cases[] = {
        {"ExtCost", &ReportTotals::PageSum1},       {"Total1", &ReportTotals::PageSum1},
        {"Total2", &ReportTotals::PageSum2},        {"Total3", &ReportTotals::PageSum3},
        {"Value", &ReportTotals::PageSum1},         {"GrossExtCostMajor", &ReportTotals::PageSum1},
        {"ExtCost.Words", &ReportTotals::PageSum1}, {"TotalGross", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        Stop();
        Start({c.content}, "Preview", {"chkIncludePrices"});
        run.Totals.PageSumGross = {}; // a page total would have set it back
        Render();
        EXPECT_DOUBLE_EQ(Sum(c.sum ? run.Totals.*c.sum : run.Totals.PageSumGross), 0.39);
    }
}

TEST_F(ColumnRun, TheWholeUnitsColumnAddsItsStandardTextInTheUsersFormat) {
    Item("1", 4, "Wall", "1", "m2", "1234.5");
    Start({"ExtCostMajor"}, "Preview + Text File", {"chkIncludePrices"});
    vb::SetNumberSeparators(',', '.');
    const QList<Printed> items = Render();
    EXPECT_EQ(Words(items[0].texts), QStringList({"1.234"}));
    EXPECT_EQ(items[0].line, "~1234,50~");
    EXPECT_DOUBLE_EQ(Sum(run.Totals.PageSum1), 1234.5);
}

TEST_F(ColumnRun, CostPlanModeShowsEveryLinesMajorAndAddsOnlyItsTopLines) {
    Item("P", 0, "Plan", "3", "", "100");
    Item("P.1", 1, "Part");
    Item("P.1.1", 4, "Wall", "2", "m2", "5");
    Set("P.1.1", "Measured Quantity", "2");
    Start({"ExtCostMajor", "Value"}, "Preview + Text File");
    CostPlanOn = true;
    const QList<Printed> items = Render();
    CostPlanOn = false;
    EXPECT_EQ(Words(items[0].texts), QStringList({"300"}));
    EXPECT_EQ(items[0].line, "~300.00~~ ~");
    EXPECT_EQ(Words(items[1].texts), QStringList({"0"}));
    // Without prices the measured value still prints, and adds to the page.
    EXPECT_EQ(Words(items[2].texts), QStringList({"10", "10.00"}));
    EXPECT_EQ(items[2].line, "~10.00~~10.00~");
    EXPECT_DOUBLE_EQ(Sum(run.Totals.PageSum1), 300 + 10);
}

TEST_F(ColumnRun, CostPerSquareMetreOfFloorArea) {
    Item("1", 1, "Heading");
    Item("2", 4, "Frame", "1", "m2", "5000");
    Start({"Cost/M2"}, "Preview + Excel", {"chkIncludePrices"});
    BillFloorArea = 250;
    QList<Printed> items = Render();
    EXPECT_EQ(Words(items[0].texts), QStringList({".00"}));
    EXPECT_EQ(Words(items[1].texts), QStringList({"20.00"}));
    EXPECT_EQ(Cell(3, 1), "20");
    // No floor area: .00, and nothing is said.
    BillFloorArea = 0;
    items = Render();
    EXPECT_EQ(Words(items[1].texts), QStringList({".00"}));
}

TEST_F(ColumnRun, AmountsInWords) {
    Item("1", 4, "Wall", "3", "m2", "12.5");
    Set("1", "Measured Quantity", "2");
    Item("2", 4, "Lump", "1", "sum", "40");
    Item("3", 4, "Fee", "1", "item", "7");
    Item("4", 4, "Provisional", "1", QStringLiteral("\u00a3"), "9");
    Set("2", "Measured Quantity", "1");
    Set("3", "Measured Quantity", "1");
    Set("4", "Measured Quantity", "1");
    Start({"Rate.Words", "ExtCost.Words", "Value.Words"}, "Preview + Text File", {"chkIncludePrices"},
          {"right"});
    QList<Printed> items = Render();
    EXPECT_EQ(items[0].texts, QStringList({"1 0 2  Twelve and 500/1000", "2 0 0  Thirty Seven and 500/1000",
                                           "3 0 0  Twenty Five"}));
    EXPECT_TRUE(items[0].line.isEmpty());                                  // words add no field
    EXPECT_EQ(Words(items[1].texts), QStringList({" Forty ", " Forty "})); // no rate words for a sum
    EXPECT_EQ(Words(items[2].texts), QStringList({" Seven", " Seven"}));
    EXPECT_EQ(Words(items[3].texts), QStringList({" Nine", " Nine"})); // nor for a sum of money
    EXPECT_DOUBLE_EQ(Sum(run.Totals.PageSum1), 37.5 + 40 + 7 + 9);

    Stop();
    Start({"Rate.Words"}, "Preview", {"chkIncludePrices", "chkItemRate"});
    items = Render();
    EXPECT_EQ(Words(items[2].texts), QStringList({" Seven"})); // an item's rate with item rates printed
}

class ResourceColumns : public ColumnRun {
protected:
    // Materials lines of 7.5 a unit for item "1" (quantity 2); a Labour line for item "2" only.
    void SetUp() override {
        ColumnRun::SetUp();
        Item("1", 4, "Wall", "2", "m2", "10");
        Item("2", 4, "Floor", "1", "m2", "10");
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        const QStringList ids = Rows("SELECT ItemID FROM tblMainData ORDER BY ItemID");
        const QString line =
            "INSERT INTO tblRates (BillID, Cat1, ReqQuantity, BuyRate, SupplyQuant, Waste, Adjust, "
            "Discount, Composite) VALUES (?, ?, ?, ?, 1, 0, 0, 0, 0)";
        ASSERT_EQ(con->Execute(line, {ids[0], "Materials", 1, 5}), 0);
        ASSERT_EQ(con->Execute(line, {ids[0], "Materials", 0.5, 5}), 0);
        ASSERT_EQ(con->Execute(line, {ids[1], "Labour", 2, 3}), 0);
        ASSERT_EQ(SetupTempRates(con), 0) << LastErrorText.toStdString();
        rsCompositeRates.reset();
        con->Close();
    }
};

TEST_F(ResourceColumns, EachColumnIsOneCategoryOfTheRun) {
    Start({"Resource1", "Resource2", "Resource3"});
    const QList<Printed> items = Render();
    EXPECT_EQ(items[0].texts, QStringList({"2 0 2 15.00"}));
    EXPECT_EQ(items[1].texts, QStringList({"1 0.49 2 6.00"}));
    EXPECT_DOUBLE_EQ(run.CurrentPage->TotalRes1(), 6);
    EXPECT_DOUBLE_EQ(run.CurrentPage->TotalRes2(), 15);
}

TEST_F(ResourceColumns, ACostThatCannotBeReadPrintsNothingAndIsToldOnce) {
    Start({"Resource1", "Resource2"});
    bill.conData()->Execute("DROP TABLE tblRatesTemp");
    ui::ScriptedAnswers answers;
    answers.Expect("Error in line", ui::vbOK).Expect("Do you want to Quit?", ui::vbNo);
    const QList<Printed> items = Render();
    EXPECT_TRUE(items[0].texts.isEmpty() && items[1].texts.isEmpty());
    EXPECT_DOUBLE_EQ(run.CurrentPage->TotalRes1() + run.CurrentPage->TotalRes2(), 0);
    EXPECT_EQ(answers.Remaining(), 0);
}

// The money columns write their figures from whole pence straight to text: each must read as the general
// formatter writes it, in every separator the user may have.
TEST(MoneyFigureTexts, ReadAsTheFormatterWritesThem) {
    constexpr qint64 kLeast = std::numeric_limits<qint64>::min(), kMost = std::numeric_limits<qint64>::max();
    // clang-format off
    const qint64 units[] = {0, 1, -1, 5, -7, 10, 99, 100, -100, 101, 999, 1000, -1000, 12345, -99999, 100000,
                            1234567, -98765432, 1000000000, 123456789012345, kLeast, kMost};
    // clang-format on
    struct Picture {
        int decimals;
        bool grouped;
        const char* picture;
    };
    const Picture pictures[] = {{2, false, "Fixed"},
                                {2, false, "0.00"},
                                {2, true, "##,##0.00"},
                                {2, true, "#,##0.00"},
                                {0, true, "###,###,##0"}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const double rates[] = {0, -0.0, 0.01, -0.01, 0.125, 1.005, 12.5, 1234.56, -9876543.21, 0.1 + 0.2, 2.675, 1e12,
                            9999999999999.99, 1e13, 1e15 + 0.5, nan, 1e300};
    // clang-format on
    const std::pair<QChar, QChar> separators[] = {
        {u'.', u','}, {u',', u'.'}, {u',', QChar(0x202F)}, {QChar(0x066B), QChar(0x066C)}};
    for (const auto& [decimal, group] : separators) {
        vb::NumberSeparatorsScope scope(decimal, group);
        for (const Picture& p : pictures)
            for (const qint64 u : units)
                EXPECT_EQ(colcontent::ScaledText(u, p.decimals, p.grouped),
                          vb::FormatScaled(u, p.decimals, QString::fromLatin1(p.picture)))
                    << u << " in " << p.picture << " with " << QString(decimal).toStdString();
        for (const double rate : rates)
            EXPECT_EQ(colcontent::RateText(rate), vb::FormatNumber(rate, QStringLiteral("##,##0.00")))
                << QString::number(rate, 'g', 17).toStdString();
    }
}

// The money columns split an item's amount without convert_cost's "Fixed" text: the whole units and the
// hundredths must be those it splits off, as PoundsText and the hundredths' column print them.
TEST(MoneyFigureTexts, SplitAsConvertCostSplitsThem) {
    using itemamount::Money;
    const Money amounts[] = {Money::FromPence(0),
                             Money::FromPence(1),
                             Money::FromPence(-1),
                             Money::FromPence(-99),
                             Money::FromPence(100),
                             Money::FromPence(-100),
                             Money::FromPence(123456789),
                             Money::FromPence(-98765432101),
                             Money::FromAmount(1e17),
                             Money::TooLarge(),
                             Money::FromPence(std::numeric_limits<qint64>::max() / 2)};
    for (const auto& [decimal, group] :
         {std::pair(QChar(u'.'), QChar(u',')), std::pair(QChar(u','), QChar(0x202F))}) {
        vb::NumberSeparatorsScope scope(decimal, group);
        for (const Money amount : amounts) {
            QVariant cost, pounds, pence;
            convert_cost(amount, cost, pounds, pence);
            EXPECT_EQ(colcontent::WholeUnitsText(amount), PoundsText(pounds)) << amount.Pence();
            EXPECT_EQ(colcontent::HundredthsOf(amount), pence.toDouble()) << amount.Pence();
        }
    }
}

// A column writes each item's figure over the one before, in the same text: a figure of another length, and
// one a copy still holds, read as if made afresh.
TEST(MoneyFigureTexts, WrittenOverTheFigureBefore) {
    vb::NumberSeparatorsScope scope(u'.', u',');
    QString figure;
    colcontent::ScaledTextInto(figure, 123456789, 2, true);
    EXPECT_EQ(figure, "1,234,567.89");
    const QString kept = figure;
    colcontent::ScaledTextInto(figure, -5, 2, true);
    EXPECT_EQ(figure, "-0.05");
    EXPECT_EQ(kept, "1,234,567.89");
    colcontent::ScaledTextInto(figure, 98765, 0, true);
    EXPECT_EQ(figure, "98,765");
    colcontent::RateTextInto(figure, 0.125);
    EXPECT_EQ(figure, vb::FormatNumber(0.125, QStringLiteral("##,##0.00")));
    colcontent::RateTextInto(figure, 12.5);
    EXPECT_EQ(figure, "12.50");
    colcontent::WholeUnitsTextInto(figure, itemamount::Money::FromPence(-50));
    EXPECT_EQ(figure, PoundsText(QVariant(-0.0)));
    EXPECT_TRUE(figure.startsWith(u'-'));
    colcontent::WholeUnitsTextInto(figure, itemamount::Money::TooLarge());
    EXPECT_TRUE(figure.isEmpty());
}

} // namespace
