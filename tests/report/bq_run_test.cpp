// The bill of quantities run through the test driver, as Print runs it: pages filled and broken, item
// letters and numbers with their references, the special rows, an abort, and the report each output option
// runs.

#include "DvtoolRunner.h"
#include "ReportFixture.h"
#include "SmallDisk.h"
#include "platform/excel/Workbook.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/ReportRunState.h"

#include <QFile>
#include <QFileInfo>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

struct Row {
    QString code, description, units;
};

class BqRun : public ::testing::Test {
protected:
    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_EQ(RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
        // Top margin 2, bottom margin 1.2, portrait; one-line items without lines before or after.
        jet::ConnectionPtr t = reportfx::NewTemplate(templ, reportfx::DistinctLevels());
        for (const char* s :
             {"UPDATE Levels SET LinesBefore = 0, LinesAfter = 0",
              "INSERT INTO ProjectText (FontName, FontSize, X, Y) VALUES ('Arial', 12, 2, 1)",
              "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 19, 28)",
              "INSERT INTO tblGeneral (Name, [Value]) VALUES ('TopMargin', '2'), ('BottomMargin', '1.2'), "
              "('col2width', '12')",
              "INSERT INTO Columns (Name, [Value]) VALUES ('1', '1'), ('2', '3'), ('3', '17')",
              "INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description')"})
            Exec(t, s);
        t->Close();
    }

