// A run's pages through the test driver: the first page's furniture, page totals and the measures of rows;
// and headings repeated on a new page.

#include "../bill/BillFixture.h"

#include "DvtoolRunner.h"
#include "ReportFixture.h"
#include "bill/BillOpen.h"
#include "core/AppWindows.h"
#include "platform/print/PrintEngine.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

using testsupport::DvtoolResult;
using testsupport::Exec;
using testsupport::RunDvtool;

// Builds throwaway bills and templates, makes pages from them and checks the text form of what was
// drawn, one item to a line. PageRun works from outside: it changes the bill through the driver's
// "sql" command and the template over a connection of its own, then compares what report-page,
// page-total or report-measure prints. RepeatHeadingsTest drives a ReportRunState in this process
// instead, over a bill opened through shared globals, and reads the print document's dump. In
// both, the template must be filled and its connection released before a run reads it.
class PageRun : public ::testing::Test {
protected:
    // The template is made last and its connection stays open in tmpl, so a test can go on to the
    // driver or to Template once that connection is dropped.
    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_EQ(Run({"new-bill", bill, config}).exitCode, 0);
        tmpl = reportfx::NewTemplate(dir.file("t.dvt"), reportfx::DistinctLevels());
    }

    DvtoolResult Run(const QStringList& args) {
        tmpl.reset(); // the driver needs the template to itself
        DvtoolResult r = RunDvtool(args, dir.path());
        // An EXPECT, not an ASSERT: a failed command is reported with its arguments and error
        // text, and the caller still gets the result to compare.
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r;
    }
    // Opens and closes its own connection, so the driver can have the template straight
    // afterwards. A test that has not yet called Run must drop tmpl first.
    void Template(const QStringList& statements) {
        jet::ConnectionPtr con = testsupport::Open(dir.file("t.dvt"));
        for (const QString& s : statements)
            Exec(con, s);
        con->Close();
    }
    // Inserts a row, so a second call with the same name would add another instead of changing the
    // first; a later change needs an UPDATE. Both strings go into quoted SQL literals and must
    // hold no apostrophe.
    void General(const QString& name, const QString& value) {
        Template({"INSERT INTO tblGeneral (Name, [Value]) VALUES ('" + name + "', '" + value + "')"});
    }
    // The values follow the fixed arguments as "control=value" settings. Empty parts are dropped,
    // so first() and last() are real lines and not the blank after the final newline.
    QStringList Page(const QStringList& values = {}) {
        return Run(QStringList({"report-page", bill, dir.file("t.dvt"), config}) + values)
            .out.split('\n', Qt::SkipEmptyParts);
    }

    // Declared first because bill's initialiser calls dir.file. Members are destroyed in reverse
    // order, so tmpl releases its connection before the directory object goes.
    testsupport::TempDir dir;
    QString bill = dir.file("job.dvp");
    QString config;
    jet::ConnectionPtr tmpl;
};

