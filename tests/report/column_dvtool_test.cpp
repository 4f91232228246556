// Template columns in whole bill runs through the test driver: descriptions and repeated headings,
// quantities, units and rates, money, words and resource columns with the page totals they feed.

#include "DvtoolRunner.h"
#include "ReportFixture.h"

#include <QRegularExpression>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

class ColumnReport : public ::testing::Test {
protected:
    // Top margin 2, bottom margin 1.2, portrait; the description at 3 cm, 12 cm wide; level 3 indented 0.5,
    // level 4 indented 1; no lines before or after.
    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_EQ(RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
        jet::ConnectionPtr t =
            reportfx::NewTemplate(templ, {{3, "Arial", 10, 0.5, true, false, false, false},
                                          {4, "Arial", 10, 1, false, false, false, false}});
        for (const char* s :
             {"UPDATE Levels SET LinesBefore = 0, LinesAfter = 0",
              "INSERT INTO ProjectText (FontName, FontSize, X, Y) VALUES ('Arial', 12, 2, 1)",
              "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 19, 28)",
              "INSERT INTO tblGeneral (Name, [Value]) VALUES ('TopMargin', '2'), ('BottomMargin', "
              "'1.2'), ('col2width', '12')",
              "INSERT INTO Columns (Name, [Value]) VALUES ('d', '3')",
              "INSERT INTO ColContents (Name, [Value]) VALUES ('d', 'Description')"})
            Exec(t, s);
        t->Close();
    }

