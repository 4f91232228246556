// One small priced bill (a "%" item, an extension that ends in half a penny, a resourced item whose build-up
// has a labour line of 4.625) through every view and output of its money: each total is the printed bill's.

#include "DvtoolRunner.h"
#include "OtherPrograms.h"
#include "ReportFixture.h"
#include "platform/excel/WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

// Gives each test its own temporary project holding one small bill, written straight into the
// database, then drives the program on that file through Run. The tests compare what the separate
// outputs say about the same money, so the rows in SetUp and the figures expected in the test body
// depend on each other: change a quantity or rate and nearly all the expected texts have to be
// worked out again.
class OneTotal : public ::testing::Test {
protected:
    void SetUp() override {
        config = reportfx::PricedProject(dir, bill);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // project that was not made.
        ASSERT_FALSE(config.isEmpty());
        // 12.5 % of 10,000.04 (1,250.005: 1,250.01); 1,310.1 kg at 734.55 (962,333.955: 962,333.96); 88 m2
        // at 73.93 (6,505.84), built up of a labourer at 4.625 and materials at 69.30 a unit. Printed:
        // 970,089.81, where the unrounded amounts add up to 970,089.80.
        jet::ConnectionPtr b = testsupport::Open(bill);
        // In the order of the insert's columns: ItemID, code, level, description, units, Quantity,
        // Actual Quantity, rate. The "%" item has 12.5 as its Quantity but 0.125 as its Actual
        // Quantity, and it is the latter that gives the amount: 0.125 x 10,000.04 = 1,250.005. The
        // heading has no unit, quantity or rate.
        const QVariantList rows[] = {{1, "A", 0, "Works", QVariant(), QVariant(), QVariant(), QVariant()},
                                     {2, "A.1", 4, "Overheads and profit", "%", "12.5", "0.125", 10000.04},
                                     {3, "A.2", 4, "Reinforcement", "kg", "1310.1", "1310.1", 734.55},
                                     {4, "A.3", 4, "Screed", "m2", "88", "88", 73.93}};
        // The rate is bound twice, as text for [Net Rate] and as a number for NetRateVal, so the
        // two columns agree; the heading's null stays null in both. ItemID is set by hand because
        // the resource lines below refer to item 4 by number.
        for (const QVariantList& r : rows)
            Exec(
                b,
                "INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Units, Quantity, "
                "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "'E1~Works', 0)",
                {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7].isNull() ? QVariant() : r[7].toString(),
                 r[7]});
        // The build-up behind A.3's rate of 73.93: 4.625 rounds to 4.63, and 4.63 + 69.30 = 73.93.
        // Unrounded, the two lines would come to 73.925.
        const QVariantList lines[] = {{1, "Labour", "Labourer", 4.625},
                                      {2, "Material", "Sand and cement", 69.3}};
        // Both inserts take the same four values in the same order (ResID, Cat1, description,
        // cost), so one list serves for the item's line and for the resource it comes from. BillID
        // 4 is the ItemID of A.3.
        for (const QVariantList& l : lines) {
            Exec(b,
                 "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
                 "SupplyQuant, BuyRate, Waste, Adjust, Discount, Profits, CostCode, Composite) VALUES (4, ?, "
                 "?, "
                 "'General', 'Site', ?, 'nr', 1, 1, ?, 0, 0, 0, 0, 'CC', False)",
                 l);
            Exec(b,
                 "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, "
                 "SupplyQuant, CostCode) VALUES (?, ?, 'General', 'Site', ?, 'nr', ?, 1, 'CC')",
                 l);
        }
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        // The floor area is the divisor of the costs per area checked in the Elemental workbook.
        Exec(b, "INSERT INTO tblInfo (Name, [Value]) VALUES ('floorarea', '100')");
        b->Close();
    }

    // Runs one command of the program in the test's folder and returns its standard output. The
    // exit code is checked with EXPECT because GoogleTest's fatal assertions can't be used in a
    // function that returns a value; after a failure the caller goes on with whatever was printed.
    QString Run(const QStringList& args) {
        const DvtoolResult r = RunDvtool(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }

    // Must stay declared before `bill`, whose initializer asks it for a path: members are
    // initialized in the order of their declaration.
    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
};

