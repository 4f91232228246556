// The test driver's report commands on files made here.

#include "DvtoolRunner.h"

#include "ReportFixture.h"
#include "resources/ResourceAnalysis.h"
#include <QFile>

namespace {

using namespace reportfx;
using testsupport::RunDvtool;

// Each row is one driver run. Descriptions come back in records of at most 50 characters, one per
// bracketed line, so 60 W's give 50 and then 10. A line break becomes a single space, and a blank
// that falls right at the cut is dropped, so the second record starts at "rest". For text-line, a
// pair of tildes encloses each field: "~~~b~" reads as an empty field and then b, and a quote
// inside a field is doubled.
TEST(ReportDvtool, CiteDescriptionRecordsAndTextLines) {
    const struct {
        QString command, arg, out;
    } cases[] = {
        {"cite-desc", QString(60, 'W'), "[" + QString(50, 'W') + "]\n[" + QString(10, 'W') + "]\n"},
        {"cite-desc", "Brick wall\r\nin mortar", "[Brick wall in mortar]\n"},
        {"cite-desc", QString(50, 'W') + " rest", "[" + QString(50, 'W') + "]\n[rest]\n"},
        {"text-line", "~a~~ ~~x\"y~", "\"a\",\" \",\"x\"\"y\"\n"},
        {"text-line", "~~~b~", "\"\",\"b\"\n"},
    };
    for (const auto& c : cases) {
        const testsupport::DvtoolResult r = RunDvtool({c.command, c.arg});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.arg.toStdString();
    }
}

// The leading blank is part of the expected text, and the brackets make it visible. A fraction is
// written in thousandths, so 45.5 ends in 500/1000. A negative amount gives empty words with exit
// code 0, not an error.
TEST(ReportDvtool, WordsKeepTheirBlanks) {
    const struct {
        const char* amount;
        const char* out;
    } cases[] = {
        {"45.5", "[ Forty Five and 500/1000]\n"},
        {"7", "[ Seven]\n"},
        {"310", "[ Three Hundred Ten]\n"},
        {"-3", "[]\n"},
    };
    for (const auto& c : cases) {
        const testsupport::DvtoolResult r = RunDvtool({"words", c.amount});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromLatin1(c.out)) << c.amount;
    }
}