    // Columns named after their x in cm, showing the contents in order.
    void Columns(const QList<std::pair<int, QString>>& columns) {
        jet::ConnectionPtr t = testsupport::Open(templ);
        for (const auto& [x, content] : columns) {
            Exec(t, "INSERT INTO Columns (Name, [Value]) VALUES (?, ?)",
                 {QString::number(x), QString::number(x)});
            Exec(t, "INSERT INTO ColContents (Name, [Value]) VALUES (?, ?)", {QString::number(x), content});
        }
        t->Close();
    }
    // An item: code, level, description, unit, quantity (also the actual quantity), net rate.
    void Item(const QString& code, int level, const QString& description, const QString& units = {},
              const QString& quantity = {}, const QString& rate = {}) {
        jet::ConnectionPtr b = testsupport::Open(bill);
        Exec(b,
             "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Actual "
             "Quantity], "
             "[Net Rate], NetRateVal, UID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)",
             {code, level, description, units, quantity, quantity, rate,
              rate.isEmpty() ? QVariant() : QVariant(rate.toDouble())});
        b->Close();
    }
    void Sql(const QString& file, const QString& statement) {
        jet::ConnectionPtr con = testsupport::Open(file);
        Exec(con, statement);
        con->Close();
    }
    DvtoolResult Report(const QStringList& values = {}) {
        DvtoolResult r =
            RunDvtool(QStringList({"report", bill, templ, config, "txtSectionText=1"}) + values, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r;
    }
    // The texts of each page: "x y align text".
    static QList<QStringList> Pages(const QString& dump) {
        QList<QStringList> pages;
        for (const QString& line : dump.split('\n', Qt::SkipEmptyParts)) {
            if (line.startsWith("page ")) pages.append(QStringList());
            if (line.startsWith("text ") && !pages.isEmpty()) pages.last() << line.mid(5);
        }
        return pages;
    }
    // The texts printed at x on the first page.
    static QStringList At(const QString& dump, const QString& x) {
        QStringList texts;
        for (const QString& t : Pages(dump).value(0))
            if (t.section(' ', 0, 0) == x) texts << t.section(' ', 3);
        return texts;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("t.dvt");
};

TEST_F(ColumnReport, DescriptionQuantitiesUnitsAndRates) {
    Columns({{16, "Quantity"}, {17, "Percent"}, {18, "Units"}, {20, "Rate"}, {22, "Rate2"}});
    Item("B.1", 3, "Walls");
    Item("B.1.1", 4, "Line one\r\nLine two", "m2", "24", "25000.5");
    Sql(bill, "UPDATE tblMainData SET [Measured Quantity] = '18', [Net Rate2] = '7' WHERE [Primary Code] = "
              "'B.1.1'");
    Item("B.1.2", 4, "Lump", "item", "1", "300");
    Item("B.1.3", 4, "Provisional", "npu", "6", "0");
    Item("B.1.4", 4, "Nothing", "m2", "0", "0");
    Item("B.1.5", 4, "Odd", "m2", "2", "n/a");
    const DvtoolResult r = Report({"chkIncludePrices=1"});
    const QStringList page = Pages(r.out).value(0);
    // The description's two lines 0.49 cm apart at the description's x plus the level's indent.
    const qsizetype one = page.indexOf("4 2.49 0 Line one");
    ASSERT_GE(one, 0) << r.out.toStdString();
    EXPECT_TRUE(page.contains("4 2.98 0 Line two"));
    EXPECT_TRUE(page.contains("3.5 2 0 Walls"));
    // An item and a quantity of 0 show none; npu shows its quantity but no unit or percentage.
    EXPECT_EQ(At(r.out, "16"), QStringList({"24", "6", "2"}));
    EXPECT_EQ(At(r.out, "17"), QStringList({"75.00", "0.00"}));
    EXPECT_EQ(At(r.out, "18"), QStringList({"m2", "item", "m2", "m2"}));
    // Rates: a rate of 0, an item's rate and rate 2 print nothing; a rate that is no number is said and
    // printed.
    EXPECT_EQ(At(r.out, "20"), QStringList({"25,000.50", "n/a"}));
    EXPECT_TRUE(At(r.out, "22").isEmpty());
    EXPECT_TRUE(r.err.contains("Error in line 402-Type mismatch")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Do you want to Quit?"));

    const DvtoolResult itemRates = Report({"chkIncludePrices=1", "chkItemRate=1"});
    EXPECT_EQ(At(itemRates.out, "20"), QStringList({"25,000.50", "300.00", "n/a"}));
    EXPECT_EQ(At(itemRates.out, "22").value(0), "7.00");
}

TEST_F(ColumnReport, AHeadingIsRepeatedAboveItsItemsOnTheNextPage) {
    Item("A", 3, "Ground");
    Item("A.1", 4, "Dig", "m2", "1");
    Item("B.1", 3, "Walls");
    for (int i = 1; i <= 60; ++i)
        Item(QString("B.1.%1").arg(i, 2, 10, QChar('0')), 4, QString("Wall %1").arg(i), "m2", "1");
    const QList<QStringList> pages = Pages(Report({"txtRepeatHeadingLevel=3"}).out);
    ASSERT_GE(pages.size(), 2);
    // The level-3 heading at the top, then its next item; the other heading not.
    const QStringList descriptions = pages[1].filter(QRegularExpression("^(3\\.5|4) "));
    EXPECT_EQ(descriptions.mid(0, 2), QStringList({"3.5 2 0 Walls", "4 2.49 0 Wall 49"}));
    EXPECT_TRUE(pages[1].filter("Ground").isEmpty());
}

TEST_F(ColumnReport, MoneyColumnsAndTheirPageTotal) {
    Columns(
        {{14, "ExtCost"}, {16, "ExtCostMajor"}, {17, "ExtCostMinor"}, {20, "Cost/M2"}, {22, "Rate.Words"}});
    Item("1", 1, "Works");
    Item("1.1", 4, "Wall", "m2", "4", "6.25");
    Item("1.2", 4, "Credit", "m2", "-1", "7.5");
    Item("1.3", 4, "Frame", "m2", "1", "5000");
    Item("1.4", 4, "Fee", "sum", "1", "12.5");
    Sql(bill, "INSERT INTO tblInfo (Name, [Value]) VALUES ('floorarea', '250')");
    const DvtoolResult r = Report({"chkIncludePrices=1", "chkPageTotals=1"});
    EXPECT_EQ(At(r.out, "14"), QStringList({"25.00", "-7.50", "5,000.00", "12.50"}));
    EXPECT_EQ(At(r.out, "16"), QStringList({"25", "-7", "5,000", "12"}));
    // The page's total on its foot line: "ExtCost" and "ExtCostMajor" each added every item.
    EXPECT_EQ(At(r.out, "17"), QStringList({"00", "50", "00", "50", "10,060.00"}));
    EXPECT_EQ(At(r.out, "20"), QStringList({".00", ".10", "-.03", "20.00", ".05"}));
    const QStringList words = At(r.out, "22");
    EXPECT_EQ(words.size(), 3); // none for the sum
    EXPECT_EQ(words.value(0), " Six and 250/1000");
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    // Without a floor area the cost per square metre is .00, and nothing is said.
    Sql(bill, "UPDATE tblInfo SET [Value] = '0' WHERE Name = 'floorarea'");
    const DvtoolResult noArea = Report({"chkIncludePrices=1"});
    EXPECT_EQ(At(noArea.out, "20"), QStringList({".00", ".00", ".00", ".00", ".00"}));
    EXPECT_TRUE(noArea.err.isEmpty()) << noArea.err.toStdString();
}

TEST_F(ColumnReport, ResourceColumnsAndTheirPageTotals) {
    Columns({{14, "Resource1"}, {16, "Resource2"}, {17, "Resource3"}});
    Item("1", 4, "Wall", "m2", "2", "10");
    Item("2", 4, "Floor", "m2", "1", "10");
    // A quantity as a decimal-comma machine stored it, beside the number it is.
    Item("3", 4, "Roof", "m2", "1.234,5", "10");
    Sql(bill, "UPDATE tblMainData SET [Actual Quantity] = '1234.5' WHERE [Primary Code] = '3'");
    const QString line =
        "INSERT INTO tblRates (BillID, Cat1, ReqQuantity, BuyRate, SupplyQuant, Waste, Adjust, "
        "Discount, Composite) SELECT ItemID, '%1', %2, 1, 0, 0, 0, 0 FROM tblMainData WHERE "
        "[Primary Code] = '%3'";
    Sql(bill, line.arg("Materials", "7.5, 1").arg("1"));
    Sql(bill, line.arg("Labour", "6, 1").arg("2"));
    Sql(bill, line.arg("Materials", "2, 1").arg("3"));
    Sql(templ,
        "INSERT INTO FixedText ([Text], FontName, FontSize, X, Y) VALUES ('resource1', 'Arial', 10, 5, 1)");
    const DvtoolResult r = Report({"chkIncludePrices=1", "chkPageTotals=1"});
    // Labour is the first category, Materials the second; there is no third.
    EXPECT_EQ(At(r.out, "14"), QStringList({"6.00", "6.00"}));
    EXPECT_EQ(At(r.out, "16"), QStringList({"15.00", "2469.00", "2484.00"}));
    EXPECT_TRUE(At(r.out, "17").isEmpty());
    // The last of each: the page's total on the foot line.
    EXPECT_TRUE(Pages(r.out).value(0).contains("16 28 2 2484.00")) << r.out.toStdString();
    EXPECT_EQ(At(r.out, "5"), QStringList({"Labour"}));
}

} // namespace