// The sum of a column's numbers over the rows of a sheet as shown, to the penny.
QString ColumnSum(const QList<QStringList>& rows, int column) {
    double sum = 0;
    for (const QStringList& row : rows)
        sum += row.value(column - 1).toDouble();
    // Two fixed places drop the binary residue of adding doubles, so the result can be compared as
    // text.
    return QString::number(sum, 'f', 2);
}

// Takes the printed bill first, then holds the other views and the workbooks to the same literal
// total. The workbooks are written in several steps and converted together near the end, so one
// conversion serves all the cell checks.
TEST_F(OneTotal, EveryViewAndWorkbookShowsThePrintedBillsTotal) {
    const QString total = "970089.81";
    // The printed bill: its final summary in whole pounds and pence.
    const QStringList printed =
        Run({"report", bill, dir.file("t.dvt"), config, "cboOutputOption=Preview + Excel", "txtSectionText=4",
             "chkCollSumm1=1", "chkIncludePrices=1", "chkPageTotals=1", "chkIncludeSectionInfo=1",
             "txtCollectionSummary=Carried to Summary", "txtFinalSummary=To Final Summary",
             "shown=" + dir.file("shown")})
            .split('\n');
    // A string list's indexOf() with a pattern needs the whole entry to match, hence the leading
    // ".*" for what comes before the caption. It gives -1 when no line matches, which the
    // assertion below stops on before the lines after it are read.
    const qsizetype final = printed.indexOf(QRegularExpression(".* To Final Summary"));
    ASSERT_GT(final, 0);
    // The pounds and the pence are separate printed texts on the two lines after the caption. The
    // space at the start of each expected ending makes it the whole figure: "1,970,089" would not
    // pass.
    EXPECT_TRUE(printed.value(final + 1).endsWith(" 970,089")) << printed.value(final + 1).toStdString();
    EXPECT_TRUE(printed.value(final + 2).endsWith(" 81")) << printed.value(final + 2).toStdString();

    // The bill window's total, the valuation and the cost plan (rolled up on a copy).
    EXPECT_TRUE(Run({"open-bill", bill, config}).contains("total £970,089.81\n"));
    EXPECT_EQ(Run({"valuation", bill}), "Works\t" + total + "\n");
    ASSERT_TRUE(QFile::copy(bill, dir.file("plan.dvp")));
    EXPECT_TRUE(Run({"costplan", dir.file("plan.dvp")}).endsWith("total\t" + total + "\n"));

    // The analysis covers the resourced item (printed 6,505.84): its categories add up to it, the labour
    // line's 4.625 rounded half away from zero as the build-up rounds it.
    EXPECT_EQ(Run({"resanalysis", bill, "summary", "contract", "drill", "1", "summary"}),
              "Labour\t407.44\t0.00\t0.00\t407.44\n"
              "Material\t6098.40\t0.00\t0.00\t6098.40\n"
              "Totals\t6505.84\t0.00\t0.00\t6505.84\n"
              "Net Total\t6505.84\nOverheads and Profits\t0.00\nGross Total\t6505.84\nTax at 20%\t1301.17\n"
              "Total Contract Price\t7807.01\n"
              "General\t407.44\t0.00\t0.00\t407.44\n");

    // The dimension report's extensions.
    double extensions = 0;
    // The extension is what follows the fourth space of a line that starts with "text 19.3 ";
    // other lines are passed over.
    for (const QString& line :
         Run({"dim-report", bill, "excel=" + dir.file("dims.xlsx"), "config=" + config}).split('\n'))
        if (line.startsWith("text 19.3 ")) extensions += line.section(' ', 4).toDouble();
    EXPECT_EQ(QString::number(extensions, 'f', 2), total);

    // Every workbook, as another program shows it.
    QStringList books = {dir.file("shown/job - Bill.xlsx"), dir.file("dims.xlsx")};
    // The file name is the report type without its spaces, "Resource - Simple" becoming
    // "Resource-Simple.xlsx". The sheet names looked up further down begin with it, as in
    // "Resource-Simple-Resource - Simple".
    for (const char* type : {"Elemental", "Resource - Simple", "Resource - Detailed"}) {
        books << dir.file(QString(type).remove(' ') + ".xlsx");
        Run({"xl-report", bill, type, books.back(), "template=" + dir.file("t.dvt"), "chkCollSumm1=1",
             "config=" + config});
    }
    QDir().mkpath(dir.file("analysis"));
    for (const char* tool : {"tCat1", "tCat2"}) {
        // The last line of the output is the path of the workbook just written. The file is
        // renamed after its tool, which gives its sheets a name known beforehand, such as
        // "tCat1-Resources".
        const QString written = Run({"resanalysis", bill, "xlsdir", dir.file("analysis"), "tool", tool});
        books << dir.file(QString("analysis/%1.xlsx").arg(tool));
        QFile::rename(written.trimmed().section(u'\n', -1), books.back());
    }
    const auto shown = testsupport::SheetsShownByLibreOffice(books, dir.path());
    // A sheet that isn't there fails the test by name and counts as empty. Since value() gives an
    // empty string outside a list, the checks that use it then fail too instead of reading out of
    // range.
    auto sheet = [&](const char* name) {
        const auto found = shown.find(name);
        EXPECT_NE(found, shown.end()) << name;
        return found == shown.end() ? QList<QStringList>() : found->second;
    };
    // Row and column count from 1, as the workbook shows them.
    auto cell = [&](const char* name, int row, int column) {
        return sheet(name).value(row - 1).value(column - 1);
    };
    EXPECT_EQ(cell("job - Bill-02-Summary", 20, 6), total);
    EXPECT_EQ(ColumnSum(sheet("dims-Sheet1"), 10), total);
    EXPECT_EQ(cell("Elemental-Summary", 6, 4), total);
    // One square-foot factor: the section's total per ft² is its sheet's.
    EXPECT_EQ(cell("Elemental-Summary", 6, 6), cell("Elemental-01-Works", 9, 8));
    // 970,089.81 over 100 m2 is 9,700.8981 per m2, and at 10.7639 ft² to the m2 that is 901.24379…
    // per ft². The text is cut, not rounded, to eight characters, so the digits after them don't
    // matter.
    EXPECT_EQ(cell("Elemental-01-Works", 9, 8).left(8), "901.2437");
    EXPECT_EQ(ColumnSum(sheet("Resource-Simple-Resource - Simple"), 7), total);
    EXPECT_EQ(ColumnSum(sheet("Resource-Detailed-01-Works"), 14), total);
    // Row and column indexes count from 0 here: this is the fifth row's first four cells. The
    // shown text drops a trailing zero, so 6,098.40 reads "6098.4".
    EXPECT_EQ(sheet("Resource-Detailed-02-Summary").value(4).mid(0, 4),
              QStringList({"Totals", "6505.84", "407.44", "6098.4"}));
    EXPECT_EQ(sheet("tCat1-Resources").value(3).mid(1, 2), QStringList({"Labour", "407.44"}));
    EXPECT_EQ(sheet("tCat2-Resources").value(4).mid(1, 2), QStringList({"General", "407.44"}));
}

} // namespace

