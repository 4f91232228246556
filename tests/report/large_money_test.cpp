// A bill whose money passes 2^46 pounds, and one whose total passes what whole pence can count, printed
// whole (page totals, collections, the summary): every output says the same money to the penny, in the C
// and a German locale, or refuses in words the total it cannot add.

#include "DvtoolRunner.h"
#include "OtherPrograms.h"
#include "ReportFixture.h"
#include "platform/excel/WorkbookReader.h"

#include <QDir>
#include <QRegularExpression>

namespace {

using testsupport::DvtoolResult;
using testsupport::RunDvtool;

// A test calls MakeBill before Report: until then config is empty and no items have been inserted.
// Each test gets a fixture of its own, so files written to dir by one test are not seen by
// another.
class LargeMoney : public ::testing::Test {
protected:
    // Two sections of one item each, at `rates`.
    void MakeBill(const QStringList& rates) {
        // An empty config means the project could not be prepared, so nothing is inserted. The
        // fatal assertion is why this helper returns void.
        config = reportfx::PricedProject(dir, bill);
        ASSERT_FALSE(config.isEmpty());
        reportfx::CopyPdfMetrics(dir.path());
        jet::ConnectionPtr b = testsupport::Open(bill);
        int id = 0;
        for (const QString& rate : rates) {
            // One arg() call fills both places, so the first rate gives "E1~Part 1" and the second
            // "E2~Part 2". Different elements are what put the two items in separate sections.
            const QString element = QString("E%1~Part %1").arg(id + 1);
            // The rate is stored twice, as the exact text given and as the nearest double. With a
            // quantity of 1 the item's amount equals its rate, so a test can state its expected
            // figures directly from the rates.
            testsupport::Exec(b,
                              "INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Units, "
                              "Quantity, [Actual Quantity], [Net Rate], NetRateVal, Element, Location, UID) "
                              "VALUES (?, ?, 4, 'Budget', 'item', '1', '1', ?, ?, ?, 'L1~Ground', 0)",
                              {id + 1, QString("A.%1").arg(id + 1), rate, rate.toDouble(), element});
            ++id;
        }
        b->Close();
    }

    // The exit code is returned unchecked, because some tests expect a refusal. The process
    // environment stays in the C locale; a test that wants another number format passes it in
    // `more` as "locale=...".
    DvtoolResult Report(const QString& option, const QStringList& more = {}) {
        return RunDvtool(QStringList{"report", bill, dir.file("t.dvt"), config, "cboOutputOption=" + option,
                                     "chkCollSumm1=1", "chkCollSumm2=0", "chkIncludePrices=1",
                                     "chkPageTotals=1", "chkIncludeSectionInfo=1",
                                     "txtCollectionSummary=Carried to Summary",
                                     "txtFinalSummary=To Final Summary"} +
                             more,
                         dir.path(), {}, {"LC_ALL=C"});
    }