    void Column(const QString& name, const QString& content) {
        jet::ConnectionPtr t = testsupport::Open(templ);
        Exec(t, "INSERT INTO ColContents (Name, [Value]) VALUES (?, ?)", {name, content});
        t->Close();
    }
    void Items(const QVector<Row>& rows) {
        jet::ConnectionPtr b = testsupport::Open(bill);
        for (const Row& r : rows)
            Exec(b,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, [Actual "
                 "Quantity], UID) VALUES (?, 4, ?, ?, ?, ?, 0)",
                 {r.code, r.description, r.units, r.units.isEmpty() ? QVariant() : QVariant("1"),
                  r.units.isEmpty() ? QVariant() : QVariant("1")});
        b->Close();
    }
    // Items 001 to 0nn, each "Item n" of one m2.
    void Numbered(int n) {
        QVector<Row> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back({QString("%1").arg(i, 3, 10, QChar('0')), QString("Item %1").arg(i), "m2"});
        Items(rows);
    }
    DvtoolResult Report(const QStringList& values = {}) {
        return RunDvtool(QStringList({"report", bill, templ, config, "txtSectionText=1"}) + values,
                         dir.path());
    }
    // The texts of each page at column x ("x y text").
    static QList<QStringList> Pages(const QString& dump, const QString& x) {
        QList<QStringList> pages;
        for (const QString& line : dump.split('\n', Qt::SkipEmptyParts)) {
            if (line.startsWith("page ")) pages.append(QStringList());
            const QStringList f = line.split(' ');
            if (f.size() >= 5 && f[0] == "text" && f[1] == x && !pages.isEmpty())
                pages.last() << f[2] + " " + f.mid(4).join(' ');
        }
        return pages;
    }
    static QStringList Texts(const QStringList& page) {
        QStringList texts;
        for (const QString& t : page)
            texts << t.section(' ', 1);
        return texts;
    }

    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("t.dvt");
};

TEST_F(BqRun, AFullPageBreaksBeforeTheItemThatWouldCrossItsFoot) {
    Column("1", "Ref.ItemNumber");
    Numbered(60);
    const DvtoolResult r = Report();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Then the collection page.
    const QList<QStringList> pages = Pages(r.out, "1");
    ASSERT_GE(pages.size(), 2);
    QStringList first;
    for (int i = 1; i <= 51; ++i)
        first << QString("1.%1").arg(i);
    EXPECT_EQ(Texts(pages[0]), first);
    ASSERT_FALSE(pages[1].isEmpty());
    EXPECT_EQ(pages[1].first(), "2 1.52");
    EXPECT_EQ(pages[1].size(), 9);
}

TEST_F(BqRun, LettersRestartOnEachPageAndReferencesGoToTheWorkTable) {
    Column("1", "Letters - Lower Case");
    Column("3", "Ref.ItemNumber");
    Numbered(10);
    Items({{"011", "[PAGE BREAK]", ""}, {"012", "Twelve", "m2"}, {"013", "Thirteen", "npu"}});
    const DvtoolResult r = Report();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QStringList> letters = Pages(r.out, "1");
    ASSERT_GE(letters.size(), 2);
    EXPECT_EQ(Texts(letters[0]), QString("a b c d e f g h j k").split(' '));
    EXPECT_EQ(Texts(letters[1]), QStringList({"a"}));                       // the npu item has no letter
    EXPECT_EQ(Texts(Pages(r.out, "17")[1]), QStringList({"1.11", "1.12"})); // but a number

    // Upper-case letters from starting page 3: the page reference is the printed page.
    {
        jet::ConnectionPtr t = testsupport::Open(templ);
        Exec(t, "UPDATE ColContents SET [Value] = 'Letters - Upper Case' WHERE Name = '1'");
        Exec(t, "DELETE FROM ColContents WHERE Name = '3'"); // the item number would take the reference
        t->Close();
    }
    const DvtoolResult upper = Report({"txtStartingPage=3"});
    ASSERT_EQ(upper.exitCode, 0) << upper.err.toStdString();
    const DvtoolResult page =
        RunDvtool({"sql", config, "SELECT [Page] FROM DVPT WHERE [Primary Code] = '002'"}, dir.path());
    EXPECT_EQ(page.out.split('\n', Qt::SkipEmptyParts).value(1), "1/3/B");
}

TEST_F(BqRun, SpecialRowsBreakAndBlankPagesWithoutEmptyPagesOfTheirOwn) {
    Column("1", "Ref.ItemNumber");
    Items({{"001", "[PAGE BREAK]", ""}, // on a fresh page: no page
           {"002", "One", "m2"},
           {"003", "[BLANK PAGE]", ""},
           {"004", "Two", "m2"},
           {"005", "[PAGE BREAK]", ""}}); // the last row: no page
    const DvtoolResult r = Report();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QStringList> pages = Pages(r.out, "1");
    ASSERT_GE(pages.size(), 3);
    EXPECT_EQ(pages[0], QStringList({"2 1.1"}));
    EXPECT_TRUE(pages[1].isEmpty());
    EXPECT_EQ(pages[2], QStringList({"2 1.2"}));
    // The blank page has its furniture: the foot text.
    EXPECT_EQ(Pages(r.out, "19").value(1), QStringList({"28 0"}));
    EXPECT_FALSE(r.out.contains("[PAGE BREAK]") || r.out.contains("[BLANK PAGE]"));
}

// The foot line's gross figure of each page adds that page's items alone, not those of the pages before it.
TEST_F(BqRun, EachPagesGrossTotalAddsOnlyItsOwnItems) {
    Column("3", "TotalGross");
    Items({{"001", "One", "m2"},
           {"002", "Two", "m2"},
           {"003", "[PAGE BREAK]", ""},
           {"004", "Three", "m2"},
           {"005", "[PAGE BREAK]", ""},
           {"006", "Four", "m2"}});
    {
        jet::ConnectionPtr b = testsupport::Open(bill);
        Exec(b,
             "UPDATE tblMainData SET [Net Rate] = '1', NetRateVal = 1, [Gross Rate] = CASE [Primary Code] "
             "WHEN '001' THEN 100 WHEN '002' THEN 20.5 WHEN '004' THEN 7 ELSE 0.25 END WHERE Units = 'm2'");
        b->Close();
    }
    const DvtoolResult r = Report({"chkIncludePrices=1", "chkPageTotals=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList feet;
    for (const QStringList& page : Pages(r.out, "17"))
        feet << page.filter(QRegularExpression("^28 ")).join(' ');
    ASSERT_GE(feet.size(), 3);
    EXPECT_EQ(feet.mid(0, 3), QStringList({"28 120.50", "28 7.00", "28 .25"}));
}

// A bill on a disk that cannot be written is printed as it is stored: the check, which writes its
// corrections into the bill (here the rate of a line without units), is left out.
TEST_F(BqRun, ABillThatCannotBeWrittenIsPrintedAsStored) {
    Items({{"001", "Brick wall", "m2"}, {"002", "Notes", ""}});
    const testsupport::SmallDisk disk(1024);
    if (!disk.Mounted()) GTEST_SKIP() << "a read-only disk needs the administrator's rights to mount";
    const QString copy = disk.file("bill.dvp");
    ASSERT_TRUE(QFile::copy(bill, copy));
    ASSERT_TRUE(disk.MakeReadOnly());
    const DvtoolResult r =
        RunDvtool({"report", copy, templ, config, "txtSectionText=1", "cboOutputOption=Preview"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("readonly")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Brick wall")) << r.out.toStdString();
}

// A CITE or text file on a full disk: one message names the file and the cause, whatever the number of
// items, and nothing is left at its name.
TEST_F(BqRun, AnExportFileOnAFullDiskIsSaidOnce) {
    Numbered(300);
    const testsupport::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << "a small disk needs the administrator's rights to mount";
    disk.Fill();
    const struct {
        const char* output;
        const char* name;
    } cases[] = {{"Preview + CITE", "boq.ebq"}, {"Preview + Text File", "boq.txt"}};
    for (const auto& c : cases) {
        const QString file = disk.file(c.name);
        const DvtoolResult r = Report({QStringLiteral("cboOutputOption=") + c.output, "file=" + file});
        const std::string seen = c.output + (": " + r.err).toStdString();
        EXPECT_EQ(r.exitCode, 0) << seen;
        EXPECT_EQ(r.err.count("could not be written"), 1) << seen;
        EXPECT_TRUE(r.err.contains("The file " + file + " could not be written: No space left on device"))
            << seen;
        EXPECT_FALSE(r.err.contains("Do you want to Quit?")) << seen;
        EXPECT_FALSE(QFileInfo::exists(file)) << seen;
    }
}

// A template that leaves no line's room on the page, or a description column too narrow for a word, would
// run on for thousands of pages; one whose margins put lines off the paper (above its top, below its foot,
// or nowhere: margins beyond any number, which add to NaN) would print items, money included, where no one
// sees them, and count them in the page total. Each is refused before the run, with the reason, and nothing
// is made.
TEST_F(BqRun, ATemplateWithoutRoomIsRefusedBeforeTheRun) {
    Items({{"001", "Brick wall", "m2"}, {"002", "Block wall", "m2"}, {"003", "Render", "m2"}});
    const struct {
        std::vector<std::pair<const char*, const char*>> values;
        const char* why;
    } cases[] = {
        {{{"BottomMargin", "28.5"}},
         "its top margin of 2 cm and bottom margin of 28.5 cm leave no room for a line of the bill"},
        {{{"col2width", "0.01"}},
         "its description column is 0.01 cm wide, too narrow to set a description in"},
        {{{"TopMargin", "-5"}}, "its top margin of -5 cm puts the bill's lines above the top of the page"},
        // Without a foot text for the lines to stop above.
        {{{"CollectionText", ""}, {"BottomMargin", "-3"}},
         "its bottom margin of -3 cm puts the bill's lines down to 31.92 cm, below the foot of the 29.7 cm "
         "page"},
        {{{"TopMargin", "1e999"}, {"BottomMargin", "-1e999"}},
         "its top margin \"1e999\" is not a number of centimetres; its bottom margin \"-1e999\" is not a "
         "number of centimetres"},
        {{{"TopMargin", "1e999"}}, "its top margin \"1e999\" is not a number of centimetres"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        {
            jet::ConnectionPtr t = testsupport::Open(templ);
            for (const auto& [key, value] : c.values)
                if (QLatin1String(key) == QLatin1String("CollectionText"))
                    Exec(t, "DELETE FROM CollectionText");
                else
                    Exec(t, "UPDATE tblGeneral SET [Value] = ? WHERE Name = ?", {value, key});
            t->Close();
        }
        const QString pdf = dir.file("boq.pdf");
        const DvtoolResult r = Report({"cboOutputOption=Preview + PDF File", "file=" + pdf});
        EXPECT_TRUE(r.err.contains("The printer template " + templ +
                                   " cannot print the bill, so the report was not made: " + c.why))
            << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Quit?")) << r.err.toStdString();
        EXPECT_EQ(r.out, "no preview\n");
        EXPECT_FALSE(QFileInfo::exists(pdf));
        jet::ConnectionPtr t = testsupport::Open(templ);
        Exec(t, "UPDATE tblGeneral SET [Value] = CASE Name WHEN 'BottomMargin' THEN '1.2' WHEN 'TopMargin' "
                "THEN '2' ELSE '12' END WHERE Name IN ('BottomMargin', 'TopMargin', 'col2width')");
        t->Close();
    }
    // The margins put back print the bill.
    const DvtoolResult r = Report({"cboOutputOption=Preview"});
    EXPECT_TRUE(r.out.contains("Brick wall")) << r.err.toStdString();
}

TEST_F(BqRun, AnAbortEndsTheRunWithoutAPreview) {
    Column("1", "Ref.ItemNumber");
    Numbered(5);
    const DvtoolResult r = Report({"abort=2"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "no preview\n");
    EXPECT_TRUE(r.err.contains("Aborted due to user input")) << r.err.toStdString();
    // The references of the rows printed before the abort are kept.
    const DvtoolResult refs =
        RunDvtool({"sql", config, "SELECT [Page] FROM DVPT ORDER BY [Primary Code]"}, dir.path());
    EXPECT_EQ(refs.out.split('\n', Qt::SkipEmptyParts).mid(1), QStringList({"1/1/1.1", "1/1/1.2"}));
}

TEST_F(BqRun, EachOutputOptionRunsItsReport) {
    Numbered(2);
    enum Preview { No, Yes, Either };
    const struct {
        QStringList values;
        QString said; // empty: no "not part of this program" message
        bool copied;  // the bill copied into the work table
        Preview preview;
    } cases[] = {
        // On the Excel Options tab Print runs the bill of quantities with the workbook.
        {{"cboOutputOption=Resource - Simple", "tab=excel"}, "", true, Either},
        {{"cboOutputOption=Resource - Simple"}, "", true, No},
        {{"cboOutputOption=Resource - Detailed"}, "", true, No},
        {{"cboOutputOption=Sidecast"}, "", false, No},
        {{"cboOutputOption=Dimension"}, "", false, Yes},
        {{"cboOutputOption=Estimate"}, "", false, No},
        {{"cboOutputOption=Anything typed"}, "", true, Yes},
    };
    for (const auto& c : cases) {
        RunDvtool({"sql", config, "DROP TABLE DVPT"}, dir.path());
        const DvtoolResult r = Report(c.values);
        const QString what = c.values.join(' ');
        // The bill run's own set-up may stop at the formatted workbook; only the report types are counted.
        const QString said =
            QString(r.err).remove("The maker of the formatted Excel workbook is not part of this program.");
        EXPECT_EQ(said.contains("is not part of this program"), !c.said.isEmpty()) << what.toStdString();
        if (!c.said.isEmpty()) {
            EXPECT_TRUE(r.err.contains(c.said)) << what.toStdString();
        }
        const bool copied =
            RunDvtool({"sql", config, "SELECT COUNT(*) FROM DVPT"}, dir.path()).out.contains("\n2");
        EXPECT_EQ(copied, c.copied) << what.toStdString();
        if (c.preview != Either) {
            EXPECT_EQ(r.out != "no preview\n", c.preview == Yes) << what.toStdString() << r.err.toStdString();
        }
    }
}

TEST_F(BqRun, ANoneColumnSaysNothingAndAnUnknownContentIsSaidOnce) {
    Column("1", "None");
    Column("3", "Quantity ");
    Numbered(5);
    const DvtoolResult r = Report();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count("Invalid value detected in ColContents"), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Invalid value detected in ColContents Quantity \n"));
}

} // namespace

namespace {

TEST(RunErrors, ARefusedSpreadsheetCallStopsTheRunAndOtherFailuresAreReportedAndPassedOver) {
    ReportRunState run;
    run.StageText = "In MainLoopEnd";
    ui::ScriptedAnswers answers;
    answers.Expect("Unable to communicate with external application", ui::vbOK)
        .Expect("Error in line 7-Invalid procedure call", ui::vbOK)
        .Expect(
            "Error number 5 in procedure CreateBQ in module frmReportPrint. In MainLoopEnd At line number: 7",
            ui::vbNo)
        .Expect("Error in line 8-bad", ui::vbOK)
        .Expect("in procedure CreateBQ", ui::vbNo);
    EXPECT_FALSE(run.Guarded(6, 6, [] { throw excel::ExcelError(1004, "Row 0 is outside 1 to 1048576"); }));
    EXPECT_TRUE(run.Guarded(7, 7, [] { throw excel::ExcelError(5, "Invalid procedure call"); }));
    EXPECT_TRUE(run.Guarded(8, 8, [] { throw std::runtime_error("bad"); }));
    int ran = 0;
    EXPECT_TRUE(run.Guarded(9, 9, [&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
}

// Contents whose column has no position are named once, before the run prints; the run goes on.
TEST_F(BqRun, ColumnsWithoutAPositionAreNamedOnce) {
    Column("6", "ExtCostMajor");
    Column("F", "Rate");
    Column("f", "Units");
    Numbered(40);
    const DvtoolResult r = Report();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.count("The printer template has no position for column"), 1) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains("The printer template has no position for column 6, F: what it shows prints at "
                       "the left edge of the page."))
        << r.err.toStdString();
    EXPECT_EQ(Pages(r.out, "3").size(), 2) << "the bill is printed all the same";
}

} // namespace