TEST(ReportDvtool, ReportItemsCleanAndStyleEveryRow) {
    testsupport::TempDir dir;
    NewConfig(dir.file("config.dvc"));
    // Each entry styles one level. The three flags after the spacing come out as one number with
    // bits 1, 2 and 4, and the last flag puts the description in capitals. A Null spacing prints
    // as 0 and an empty font name as Arial. Level 3 has no entry here, and its row comes out in
    // the level 4 style.
    NewTemplate(dir.file("t.dvt"), {{0, "Times New Roman", 12, QVariant(), true, false, false, true},
                                    {2, "", 10, 0.5, false, true, false, false},
                                    {4, "Courier", 9, 1, false, false, true, true}});
    {
        // The inner block ends the test's own hold on the bill before the driver is run on the
        // same file.
        jet::ConnectionPtr bill = NewBill(dir.file("job.dvp"));
        AddItem(bill, {0, QVariant(), "03~Main", "Substructure", QVariant(), "01"});
        // A level 2 item with a unit is printed as level 4 and takes that style, while "Walls"
        // below has no unit and stays at level 2. The blank code here and the Null code in the
        // next item both come out as 01, not as the 03 of the row before.
        AddItem(bill, {2, " m2 ", "  ", "Plaster\r\n", 12.5, "01.01"});
        // The Null reference takes over 01.01 from the item above, and the Null quantity prints as
        // 0.
        AddItem(bill, {3, "NPU", QVariant(), "note", QVariant(), QVariant()});
        // The code is cut at its first tilde, so "07~Ext~x" gives 07.
        AddItem(bill, {2, QVariant(), "07~Ext~x", " Walls ", 7, "01.02"});
        // A lone carriage return at the end is kept and printed as \r, whereas the full line break
        // after "Plaster" is removed.
        AddItem(bill, {2, "sq yd", "02", "ab\r", 3, "01.03"});
    }
    const testsupport::DvtoolResult r = RunDvtool(
        {"report-items", dir.file("job.dvp"), dir.file("t.dvt"), dir.file("config.dvc")}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The closing empty string stands for the newline that ends the last row.
    EXPECT_EQ(r.out.split(u'\n'), QStringList({
                                      "0\tTimes New Roman\t12\t1\t0\t03\t\t3\t0\t01\tSUBSTRUCTURE",
                                      "4\tCourier\t9\t4\t1\t01\tm2\t2\t12.5\t01.01\tPLASTER",
                                      "3\tCourier\t9\t4\t1\t01\tNPU\t3\t0\t01.01\tNOTE",
                                      "2\tArial\t10\t2\t0.5\t07\t\t3\t7\t01.02\tWalls",
                                      "4\tCourier\t9\t4\t1\t02\tsq yd\t3\t3\t01.03\tAB\\r",
                                      "",
                                  }));
}

// Builds a bill with one item of quantity 4 and its rate lines, then prepares the temporary rates
// in this process before the driver reads the file. The order matters: lines added after
// SetupTempRates would come too late for that preparation.
class ResourceCost : public ::testing::Test {
protected:
    void SetUp() override {
        jet::ConnectionPtr con = NewBill(path);
        item = AddItem(con, {4, "m2", QVariant(), "Render", QVariant(), "1"}, "4");
        // A line's cost is required × rate ÷ supply. The two Labour lines give 2 × 12.5 = 25 and 1
        // × 5 ÷ 2 = 2.5, and 27.5 × 4 is the 110 expected below.
        Line(con, "Labour", 2, 12.5, 1, 0);
        Line(con, "Labour", 1, 5, 2, 0);
        Line(con, "Labour", 100, 100, 1, QVariant()); // a Null waste drops the line
        // The apostrophe checks that a category name holding a quote can still be looked up.
        Line(con, "O'Brien", 1, 3, 1, 0);
        Line(con, "Plant", 1, 10, 1, 10, 5);
        // A fatal failure here makes the framework skip the test body, so no cost is read from a
        // half-prepared bill.
        ASSERT_EQ(SetupTempRates(con), 0) << LastErrorText.toStdString();
        rsCompositeRates.reset(); // lets the driver have the file
    }

    // Waste and discount are percentages. Adjust and Composite are fixed at 0, so they don't enter
    // the expected sums. Waste is a QVariant so that a test can store Null.
    void Line(const jet::ConnectionPtr& con, const QString& cat, double req, double rate, double supply,
              const QVariant& waste, double discount = 0) {
        Exec(
            con,
            "INSERT INTO tblRates (BillID, Cat1, ReqQuantity, BuyRate, SupplyQuant, Waste, Adjust, Discount, "
            "Composite) VALUES (?,?,?,?,?,?,0,?,0)",
            {item, cat, req, rate, supply, waste, discount});
    }

    // Returns the raw output, a status and then, after a tab, the amount or message. Even a query
    // that fails must exit with 0, because the failure is reported in the text.
    QString Cost(const QString& category) {
        const testsupport::DvtoolResult r =
            RunDvtool({"resource-cost", path, QString::number(item), category}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }

    testsupport::TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString path = dir.file("job.dvp");
    qint32 item = 0;
};

TEST_F(ResourceCost, SumsTheCategorysLinesTimesTheQuantity) {
    EXPECT_EQ(Cost("Labour"), "0\t110\n");
    EXPECT_EQ(Cost("labour"), "0\t110\n"); // categories compare without regard to case
    EXPECT_EQ(Cost("O'Brien"), "0\t12\n");
    EXPECT_EQ(Cost("Plant"), "0\t41.8\n"); // 10 × 1.1 × 0.95 × 4
    // A category without lines gives status 1 and no amount, which keeps it apart from a cost of
    // zero.
    EXPECT_EQ(Cost("Materials"), "1\n");
}

TEST_F(ResourceCost, AQueryThatCannotRunSaysSo) {
    // Cost reads the table that the setup prepared, so dropping it makes the query itself fail.
    Exec(Open(path), "DROP TABLE tblRatesTemp");
    const QString out = Cost("Labour");
    EXPECT_TRUE(out.startsWith("failed\t")) << out.toStdString();
    EXPECT_TRUE(out.contains("tblRatesTemp")) << out.toStdString();
}

} // namespace

namespace {

// The control lines of report-options as NAME -> "value\tstate".
QMap<QString, QString> OptionLines(const QString& out) {
    // The map sorts by name and loses the order of the output; a test that cares about order must
    // read the raw lines.
    QMap<QString, QString> lines;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        // Only the first tab splits the line, so "txtRate3\tEuro\tshown" is stored as txtRate3 ->
        // "Euro\tshown".
        const qsizetype tab = line.indexOf(u'\t');
        lines[line.left(tab)] = line.mid(tab + 1);
    }
    return lines;
}

TEST(ReportDvtool, OptionsTypedAndSavedOpenUnchanged) {
    testsupport::TempDir dir;
    const QString bill = dir.file("job.dvp"), config = testsupport::PrivateConfig(dir);
    ASSERT_FALSE(config.isEmpty());
    ASSERT_EQ(testsupport::RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);

    testsupport::DvtoolResult r = testsupport::RunDvtool({"report-options", bill}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Taken from the raw output, since the first and last names checked below depend on the
    // driver's order.
    const QStringList names = [&] {
        QStringList n;
        for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
            n << line.section(u'\t', 0, 0);
        return n;
    }();
    EXPECT_EQ(names.size(), 38);
    EXPECT_EQ(names.first(), "cboOutputOption");
    EXPECT_EQ(names.last(), "txtRate6");
    QMap<QString, QString> fresh = OptionLines(r.out);
    EXPECT_EQ(fresh["chkCollSumm2"], "0\tdisabled");
    EXPECT_EQ(fresh["chkIncludePrimaryCode"], "1\thidden");
    EXPECT_EQ(fresh["txtRate3"], "Euro\tshown");
    EXPECT_EQ(fresh["txtCollectionSummary"], "Carried to Summary\tshown");

    // Only chkRate4 is ticked among the rates, yet chkRate2 and chkRate3 are expected to read 1
    // afterwards. The values include blanks, a leading digit and a plus sign.
    r = testsupport::RunDvtool({"report-options", bill, "save", "chkPageTotals=1",
                                "txtProjReference=7 Mill Lane", "txtReportHeading=3rd floor",
                                "cboOutputOption=Preview + Excel", "chkRate4=1"},
                               dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QMap<QString, QString> saved = OptionLines(r.out);
    EXPECT_EQ(saved["chkIncludePrices"], "1\tshown");
    EXPECT_EQ(saved["chkIncludePrimaryCode"], "1\tshown");
    EXPECT_EQ(saved["chkRate2"], "1\tshown");

    // Options are stored in lower case without the control's prefix, and the rows follow their
    // ItemID, not the order of the arguments.
    r = testsupport::RunDvtool({"sql", bill,
                                "SELECT Name, [Value] FROM tblOptions WHERE Name IN "
                                "('pagetotals', 'projreference', 'reportheading') ORDER BY ItemID"},
                               dir.path());
    EXPECT_EQ(r.out, "Name\tValue\npagetotals\t1\nreportheading\t3rd floor\nprojreference\t7 Mill Lane\n");

    r = testsupport::RunDvtool({"report-options", bill}, dir.path());
    const QMap<QString, QString> again = OptionLines(r.out);
    EXPECT_EQ(again["txtProjReference"], "7 Mill Lane\tshown");
    EXPECT_EQ(again["txtReportHeading"], "3rd floor\tshown");
    EXPECT_EQ(again["chkPageTotals"], "1\tshown");
    EXPECT_EQ(again["chkRate3"], "1\tshown");
    EXPECT_EQ(again["cboOutputOption"], "Preview\tshown"); // the output option is not kept

    // Without save nothing is stored; a name that is no option control is refused.
    r = testsupport::RunDvtool({"report-options", bill, "chkPageTotals=0", "txtNothing=1"}, dir.path());
    // The valid chkPageTotals=0 comes before the unknown name, so the run below also shows that it
    // did not reach the bill.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("no option control txtNothing"));
    EXPECT_EQ(OptionLines(testsupport::RunDvtool({"report-options", bill}, dir.path()).out)["chkPageTotals"],
              "1\tshown");
}

// The arguments are the text, y, the workbook row, the alignment and the output option. The \n is
// typed as two characters. Each further line adds 0.49 to y, which ends on the last line, not
// below it: 8 becomes 8.49 for two lines. An empty first line prints nothing but still moves y.
// The row advances only when the output includes Excel.
TEST(ReportDvtool, TextBoxesAdvanceYAndTheWorkbookRow) {
    const struct {
        QStringList args;
        QString out;
    } cases[] = {
        {{"one\\ntwo", "8", "3", "0", "Preview + Excel"},
         "text 2.5 8 0 one\ntext 2.5 8.49 0 two\ncell 3 2 one\ncell 4 2 two\ny 8.49\nrow 4\n"},
        {{"one\\ntwo", "8", "3", "2"}, "text 2 8 2 one\ntext 2 8.49 2 two\ny 8.49\nrow 3\n"},
        {{"\\ntwo", "8", "3"}, "text 2.5 8.49 0 two\ny 8.49\nrow 3\n"},
        {{"", "8", "3", "0", "Preview + Excel"}, "y 8\nrow 3\n"},
    };
    for (const auto& c : cases) {
        const testsupport::DvtoolResult r = RunDvtool(QStringList{"report-textbox"} + c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(" ").toStdString();
    }
}

// A run started through the driver: the bill copied and sorted, the dialog's values, the template's settings.
TEST(ReportDvtool, ARunStartsOnTheTemplateAndTheDialogsValues) {
    testsupport::TempDir dir;
    const QString config = testsupport::PrivateConfig(dir), bill = dir.file("job.dvp"),
                  templ = dir.file("t.dvt");
    ASSERT_FALSE(config.isEmpty());
    // Checks every step's exit code but carries on after a failure, naming the command that
    // failed.
    auto run = [&](const QStringList& args) {
        const testsupport::DvtoolResult r = RunDvtool(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r;
    };
    run({"new-bill", bill, config});
    run({"new-template", templ});
    run({"sql", bill, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Location')"});
    // The tilde splits the location: L2 becomes Ref1 and "First floor" becomes Section1, because
    // sort1 is Location.
    run({"sql", bill,
         "INSERT INTO tblMainData ([Primary Code], [Level], Description, Quantity, Units, Location, UID) "
         "VALUES "
         "('1', 1, 'Sub', NULL, NULL, 'L2~First floor', 0), ('1.1', 4, 'Dig', '3', 'm3', 'L2~First floor', "
         "0)"});
    // BillID 2 is meant to be the 'Dig' row, the second one inserted. The names go in unsorted and
    // in mixed case, and come back as labour, Materials, Plant, ordered without regard to case.
    run({"sql", bill,
         "INSERT INTO tblRates (BillID, ResID, Cat1, ReqQuantity, BuyRate, SupplyQuant, Composite) VALUES "
         "(2, 1, 'Plant', 1, 1, 1, 0), (2, 2, 'labour', 1, 1, 1, 0), (2, 3, 'Materials', 1, 1, 1, 0)"});
    run({"sql", templ,
         "INSERT INTO tblGeneral (Name, [Value]) VALUES ('landscape', 'True'), ('topmargin', '2')"});
    // The two tables are linked by the column name: c2 holds the description and has 4.5, which
    // gives DescriptionX. No width is set, so the right edge is 4.5 too.
    run({"sql", templ, "INSERT INTO colcontents (Name, [Value]) VALUES ('c2', 'Description')"});
    run({"sql", templ, "INSERT INTO columns (Name, [Value]) VALUES ('c2', '4.5')"});

    // Page 7.5 rounds to 8, and " B2 x" is cut to its first word, B2. With the second and third
    // rates ticked there are three rate columns, 5 to 7, and the totals follow at 8 to 10; unused
    // places stay 0.
    testsupport::DvtoolResult r = run({"report-init", bill, templ, config, "txtStartingPage=7.5",
                                       "chkRate2=1", "chkRate3=1", "chkCollSumm1=1", "txtSectionText= B2 x"});
    EXPECT_EQ(r.out.split('\n').join('|').toStdString(),
              QStringList({"StartingPage\t8",
                           "PageNo\t8",
                           "SectionCode\tB2",
                           "ItemCount\t2",
                           "MarginTop\t2",
                           "MarginBottom\t0",
                           "DescriptionX\t4.5",
                           "DescriptionWidth\t0",
                           "DescriptionRight\t4.5",
                           "IsPortrait\tFalse",
                           "PageStyle\tArial 10 0 0",
                           "XLRateColumns\t5 6 7 0 0 0",
                           "XLTotalColumns\t8 9 10 0 0 0",
                           "XLMargins\t1.5 1.5 1.5 1.5 1 1",
                           "XLPageHeight\t760",
                           "Section1\tFirst floor",
                           "Section2\t",
                           "Ref1\tL2",
                           "Ref2\t",
                           "ResourceNames\tlabour|Materials|Plant||",
                           "LastDbResult\t0",
                           ""})
                  .join('|')
                  .toStdString());
    r = run({"report-init", bill, templ, config, "preview", "txtStartingPage=q"});
    EXPECT_EQ(r.out, "LastDbResult\t0\n");
    EXPECT_EQ(r.err, "");
    // A missing template still exits with 0; the failure shows as a negative result and a message
    // on the error output.
    r = run({"report-init", bill, dir.file("none.dvt"), config});
    EXPECT_TRUE(r.out.startsWith("LastDbResult\t-")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("Please ensure that a valid template has been selected"));
}

} // namespace

// The template editor through the driver: settings typed and saved, and the toolbar's tools.
TEST(ReportDvtool, TheTemplateEditorsSettingsAndTools) {
    testsupport::TempDir dir;
    const QString templ = dir.file("t.dvt");
    ASSERT_EQ(RunDvtool({"new-template", templ}, dir.path()).exitCode, 0);

    // A margin that is no number stops the save, said; no other figure is saved in its place.
    testsupport::DvtoolResult r = RunDvtool(
        {"template-settings", templ, "save", "txtTopMargin=abc", "cboXlincrement=1", "optLandscape=1"},
        dir.path());
    // The exit code stays 0 although the save was refused, so the error text and the stored values
    // have to be checked.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Invalid value entered. Top Margin. The box keeps it")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("were not saved: Invalid value entered. Top Margin")) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("stored\tlandscape\tTrue\n"));
    // The box keeps "2cm" as typed while the stored margin is 2. The stored forms differ for the
    // others as well: the increment's 1 is kept as 0 and the landscape option's 1 as True.
    r = RunDvtool(
        {"template-settings", templ, "save", "txtTopMargin=2cm", "cboXlincrement=1", "optLandscape=1"},
        dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* line :
         {"txtTopMargin\t2cm\n", "optLandscape\t1\n", "cboXlincrement\t1\n", "stored\ttopmargin\t2\n",
          "stored\txlincrement\t0\n", "stored\tlandscape\tTrue\n"})
        EXPECT_TRUE(r.out.contains(line)) << line;

    r = RunDvtool({"template-tool", templ, "tAdd", "FixedText"}, dir.path());
    EXPECT_TRUE(r.out.endsWith("\t5\t5\t0\t0\t0\n")) << r.out.toStdString();
    r = RunDvtool({"template-tool", templ, "tAdd", "Page"}, dir.path());
    EXPECT_TRUE(r.err.contains("Cannot add items to this grid"));
    r = RunDvtool({"template-tool", templ, "Preview"}, dir.path());
    EXPECT_TRUE(r.out.startsWith("page 1 A4 portrait")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("section  Ref/1")) << r.out.toStdString(); // the sample page's label
    EXPECT_TRUE(QFile::exists(dir.file("Config/TempTemplate.dvt")));
}