namespace {

// Bills whose amounts have 16 digits or more, just below a half penny, through the views and outputs: each
// shows the exact product rounded, never the penny up that the nearest double's 15 digits give.
class ExactAmounts : public ::testing::Test {
protected:
    // Prepares what the PDF tests need besides the project: the font metrics and a private copy of
    // the standard template. Each test writes its own items afterwards with Items.
    void SetUp() override {
        config = reportfx::PricedProject(dir, bill);
        ASSERT_FALSE(config.isEmpty());
        reportfx::CopyPdfMetrics(dir.path());
        ASSERT_TRUE(QFile::copy(testsupport::BinaryDir() + "/bin/Templates/Standard A4.dvt", standard));
        // QFile::copy() carries over the permissions of the source, so a template installed
        // read-only would give a read-only copy.
        QFile(standard).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    // Items of the unit "t" (quantities to two places): code, quantity, rate.
    void Items(const std::vector<std::tuple<QString, QString, double>>& items) {
        // Opens the bill, adds one heading "A" with the items under it, and closes it again before
        // any command runs. Meant to be called once per test, as a second call would add the
        // heading and the sort options again.
        jet::ConnectionPtr b = testsupport::Open(bill);
        Exec(b,
             "INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, UID) VALUES ('A', 0, "
             "'Works', 'E1~Works', 0)");
        // The quantity goes in as text, unchanged, to both quantity columns. The rate goes in as
        // text with 17 significant digits, enough to give back the same double, and as the number
        // itself. ItemID is left out, so a test that needs it has to ask the database.
        for (const auto& [code, quantity, rate] : items)
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                 "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, 4, ?, 't', ?, ?, ?, ?, "
                 "'E1~Works', 0)",
                 {code, "Item " + code, quantity, quantity, QString::number(rate, 'g', 17), rate});
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        b->Close();
    }