    testsupport::TempDir dir;
    QString config;
    // Initialised from dir, so it must stay declared after it: members are constructed in order of
    // declaration.
    QString bill = dir.file("job.dvp");
};

// The whole units and hundredths printed after a label in a document's dump, as one figure in the C form.
QString DumpAmountAfter(const QString& dump, const QString& label, QChar group) {
    const QStringList lines = dump.split('\n');
    // indexOf with a regular expression matches whole strings, so the leading ".* " is needed to
    // pass over the position and alignment in front of the label.
    const qsizetype at = lines.indexOf(QRegularExpression(".* " + QRegularExpression::escape(label) + "$"));
    if (at < 0) return "<none>";
    QStringList figures;
    for (qsizetype i = at + 1; i < lines.size() && figures.size() < 2; ++i)
        if (lines[i].startsWith("text ")) figures << lines[i].section(' ', -1);
    // The result stays text, since a double could hide a difference of a penny. With group ',' the
    // figures "83,382,484,558,558" and "85" give "83382484558558.85". If no figures follow the
    // label the result is "." and the comparison fails.
    return figures.value(0).remove(group) + "." + figures.value(1);
}

TEST_F(LargeMoney, EveryOutputSaysTheSameMoneyToThePenny) {
    // Each rate lies below 2^46 (70,368,744,177,664), where neighbouring doubles are at most 1/128
    // apart, so a penny can still be told. The sum lies above it, where they are 1/64 apart, wider
    // than a penny: a total that passed through a double could come out wrong.
    MakeBill({"40000000000000.43", "43382484558558.42"});
    const QString total = "83382484558558.85";
    const DvtoolResult shown = RunDvtool({"open-bill", bill, config}, dir.path(), {}, {"LC_ALL=C"});
    EXPECT_TRUE(shown.out.contains("total £83,382,484,558,558.85\n")) << shown.out.toStdString();

    for (const auto& [locale, group] :
         {std::pair{QString("C"), QChar(',')}, {QString("de_DE"), QChar('.')}}) {
        SCOPED_TRACE(locale.toStdString());
        const DvtoolResult preview = Report("Preview", {"locale=" + locale});
        ASSERT_EQ(preview.exitCode, 0) << preview.err.toStdString();
        EXPECT_EQ(DumpAmountAfter(preview.out, "To Final Summary", group), total);
    }

    ASSERT_EQ(Report("Preview + PDF File").exitCode, 0);
    const QStringList pages = testsupport::PdfPages(dir.file("job.pdf"));
    // The summary is looked for on the last page. With no pages, value() gives an empty string and
    // the match fails at the assertion below, without an index out of range.
    const QRegularExpressionMatch m =
        QRegularExpression("To Final Summary\\s+([\\d,]+)\\s+(\\d\\d)").match(pages.value(pages.size() - 1));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1).remove(',') + "." + m.captured(2), total);

    const QString text = dir.file("job.txt");
    ASSERT_EQ(Report("Preview + Text File", {"file=" + text}).exitCode, 0);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(written.contains("40000000000000.43")) << written.toStdString();
    EXPECT_TRUE(written.contains("43382484558558.42")) << written.toStdString();
}