TEST_F(PageRun, TheFirstPageCarriesTheTemplatesFurniture) {
    Run({"sql", bill,
         "INSERT INTO tblMainData ([Primary Code], [Level], Description, Location, UID) VALUES "
         "('01', 4, 'Dig', 'C~Frame', 0)"});
    // Sorting by Location makes "C~Frame" the section; the page is expected to show just the part
    // after the tilde.
    Run({"sql", bill, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Location')"});
    tmpl = nullptr;
    Template(
        {"INSERT INTO FixedText ([Text], FontName, FontSize, X, Y) VALUES ('PROJECT REFERENCE', 'Arial', "
         "NULL, 2, 3)",
         "INSERT INTO ProjectText (FontName, FontSize, X, Y) VALUES ('Arial', 12, 2, 1)",
         "INSERT INTO SectionText (FontName, FontSize, X, Y, Justify) VALUES ('Arial', 10, 18, 1, 'Right')",
         "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 19, 27)",
         "INSERT INTO Lines (X1, Y1, X2, Y2, Size) VALUES (1, 2, 20, 2, 1)"});
    General("Landscape", "True");
    General("BottomMargin", "1.5");
    General("picturename", "x");

    // The template's fixed text "PROJECT REFERENCE" is replaced by the value of txtProjReference,
    // so "Ref 7" is looked for at that text's place, 2, 3.
    const QStringList page = Page({"txtProjReference=Ref 7", "txtReportHeading=Main Works", "chkCollSumm1=1",
                                   "chkIncludeSectionInfo=1"});
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(page.first(), "page 1 A4 landscape");
    EXPECT_TRUE(page.contains("line 1 2 20 2 1 0"));
    EXPECT_TRUE(page.contains("font 0 11 0 Arial")); // a Null size prints at 11
    EXPECT_TRUE(page.contains("text 2 3 0 Ref 7"));
    EXPECT_TRUE(page.contains("text 2 1 0 Main Works"));
    // The figure after x and y is the alignment: Justify 'Right' gives 2 here, where the two texts
    // above have 0.
    EXPECT_TRUE(page.contains("text 18 1 2 Frame"));
    // No page1 or page2 (the label begins with "0") and no place for it (the page's corner).
    EXPECT_TRUE(page.contains("text 0 0 0 0 1 0 1"));
    EXPECT_TRUE(page.contains("text 19 27 2 0"));  // no foot text: "0", right-aligned
    EXPECT_TRUE(page.filter("picture").isEmpty()); // a one-character picture name adds none
    EXPECT_EQ(page.last(), "PageBottom 18");

    // The section options stay on, so it is chkSuppressColHeading that takes "Frame" away; the
    // page itself is still made.
    const QStringList suppressed =
        Page({"chkCollSumm1=1", "chkIncludeSectionInfo=1", "chkSuppressColHeading=1"});
    EXPECT_TRUE(suppressed.filter("Frame").isEmpty());
    EXPECT_EQ(suppressed.first(), "page 1 A4 landscape");
}

TEST_F(PageRun, OnlyAFileThatIsAnImageIsDrawnAsTheTemplatesPicture) {
    Run({"sql", bill,
         "INSERT INTO tblMainData ([Primary Code], [Level], Description, UID) VALUES ('01', 4, 'a', 0)"});
    tmpl = nullptr;
    Template({"INSERT INTO ProjectText (FontName, FontSize, X, Y) VALUES ('Arial', 12, 2, 1)",
              "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 19, 27)"});
    // The four settings are the corners of the picture's box. They are given before either file is
    // tried, so a missing picture cannot be put down to a missing box.
    General("x1", "1");
    General("y1", "1");
    General("x2", "3");
    General("y2", "2");
    // The name ends in .jpg but the content is plain text: the file must be judged by what it
    // holds, not by its extension.
    QFile text(dir.file("secret.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    // Closing writes the buffered text out before the driver looks at the file.
    text.close();
    General("picturename", dir.file("secret.jpg"));
    EXPECT_TRUE(Page().filter("picture").isEmpty());

    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(dir.file("logo.png")));
    Template({"UPDATE tblGeneral SET [Value] = '" + dir.file("logo.png") + "' WHERE Name = 'picturename'"});
    // The last four figures are the box set above: from 1, 1 to 3, 2.
    EXPECT_TRUE(Page().contains("picture 1 1 1 3 2"));
}

TEST_F(PageRun, PageTotalsGoToTheFootLineOfTheMoneyColumns) {
    // No Run has come before this point, so the connection from SetUp is still open and must go
    // before Template opens another.
    tmpl = nullptr;
    Template({"INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 19, 27.5)",
              "INSERT INTO ColContents (Name, [Value]) VALUES ('5', 'Total1')",
              "INSERT INTO Columns (Name, [Value]) VALUES ('5', '19.5')"});
    const QString t = dir.file("t.dvt");
    // Column 5 shows the first total at its own x, 19.5, and at the foot text's y, 27.5, with two
    // decimals: 980.5 becomes 980.50.
    EXPECT_EQ(Run({"page-total", t, "980.5"}).out.toStdString(),
              "text 19.5 27.5 2 980.50\ntotals 980.5 0 0\n");
    // Nothing is drawn: the first total is 0 and no column is set for the second. The closing line
    // still reports the 12.
    EXPECT_EQ(Run({"page-total", t, "0", "12"}).out.toStdString(), "totals 0 12 0\n");
    // Thirteen digits keep every penny.
    EXPECT_EQ(Run({"page-total", t, "9999999999999.99"}).out.toStdString(),
              "text 19.5 27.5 2 9,999,999,999,999.99\ntotals 9999999999999.99 0 0\n");

    // Now the amount is split over two columns, whole units at x 17 and hundredths at x 19, so
    // 75.25 prints as 75 and 25.
    Template({"DELETE FROM ColContents", "DELETE FROM Columns",
              "INSERT INTO ColContents (Name, [Value]) VALUES ('5', 'ExtCostMajor'), ('6', 'ExtCostMinor')",
              "INSERT INTO Columns (Name, [Value]) VALUES ('5', '17'), ('6', '19')"});
    EXPECT_EQ(Run({"page-total", t, "75.25"}).out.toStdString(),
              "text 17 27.5 2 75\ntext 19 27.5 2 25\ntotals 75.25 0 0\n");
    // The sign belongs to the whole part even when that is nought: without "-0" the amount would
    // read as plus 0.25.
    EXPECT_EQ(Run({"page-total", t, "-0.25"}).out.toStdString(),
              "text 17 27.5 2 -0\ntext 19 27.5 2 25\ntotals -0.25 0 0\n");
    // The whole part is cut, not rounded; rounding 9,999,999,999,999.99 would carry it to the next
    // power of ten.
    EXPECT_EQ(Run({"page-total", t, "-9999999999999.99"}).out.toStdString(),
              "text 17 27.5 2 -9,999,999,999,999\ntext 19 27.5 2 99\ntotals -9999999999999.99 0 0\n");
}

TEST_F(PageRun, RowsAreMeasuredDownToTheNextQuantityLine) {
    Run({"sql", bill,
         "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, UID) VALUES "
         "('01', 0, 'Top', NULL, NULL, 0), ('01.1', 1, 'One', NULL, NULL, 0), ('01.1.1', 2, 'Two', NULL, "
         "NULL, 0), "
         "('01.1.1.1', 3, 'Three', NULL, NULL, 0), ('01.1.1.1.1', 4, 'Item', 'm2', '1', 0), ('01.1.1.1.2', "
         "4, 'Other', 'm2', '1', 0)"});
    tmpl = nullptr;
    Template(
        {"DELETE FROM Levels",
         "INSERT INTO Levels ([Level], FontName, FontSize, LinesBefore, LinesAfter) VALUES "
         "(0, 'Arial', 10, 0, 0), (1, 'Arial', 10, 1, 1), (2, 'Arial', 10, 1, 1), (3, 'Arial', 10, 1, 1), "
         "(4, 'Arial', 10, 1, NULL)",
         "INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description')",
         "INSERT INTO Columns (Name, [Value]) VALUES ('2', '3')"});
    // Wide enough for each of these short descriptions to stay on one line, which the heights
    // below count on.
    General("col2width", "10");
    // A row's height covers the rows after it, down to and including the next one with a quantity,
    // at 0.49 cm a line. After "Three" come Item's blank and its line: 2 lines, 0.98. "Two" adds
    // Three's blank, line and blank: 5 lines, 2.45. "One" has 8 lines, 3.92, and "Top" 11, 5.39.
    // The last row has nothing after it and gives "-".
    EXPECT_EQ(Run({"report-measure", bill, dir.file("t.dvt"), config}).out.toStdString(),
              "01\t1\t5.39\n01.1\t1\t3.92\n01.1.1\t1\t2.45\n01.1.1.1\t1\t0.98\n01.1.1.1.1\t1\t0.98\n01.1.1.1."
              "2\t1\t-\n");
}

// ---- Headings repeated on a new page ----

class RepeatHeadingsTest : public billfx::BillTest {
protected:
    // ReportRecordset is a global that outlives the test, so it is released here, before the bill
    // it reads from is closed and the base fixture clears up.
    void TearDown() override {
        ReportRecordset.reset();
        bill.Close();
        BillTest::TearDown();
    }
    HeadlessBillOpen bill;
};

TEST_F(RepeatHeadingsTest, TheLevel3HeadingOfTheNextItemIsRepeatedNotALevel2One) {
    Item("02.01", 2, "Walls");
    Item("02.01.01", 3, "Brick walls");
    Item("02.01.01.01", 4, "Half brick", "5", "m2");
    testsupport::TempDir tdir;
    reportfx::NewTemplate(tdir.file("t.dvt"), {{2, "Arial", 10, 0, true, false, false, false},
                                               {3, "Arial", 10, 0, false, false, false, false},
                                               {4, "Arial", 10, 0, false, false, false, false}});
    ASSERT_EQ(bill.Connect(path), 0);
    ASSERT_EQ(OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", false), 0);
    ASSERT_EQ(CreateDVPT(path), 0);

    ReportRunState run;
    run.Reset();
    // Initialise is not given a template path, so this global must name the template first.
    CurrentTemplatePath = tdir.file("t.dvt");
    run.Initialise("preview");
    run.Page.DescriptionX = 3;
    run.Page.DescriptionWidth = 10;
    run.EditOptions().Dialog.SetText("txtRepeatHeadingLevel", "3");
    // Headings are stored by level plus kHeadingLevelOffset. Levels 2 and 3 are both filled, so a
    // run that repeated the wrong one, or both, would show in the dump.
    run.Page.HeadingTexts[size_t(2 + PageEngine::kHeadingLevelOffset)] = "Walls";
    run.Page.HeadingCodes[size_t(2 + PageEngine::kHeadingLevelOffset)] = "02.01";
    run.Page.HeadingTexts[size_t(3 + PageEngine::kHeadingLevelOffset)] = "Brick walls";
    run.Page.HeadingCodes[size_t(3 + PageEngine::kHeadingLevelOffset)] = "02.01.01";
    run.Out.DocHandle = dpStartDoc(0, "t", QString(), 1, 9, 0, -1, 140);
    ASSERT_GT(run.Out.DocHandle, 0);
    ReportRecordset->MoveLast(); // the level-4 item
    run.CurrentItem.SetProperties(ReportRecordset, run.TemplateLevels);
    run.Page.y = 2;
    run.RepeatHeadings();

    QStringList texts;
    for (const QString& line : print::OpenDocument(run.Out.DocHandle)->Dump())
        if (line.startsWith("text ")) texts << line;
    EXPECT_EQ(texts, QStringList({"text 3 2 0 Brick walls"}));
    // One heading line moves the position down by 0.49 cm, from 2 to 2.49.
    EXPECT_NEAR(run.Page.y, 2.49, 1e-9);

    // An item whose code does not begin with the heading's gets none.
    run.Page.HeadingCodes[size_t(3 + PageEngine::kHeadingLevelOffset)] = "03";
    run.RepeatHeadings();
    // The dump still holds the line from the first call, so a count of 1 means the second call
    // drew nothing.
    EXPECT_EQ(print::OpenDocument(run.Out.DocHandle)->Dump().filter("text ").size(), 1);
    // An empty handler receives the finished document, so ending it does nothing further. The
    // handler is not part of the run and has to be cleared again for later tests.
    print::SetEndDocHandler([](std::shared_ptr<print::PrintDocument>, int) {});
    dpEndDoc(run.Out.DocHandle, 0);
    print::SetEndDocHandler(nullptr);
    run.CloseTemplate();
}

// The rows after a row are measured where the page rule can use them, and wherever a level is indented past
// the description's width: the measure's width is then refused, and the box keeps the one it had.
TEST_F(RepeatHeadingsTest, TheRowsAfterAreMeasuredLowOnThePageOrPastAnIndentTooWide) {
    Item("01", 4, "Dig", "1", "m3");
    ASSERT_EQ(bill.Connect(path), 0);
    ASSERT_EQ(CreateDVPT(path), 0);
    // With a description width of 10, an indent of 1 leaves room for text and one of 12 leaves
    // none.
    for (const double indent : {1.0, 12.0}) {
        testsupport::TempDir tdir;
        reportfx::NewTemplate(tdir.file("t.dvt"), {{4, "Arial", 10, indent, false, false, false, false}});
        ReportRunState run;
        run.Reset();
        CurrentTemplatePath = tdir.file("t.dvt");
        run.Initialise("preview");
        run.Page.DescriptionWidth = 10;
        run.Page.PageBottom = 27;
        const bool tooWide = indent > 10;
        // 14.8 and 15.0 stand on either side of the 14.85 limit, and 28 lies below the page bottom
        // of 27. With the indent of 12 the answer is yes at all four, even at 3.
        for (const double y : {3.0, 14.8, 15.0, 28.0}) {
            run.Page.y = y;
            EXPECT_EQ(run.LookAheadNeeded(), tooWide || y > 14.85) << indent << " " << y;
        }
        // Closed on each pass, before this pass's directory object goes and the next template
        // takes its place.
        run.CloseTemplate();
    }
}

TEST_F(RepeatHeadingsTest, ANewPageHasItsFurnitureFootTextFormFeedAndRecord) {
    Item("01", 4, "Dig", "1", "m3");
    Run({"UPDATE tblMainData SET Location = 'L1~Ground floor'",
         "INSERT INTO tblOptions (Name, [Value]) VALUES "
         "('sort1', 'Location')"});
    testsupport::TempDir tdir;
    {
        // The connection is confined to this block and closed at its end, before the run opens the
        // same template.
        jet::ConnectionPtr t = reportfx::NewTemplate(tdir.file("t.dvt"), reportfx::DistinctLevels());
        Exec(t, "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 19, 27)");
        Exec(t, "INSERT INTO ProjectText (FontName, FontSize, X, Y) VALUES ('Arial', 12, 2, 1)");
        Exec(t, "INSERT INTO tblGeneral (Name, [Value]) VALUES ('collection', 'To collection')");
        t->Close();
    }
    ASSERT_EQ(bill.Connect(path), 0);
    ASSERT_EQ(CreateDVPT(path), 0);
    ReportRunState run;
    run.Reset();
    run.EditOptions().Dialog.SetState("chkCollSumm1", true);
    CurrentTemplatePath = tdir.file("t.dvt");
    run.Initialise("preview");
    run.EditOptions().OutputOption = "Preview + CITE";
    // QSaveFile puts nothing under the final name until commit, so the commit below must come
    // before out.ebq is read.
    run.ExportFile = std::make_unique<QSaveFile>(tdir.file("out.ebq"));
    ASSERT_TRUE(run.ExportFile->open(QIODevice::WriteOnly));
    run.Out.DocHandle = dpStartDoc(0, "t", QString(), 1, 9, 0, -1, 140);
    run.Page.OrientationText = "Portrait";
    run.Page.PageNo = 4;
    ReportRecordset->MoveFirst();
    run.NewPage();
    // The second page is begun with this flag set, to show that a closing section gets no foot
    // text.
    run.ClosingSection = true;
    run.NewPage();
    ASSERT_TRUE(run.ExportFile->commit());

    const QStringList dump = print::OpenDocument(run.Out.DocHandle)->Dump();
    // One page from starting the document and one from each NewPage call.
    EXPECT_EQ(dump.filter("page ").size(), 3);
    EXPECT_EQ(dump.filter("To collection").size(), 1); // none while a section closes
    QFile out(tdir.file("out.ebq"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Two pages were begun, yet a single form feed is expected in the export.
    EXPECT_EQ(out.readAll(), QByteArray("\f\r\n"));
    // Records come from NewPage, so the document's opening page has none. Numbering went on from
    // 4, which makes the second record number 6.
    ASSERT_EQ(run.Pages.size(), 2u);
    EXPECT_EQ(run.CurrentPage->No(), 6);
    // The Location "L1~Ground floor" is split at the tilde: the reference before it, the name
    // after it.
    EXPECT_EQ(run.CurrentPage->Section1Name().toString(), "Ground floor");
    EXPECT_EQ(run.CurrentPage->Ref1(), "L1");
    print::SetEndDocHandler([](std::shared_ptr<print::PrintDocument>, int) {});
    dpEndDoc(run.Out.DocHandle, 0);
    print::SetEndDocHandler(nullptr);
    run.CloseTemplate();
}

} // namespace