    // The C locale keeps the figures compared as text from depending on the settings of the
    // machine that runs the test.
    QString Run(const QStringList& args) {
        const DvtoolResult r = RunDvtool(args, dir.path(), {}, {"LC_ALL=C"});
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }

    // Writes the bill with the standard template to the output named. `more` adds arguments for
    // that output, such as the path of a text file.
    QString Report(const QString& output, const QStringList& more = {}) {
        return Run(QStringList{"report", bill, standard, config, "txtSectionText=1", "chkCollSumm1=1",
                               "chkIncludePrices=1", "chkItemRate=1", "chkPageTotals=1",
                               "chkIncludeSectionInfo=1", "txtCollectionSummary=Carried to Summary",
                               "txtFinalSummary=To Final Summary", "cboOutputOption=" + output} +
                   more);
    }

    // The pages of the last PDF printed, as one text, so a pattern finds its line on whichever
    // page it falls.
    QString PrintedPdf() { return testsupport::PdfPages(dir.file("job.pdf")).join('\n'); }

    // Each byte becomes one character, so no byte is lost to decoding. A file that can't be opened
    // fails the test and reads as empty.
    QString Written(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromLatin1(file.readAll());
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString standard = dir.file("Standard A4.dvt");
};

// 100,002.499 t at 1,000.2501 (100,027,509.6249999) and a credit of a half penny (-12.5 t at 10.01:
// -125.125): 100,027,384.49 in all.
TEST_F(ExactAmounts, TheBillsTotalIsTheExactProductsInThePdfTheTextFileTheWindowAndTheWorkbook) {
    // Rounded first to a double's 15 digits, 100,027,509.6249999 becomes 100,027,509.625000 and
    // then .63; rounded once from the exact product it is .62. The credit of 125.125 goes away
    // from zero to -125.13, and 100,027,509.62 - 125.13 = 100,027,384.49.
    Items({{"A.1", "100002.499", 1000.2501}, {"A.2", "-12.5", 10.01}});
    Report("Preview + PDF File");
    const QString pdf = PrintedPdf();
    EXPECT_TRUE(pdf.contains(QRegularExpression(" 100,027,509 +62\n"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QRegularExpression("To Final Summary +100,027,384 +49\n"))) << pdf.toStdString();

    Report("Preview + Text File", {"file=" + dir.file("job.txt")});
    const QString text = Written(dir.file("job.txt"));
    EXPECT_TRUE(text.contains("\"100027509.62\"") && text.contains("\"-125.13\"")) << text.toStdString();

    EXPECT_TRUE(Run({"open-bill", bill, config}).contains("total £100,027,384.49\n"));
    EXPECT_EQ(Run({"valuation", bill}), "Works\t100027384.49\n");

    Report("Preview + Excel", {"shown=" + dir.file("shown")});
    const auto shown = testsupport::SheetsShownByLibreOffice({dir.file("shown/job - Bill.xlsx")}, dir.path());
    // The cells of all sheets go into one list, as the check is on which figures appear, not on
    // where.
    QStringList cells;
    for (const auto& [sheet, rows] : shown)
        for (const QStringList& row : rows)
            cells << row;
    EXPECT_TRUE(cells.contains("100027509.62") && cells.contains("100027384.49"))
        << cells.join(',').toStdString();
    // The figures a penny up: 100,027,509.63 for the item and, less 125.13, 100,027,384.50 for the
    // bill, which a cell shows without its last zero.
    EXPECT_FALSE(cells.contains("100027509.63") || cells.contains("100027384.5"))
        << cells.join(',').toStdString();
}

// 1,000,000.51 t at 99,999.99 (100,000,040,999.9949): a product CITE carries, with two places in its
// quantity and rate. The bill read back from its CITE file and every workbook show the exact amount.
TEST_F(ExactAmounts, CiteAndEveryWorkbookCarryTheExactAmount) {
    // With 12 digits before the point, 15 digits leave three places: 100,000,040,999.9949 would
    // become .995 and then 100,000,041,000.00. Exactly rounded it is 100,000,040,999.99, and less
    // 125.13 the bill is 100,000,040,874.86.
    Items({{"A.1", "1000000.51", 99999.99}, {"A.2", "-12.5", 10.01}});
    const QString total = "100000040874.86";
    Report("Preview + PDF File");
    const QString pdf = PrintedPdf();
    EXPECT_TRUE(pdf.contains(QRegularExpression(" 100,000,040,999 +99\n"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QRegularExpression("To Final Summary +100,000,040,874 +86\n")))
        << pdf.toStdString();
    EXPECT_EQ(Run({"valuation", bill}), "Works\t" + total + "\n");
    Report("Preview + CITE", {"file=" + dir.file("job.ebq")});
    Run({"import-cite", dir.file("job.ebq"), dir.file("back.dvp"), "config=" + config});
    // Only the amount is compared, as the name in front of the tab may differ in a bill made by
    // the import.
    EXPECT_TRUE(Run({"valuation", dir.file("back.dvp")}).endsWith("\t" + total + "\n"));

    Report("Preview + Excel", {"shown=" + dir.file("shown")});
    QStringList books = {dir.file("shown/job - Bill.xlsx")};
    for (const char* type : {"Elemental", "Resource - Detailed"}) {
        books << dir.file(QString(type).remove(' ') + ".xlsx");
        Run({"xl-report", bill, type, books.back(), "template=" + dir.file("t.dvt"), "chkCollSumm1=1",
             "config=" + config});
    }
    const auto shown = testsupport::SheetsShownByLibreOffice(books, dir.path());
    QStringList amountsShown;
    for (const auto& [sheet, rows] : shown)
        for (const QStringList& row : rows)
            for (const QString& cell : row) {
                EXPECT_FALSE(cell.startsWith("100000041000")) << sheet.toStdString();
                // Keeps the part of the sheet's name before the first hyphen, which tells the
                // books apart. For "job - Bill" that part is "job " with its space, which is why
                // the list below has one too.
                if (cell == "100000040999.99") amountsShown << sheet.section('-', 0, 0);
            }
    for (const char* book : {"job ", "Elemental", "Resource"})
        EXPECT_TRUE(amountsShown.contains(book)) << book << ": " << amountsShown.join(',').toStdString();
}

} // namespace

namespace {

// An item whose Quantity has no Actual Quantity, as a file written elsewhere may hold one: the bill window
// counts it nothing, and so does every output, each written and read back by the program itself.
class UncountedQuantity : public ::testing::Test {
protected:
    void SetUp() override {
        config = reportfx::PricedProject(dir, bill);
        ASSERT_FALSE(config.isEmpty());
        // 2 nr at 5.00 counted; 10 nr at 5.00 without an Actual Quantity: the bill is 10.00.
        jet::ConnectionPtr b = testsupport::Open(bill);
        // A.2 differs from A.1 in that its Quantity of 10 stands beside a null Actual Quantity.
        // Were the 10 used, the item would come to 50.00 and the bill to 60.00, the two figures
        // the test looks for in the outputs.
        const QVariantList rows[] = {{1, "A", 0, "Works", QVariant(), QVariant(), QVariant(), QVariant()},
                                     {2, "A.1", 4, "Counted posts", "nr", "2", "2", 5.0},
                                     {3, "A.2", 4, "Uncounted posts", "nr", "10", QVariant(), 5.0}};
        for (const QVariantList& r : rows)
            Exec(
                b,
                "INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Units, Quantity, "
                "[Actual Quantity], [Net Rate], NetRateVal, Element, UID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "'E1~Works', 0)",
                {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7].isNull() ? QVariant() : r[7].toString(),
                 r[7]});
        Exec(b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
        b->Close();
    }

    QString Run(const QStringList& args) {
        const DvtoolResult r = RunDvtool(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }

    QString Report(const QString& output, const QStringList& more = {}) {
        return Run(QStringList{"report", bill, dir.file("t.dvt"), config, "cboOutputOption=" + output,
                               "txtSectionText=4", "chkCollSumm1=1", "chkIncludePrices=1", "chkPageTotals=1",
                               "chkIncludeSectionInfo=1", "txtCollectionSummary=Carried to Summary",
                               "txtFinalSummary=To Final Summary"} +
                   more);
    }

    // The workbook at `path` as the program reads it back: every cell's value (a formula's as kept with it)
    // by sheet, row and column.
    std::map<QString, std::map<std::pair<int, int>, QVariant>> Cells(const QString& path) {
        QString why;
        const std::unique_ptr<excel::Workbook> book = excel::OpenWorkbook(path, &why);
        EXPECT_TRUE(book) << path.toStdString() << ": " << why.toStdString();
        std::map<QString, std::map<std::pair<int, int>, QVariant>> cells;
        // Sheets are numbered from 1. The test on `book` keeps a workbook that would not open from
        // being used: the expectation above doesn't end the function, and the result is then an
        // empty map.
        for (int i = 1; book && i <= book->Count(); ++i)
            for (const auto& [key, cell] : book->Sheet(i)->CellMap())
                cells[book->Sheet(i)->Name()][{key.first, key.second}] = cell.value;
        return cells;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
};

// Takes 10.00 from the window and the valuation, then writes each output and reads it back. The
// text file and the workbooks are searched for the wrong figures as well as the right one, as an
// item wrongly counted could show up as its own amount or within a total.
TEST_F(UncountedQuantity, EveryOutputCountsItAsTheWindowDoes) {
    EXPECT_TRUE(Run({"open-bill", bill, config}).contains("total £10.00\n"));
    EXPECT_EQ(Run({"valuation", bill}), "Works\t10.00\n");

    // The CITE file, read back by the program's own importer.
    Report("Preview + CITE", {"file=" + dir.file("job.ebq")});
    Run({"import-cite", dir.file("job.ebq"), dir.file("back.dvp"), "config=" + config});
    EXPECT_EQ(Run({"valuation", dir.file("back.dvp")}).section('\t', -1), "10.00\n");

    Report("Preview + Text File", {"file=" + dir.file("job.txt")});
    QFile text(dir.file("job.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString written = QString::fromLatin1(text.readAll());
    EXPECT_TRUE(written.contains("\"10.00\"")) << written.toStdString();
    EXPECT_FALSE(written.contains("\"50.00\"") || written.contains("\"60.00\"")) << written.toStdString();

    // The three workbooks: no cell holds the item's money (50) or a total with it (60).
    Report("Preview + Excel", {"shown=" + dir.file("shown")});
    QStringList books = {dir.file("shown/job - Bill.xlsx")};
    for (const char* type : {"Elemental", "Resource - Detailed"}) {
        books << dir.file(QString(type).remove(' ') + ".xlsx");
        Run({"xl-report", bill, type, books.back(), "template=" + dir.file("t.dvt"), "chkCollSumm1=1",
             "config=" + config});
    }
    for (const QString& book : books) {
        // Counts the cells that hold 10. Without it an empty or unreadable workbook would pass,
        // since it holds neither 50 nor 60.
        int tens = 0;
        for (const auto& [sheet, cells] : Cells(book))
            for (const auto& [at, value] : cells) {
                if (value.typeId() != QMetaType::Double) continue;
                EXPECT_NE(value.toDouble(), 50.0) << book.toStdString() << " " << sheet.toStdString();
                EXPECT_NE(value.toDouble(), 60.0) << book.toStdString() << " " << sheet.toStdString();
                if (value.toDouble() == 10.0) ++tens;
            }
        EXPECT_GE(tens, 1) << book.toStdString(); // the counted item's amount
    }
}

} // namespace

namespace {

// Items of 16 digits and more whose pence no double holds: 42.25, 37.75 and 33.33 t at 95,350,000,000,000.25
// (4,028,537,500,000,010.5625 and so on), each built up of one labour line at that rate. The bill is
// 10,806,015,500,000,028.33; a double of pounds there keeps no pence (…028.00), and the analysis' tax taken
// from one gave …005.75 for the exact …005.67.
TEST_F(ExactAmounts, ABillPastWhatADoubleHoldsAddsItsExactPenceInEveryView) {
    // The rate itself is exact in a double, whose steps at this size are 1/64. The bill's total is
    // not: past 2^53, about 9,007,199,254,740,992, doubles are 2 apart, so neither pence nor odd
    // pounds survive there.
    const double rate = 95350000000000.25;
    Items({{"A.1", "42.25", rate}, {"A.2", "37.75", rate}, {"A.3", "33.33", rate}});
    jet::ConnectionPtr b = testsupport::Open(bill);
    // Selecting from the items gives each one its line without knowing the ItemIDs, which Items
    // leaves to the database. One unit of labour at the item's own rate makes the build-up equal
    // the rate, so the Labour category must equal the whole bill.
    Exec(b,
         "INSERT INTO tblRates (BillID, ResID, Cat1, Cat2, Cat3, Description, Units, ReqQuantity, "
         "SupplyQuant, "
         "BuyRate, Waste, Adjust, Discount, Profits, CostCode, Composite) SELECT ItemID, 1, 'Labour', "
         "'General', 'Site', 'Labourer', 'nr', 1, 1, ?, 0, 0, 0, 0, 'CC', False FROM tblMainData WHERE "
         "[Level] = 4",
         {rate});
    Exec(b,
         "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, SupplyQuant, "
         "CostCode) VALUES (1, 'Labour', 'General', 'Site', 'Labourer', 'nr', ?, 1, 'CC')",
         {rate});
    b->Close();
    const QString total = "10806015500000028.33";

    EXPECT_TRUE(Run({"open-bill", bill, config}).contains("total £10,806,015,500,000,028.33\n"));
    EXPECT_EQ(Run({"valuation", bill}), "Works\t" + total + "\n");
    ASSERT_TRUE(QFile::copy(bill, dir.file("plan.dvp")));
    const QString plan = Run({"costplan", dir.file("plan.dvp")});
    // The heading's own line, the first, must carry the rolled-up total, as the last line does.
    EXPECT_TRUE(plan.startsWith("A\t0\t1\t" + total + "\n")) << plan.toStdString();
    EXPECT_TRUE(plan.endsWith("total\t" + total + "\n")) << plan.toStdString();

    Report("Preview + PDF File");
    const QString pdf = PrintedPdf();
    // These are patterns: " +" stands for a gap of any width between the columns. The bill has a
    // single section, so its collection, its summary line and the final summary all carry the same
    // figure. The items' pence add up as .56 + .44 + .33 = 1.33.
    for (const char* printed :
         {" 4,028,537,500,000,010 +56\n", " 3,599,462,500,000,009 +44\n", " 3,178,015,500,000,008 +33\n",
          "To Collection +10,806,015,500,000,028 +33\n", "Carried to Summary +10,806,015,500,000,028 +33\n",
          "To Final Summary +10,806,015,500,000,028 +33\n"})
        EXPECT_TRUE(pdf.contains(QRegularExpression(printed))) << printed << "\n" << pdf.toStdString();
    Report("Preview + Text File", {"file=" + dir.file("job.txt")});
    const QString text = Written(dir.file("job.txt"));
    EXPECT_TRUE(text.contains("\"42.25\",\"t\",\"95350000000000.25\",\"4028537500000010.56\""))
        << text.toStdString();

    // The dimension report's extensions.
    QStringList extensions;
    // The amounts are kept as text, not added up as in the small bill's test: at four thousand
    // million million, doubles are half a pound apart and would lose the pence being checked.
    for (const QString& line :
         Run({"dim-report", bill, "excel=" + dir.file("dims.xlsx"), "config=" + config}).split('\n'))
        if (line.startsWith("text 19.3 ")) extensions << line.section(' ', 4);
    EXPECT_EQ(extensions, QStringList({"4028537500000010.56", "3599462500000009.44", "3178015500000008.33"}));

    const QString detail = Run({"resanalysis", bill, "detail"});
    // The three items share one resource, so its line in the detail shows the rate to four places
    // followed by the total of the whole bill.
    EXPECT_TRUE(detail.contains("\t95350000000000.2500\t" + total + "\t")) << detail.toStdString();
    // A fifth of 10,806,015,500,000,028.33 is 2,161,203,100,000,005.666, rounded to .67; 28.33 +
    // 5.67 then gives the 34.00 at the end of the contract price.
    EXPECT_EQ(Run({"resanalysis", bill, "summary", "contract", "drill", "1", "summary"}),
              "Labour\t" + total + "\t0.00\t0.00\t" + total + "\n" + "Totals\t" + total + "\t0.00\t0.00\t" +
                  total + "\nNet Total\t" + total + "\nOverheads and Profits\t0.00\nGross Total\t" + total +
                  "\nTax at 20%\t2161203100000005.67\nTotal Contract Price\t12967218600000034.00\n" +
                  "General\t" + total + "\t0.00\t0.00\t" + total + "\n");
}

} // namespace