// A workbook's cells are numbers, which a spreadsheet adds in doubles: a bill too large for that to come out
// to the penny says so on the workbook's last sheet and in the closing message; a bill of ordinary money does
// not.
TEST_F(LargeMoney, AWorkbookTooLargeToAddToThePennySaysSo) {
    const QString note =
        "The bill's amounts are too large for a spreadsheet, which adds in numbers of about 15 "
        "digits, to add to the penny: the workbook's sums may be off by pence";
    // The zero rates are placeholders: this creates items 1 and 2 once, and the loop below
    // reprices them for each case.
    MakeBill({"0", "0"});
    // The first case adds up to 83382484558558.85, sixteen digits, past the fifteen the note
    // speaks of; the second to 1234570.44, nine digits. The second shows that the note is not
    // given for each workbook.
    const struct {
        QStringList rates;
        bool said;
    } cases[] = {{{"40000000000000.43", "43382484558558.42"}, true}, {{"1234567.89", "2.55"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rates.join(' ').toStdString());
        jet::ConnectionPtr b = testsupport::Open(bill);
        for (int id = 1; id <= 2; ++id)
            testsupport::Exec(b, "UPDATE tblMainData SET [Net Rate] = ?, NetRateVal = ? WHERE ItemID = ?",
                              {c.rates[id - 1], c.rates[id - 1].toDouble(), id});
        b->Close();
        // Removes the previous case's workbook, so that the one opened below can only come from
        // this run.
        QDir(dir.file("shown")).removeRecursively();
        const DvtoolResult r = Report("Preview + Excel", {"shown=" + dir.file("shown")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err.contains(note), c.said) << r.err.toStdString();
        QString why;
        const auto book = excel::OpenWorkbook(dir.file("shown/job - Bill.xlsx"), &why);
        ASSERT_TRUE(book) << why.toStdString();
        // Sheets are numbered from 1, so Count() is the number of the last one.
        excel::Worksheet* last = book->Sheet(book->Count());
        const excel::Worksheet::Used used = last->UsedRange();
        bool onSheet = false;
        for (int row = used.firstRow; row < used.firstRow + used.rowCount; ++row)
            onSheet = onSheet || last->Text(row, 2).contains(note);
        EXPECT_EQ(onSheet, c.said);
        // The resource workbook of the items and their simple rates says it alike.
        const QString simple = dir.file("simple.xlsx");
        const DvtoolResult s = RunDvtool({"xl-report", bill, "Resource - Simple", simple, "config=" + config},
                                         dir.path(), {}, {"LC_ALL=C"});
        ASSERT_EQ(s.exitCode, 0) << s.err.toStdString();
        EXPECT_EQ(s.err.contains(note), c.said) << s.err.toStdString();
        const auto simpleBook = excel::OpenWorkbook(simple, &why);
        ASSERT_TRUE(simpleBook) << why.toStdString();
        const excel::Worksheet* sheet = simpleBook->Sheet(simpleBook->Count());
        const excel::Worksheet::Used simpleUsed = sheet->UsedRange();
        bool simpleSays = false;
        // The note may stand in any of the first seven columns here, whereas the bill's workbook
        // must have it in column 2.
        for (int row = simpleUsed.firstRow; row < simpleUsed.firstRow + simpleUsed.rowCount; ++row)
            for (int col = 1; col <= 7; ++col)
                simpleSays = simpleSays || sheet->Text(row, col).contains(note);
        EXPECT_EQ(simpleSays, c.said);
    }
}

TEST_F(LargeMoney, ATotalPastWhatPenceCountIsRefusedInWords) {
    // In pence each rate is 5 × 10^18, below the signed 64-bit limit of 9,223,372,036,854,775,807;
    // together they make 10^19, above it.
    MakeBill({"50000000000000000", "50000000000000000"}); // each counts; their sum does not
    const DvtoolResult shown = RunDvtool({"open-bill", bill, config}, dir.path(), {}, {"LC_ALL=C"});
    // Opening the bill still prints a total line, with words in place of the figure.
    EXPECT_TRUE(shown.out.contains("total Total too large\n")) << shown.out.toStdString();
    for (const QString option :
         {"Preview", "Preview + PDF File", "Preview + Excel", "Preview + Excel (Unformatted)"}) {
        const DvtoolResult r = Report(option);
        EXPECT_EQ(r.exitCode, 1) << option.toStdString();
        EXPECT_TRUE(r.err.contains("The report was not made: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("is too large to add to the penny (more than 92,233,720,368,547,758.07)"))
            << r.err.toStdString();
        // Looks for the leading digits of the limit, so a total clamped to the largest countable
        // amount is caught even if its last digits differ.
        EXPECT_FALSE(r.out.contains("92,233,720,368,547,7"));
        EXPECT_FALSE(r.err.contains("workbook shown"))
            << option.toStdString(); // nor a workbook without totals
    }
    // Checked after the loop, so it holds for all four output options, the PDF one among them.
    EXPECT_FALSE(QFile::exists(dir.file("job.pdf")));
    // The resource workbooks, by element, add the same items: they are refused alike, and written nowhere.
    jet::ConnectionPtr b = testsupport::Open(bill);
    // Deleting first leaves one row for each name after the insert, whatever the project held
    // before.
    testsupport::Exec(b, "DELETE FROM tblOptions WHERE Name IN ('sort1', 'sort2')");
    testsupport::Exec(
        b, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element'), ('sort2', 'None')");
    b->Close();
    for (const QString workbook : {"Resource - Detailed", "Resource - Simple"}) {
        SCOPED_TRACE(workbook.toStdString());
        // Both workbooks are given the same path, so a file left by either one fails the existence
        // check.
        const DvtoolResult resources = RunDvtool(
            {"xl-report", bill, workbook, dir.file("Resources.xlsx"), "chkCollSumm1=1", "config=" + config},
            dir.path(), {}, {"LC_ALL=C"});
        EXPECT_NE(resources.exitCode, 0);
        EXPECT_TRUE(resources.err.contains("The report was not made: the bill's total is too large to add to "
                                           "the penny (more than 92,233,720,368,547,758.07)"))
            << resources.err.toStdString();
        // A spreadsheet's own overflow error must not stand in for the refusal in words.
        EXPECT_FALSE(resources.err.contains("#NUM!")) << resources.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.file("Resources.xlsx")));
    }
}

} // namespace
