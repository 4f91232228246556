// The formatted bill workbook's steps on a run state loaded from a printer template: section sheets, their
// headings, headers and footers, the page fill, page totals and breaks, and the collection page's rows.

#include "DocumentSupport.h"
#include "FakeServices.h"
#include "TestSupport.h"
#include "core/mdlGlobal.h"
#include "excel/BillWorkbook.h"
#include "platform/excel/ExcelApp.h"
#include "platform/settings/Settings.h"
#include "report/ReportRunState.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

using testsupport::Exec;

// Calls the workbook steps directly on a run state and reads the cells back from memory, with no
// separate process. SetUp copies a blank template made once for the suite and sends settings to a
// temporary folder. A test adds its template values with General, then calls Start, which loads
// the run and opens a workbook. Run state, template path and workbook are shared by the steps, so
// a test sets XLCurrentRow or ClosingSection before a step that depends on them.
class BillWorkbookTest : public ::testing::Test {
protected:
    // A new template is slow to make: each test starts from a copy of one.
    static void SetUpTestSuite() {
        blank_ = new testsupport::TempDir;
        ASSERT_TRUE(testsupport::MadeEmptyTemplate(blank_->file("t.dvt")));
    }
    // The folder is held by pointer so that it goes away when the suite ends and not at program
    // exit.
    static void TearDownTestSuite() {
        delete blank_;
        blank_ = nullptr;
    }
    void SetUp() override {
        // The store folder is global to the process, so the old one is kept and put back for the
        // tests that follow.
        storeBefore_ = settings::StoreFolder();
        settings::SetStoreFolder(dir.file("settings"));
        ASSERT_TRUE(QFile::copy(blank_->file("t.dvt"), dir.file("t.dvt")));
        con = testsupport::Open(dir.file("t.dvt"));
        Exec(con, "INSERT INTO ColContents (Name, [Value]) VALUES ('Col2', 'Description')");
        Exec(con,
             "INSERT INTO Levels ([Level], FontName, FontSize) VALUES (1, 'Times', 12), (4, 'Verdana', 10)");
    }
    void TearDown() override {
        // The workbook is a global and would otherwise outlive the test. The run and the
        // connection both let go of the template before the fixture removes its folder.
        ExcelApp.reset();
        run.CloseTemplate();
        con->Close();
        settings::SetStoreFolder(storeBefore_);
    }
    // Values added before Start are there when the run loads the template; later ones need a
    // Requery of TemplateGeneral.
    void General(const QString& name, const QString& value) {
        Exec(con, "INSERT INTO tblGeneral (Name, [Value]) VALUES (?, ?)", {name, value});
    }
    // The run as a template loads it, with the extra rates ticked, and a new workbook of one blank sheet.
    void Start(std::initializer_list<int> rates = {}) {
        for (int k : rates)
            run.EditOptions().Dialog.SetState(QStringLiteral("chkRate%1").arg(k), true);
        for (int k = 1; k <= 6; ++k)
            run.EditOptions().Dialog.SetText(QStringLiteral("txtRate%1").arg(k),
                                             QStringLiteral("R%1").arg(k));
        CurrentTemplatePath = dir.file("t.dvt");
        run.Reset();
        run.Initialise(QStringLiteral("preview"));
        run.ReadWorkbookSettings();
        run.CurrentPage = std::make_shared<clsPage>();
        ExcelApp = std::make_shared<excel::ExcelApp>();
        // The blank sheet stays in the book, so the first section sheet is the second one.
        ExcelApp->AddWorkbook();
    }
    // Looked up anew on each call, so after a new section sheet the helpers below read that one.
    excel::Worksheet& Sheet() { return billworkbook::LastSheet(); }
    QString Text(int row, int column) { return Sheet().Text(row, column); }
    QString Formula(int row, int column) {
        // Find gives null for a cell that does not exist, so an empty result means either no cell
        // or a cell without a formula.
        const excel::Cell* c = Sheet().Find(row, column);
        return c ? c->formula : QString();
    }
    QStringList Merges() {
        QStringList m;
        for (const excel::Area& a : Sheet().Merges())
            m << excel::CellName(a.row1, a.col1) + ":" + excel::CellName(a.row2, a.col2);
        return m;
    }
    excel::CellFormat Format(int row, int column) { return Sheet().Cells(row, column).Format(); }
    // The drawn edges of a cell: "L", "T", "B", "R" for the left, top, bottom and right lines.
    QString Edges(int row, int column) {
        // Letters are added in the order left, top, bottom, right, so a cell with its right and
        // bottom lines reads "BR". The kind of line is not told apart.
        const excel::CellFormat f = Format(row, column);
        QString e;
        if (f.EdgeKind(excel::xlEdgeLeft) != excel::Line::None) e += 'L';
        if (f.EdgeKind(excel::xlEdgeTop) != excel::Line::None) e += 'T';
        if (f.EdgeKind(excel::xlEdgeBottom) != excel::Line::None) e += 'B';
        if (f.EdgeKind(excel::xlEdgeRight) != excel::Line::None) e += 'R';
        return e;
    }
    // Rows from..to of the last sheet get `points`.
    void Heights(int from, int to, double points) { Sheet().GetRange(from, 1, to, 1).SetRowHeight(points); }

    testsupport::TempDir dir;
    jet::ConnectionPtr con;
    ReportRunState run;

private:
    static inline testsupport::TempDir* blank_ = nullptr;
    QString storeBefore_;
};

TEST(BillWorkbookSheetName, FollowsTheNameRuleAndKeepsToThirtyOneCharacters) {
    struct Case {
        qint32 counter;
        QString given, expected;
    };
    // The cases show the order of the steps. The text is cut to fit before apostrophes go:
    // "O'Brien's [Extension]: Phase 1!" loses " 1!" at 28 characters and then two apostrophes,
    // ending shorter than the limit. Likewise "~" leaves nothing and becomes "Bill", while four
    // apostrophes are not empty when that is decided and leave "07-" alone.
    const Case cases[] = {
        {7, "A12~Substructure / Frame", "07-Substructure - Frame"},
        {7, "~", "07-Bill"},
        {7, "", "07-Bill"},
        {7, "O'Brien's [Extension]: Phase 1!", "07-OBriens -Extension-- Phase"},
        {7, "a~b~c", "07-b~c"},
        {7, "''''", "07-"},
        {7, "Summary", "07-Summary"},
        {12, "B3~Roof / Walls: East", "12-Roof - Walls- East"},
        // From three digits on the name gives way so that the whole fits.
        {105, "Mechanical and Electrical Services", "105-Mechanical and Electrical S"},
        {1000, "Mechanical and Electrical Services", "1000-Mechanical and Electrical "},
    };
    for (const Case& c : cases) {
        // SheetName moves the counter on by one through its reference, so each case works on a
        // copy.
        qint32 counter = c.counter;
        const QString name = billworkbook::SheetName(counter, c.given);
        EXPECT_EQ(name, c.expected) << c.given.toStdString();
        EXPECT_LE(name.size(), 31);
        EXPECT_EQ(counter, c.counter + 1);
    }
    qint32 counter = 3;
    // With false as the third argument the apostrophe stays in the name.
    EXPECT_EQ(billworkbook::SheetName(counter, "O'Brien", false), "03-O'Brien");
}

TEST_F(BillWorkbookTest, NewSectionSheetLaysOutTheSheetAndItsHeadings) {
    General("xlincrement", "1");
    General("txtwidthcol1", "42");
    General("txtleft", "2");
    General("Landscape", "True");
    Start({2, 3});
    run.XLSheetNumber = 4;

    ASSERT_EQ(billworkbook::XLNewSectionSheet(run, "E2~Roof"), 0);
    EXPECT_EQ(run.NewSheetName, "04-Roof");
    // The number is used first and then moved on: 4 goes into "04-Roof" and 5 waits for the next
    // sheet.
    EXPECT_EQ(run.XLSheetNumber, 5);
    // The headings take rows 1 and 2, and items start at row 4, three below the heading row.
    EXPECT_EQ(run.XLCurrentRow, 4);
    EXPECT_EQ(run.XLPageHeadingRow, 1);
    // The increment is the template's xlincrement plus one, so 1 means every second row.
    EXPECT_EQ(run.XLRowIncrement, 2);
    excel::Workbook* book = ExcelApp->ActiveWorkbook();
    ASSERT_EQ(book->Count(), 2);
    EXPECT_EQ(book->Sheet(2)->Name(), "04-Roof");
    EXPECT_EQ(book->ActiveSheet(), book->Sheet(2));

    // Rates 2 and 3 stand in F and G, their totals after rate 1's in H to J.
    EXPECT_EQ(QStringList({Text(1, 1), Text(1, 2), Text(1, 3), Text(1, 4), Text(1, 5), Text(1, 8)}),
              QStringList({"Item", "Description", "Qty", "Unit", "Rate", "Total"}));
    // Columns without rates merge their two heading rows into one cell. Rate and Total spread over
    // three columns instead and leave row 2 for the rates' names.
    EXPECT_EQ(Merges(), QStringList({"A1:A2", "B1:B2", "C1:C2", "D1:D2", "E1:G1", "H1:J1"}));
    EXPECT_EQ(QStringList({Text(2, 5), Text(2, 6), Text(2, 7), Text(2, 8), Text(2, 9), Text(2, 10)}),
              QStringList({"R1", "R2", "R3", "R1", "R2", "R3"}));
    EXPECT_EQ(Format(1, 10).fontName, "Verdana");
    EXPECT_EQ(Format(1, 8).halign, excel::xlCenter);
    EXPECT_EQ(Format(1, 8).valign, excel::xlBottom);
    EXPECT_EQ(Format(1, 1).valign, excel::xlCenter);
    // The heading frame and the columns' right edges, which carry on below the headings.
    EXPECT_EQ(Edges(1, 1), "LTR");
    EXPECT_EQ(Edges(2, 10), "BR");
    EXPECT_EQ(Edges(4, 1), "LR");
    EXPECT_EQ(Edges(40, 10), "R");
    EXPECT_EQ(Edges(40, 11), "");
    EXPECT_TRUE(Format(40, 2).wrap);
    EXPECT_EQ(Format(40, 1).halign, excel::xlCenter);
    EXPECT_EQ(Format(40, 2).valign, excel::xlTop);
    // A whole column's lines do not make a cell for every row.
    EXPECT_LT(Sheet().CellMap().size(), 40u);

    EXPECT_DOUBLE_EQ(Sheet().ColumnWidthAt(1), 8);
    // The setting txtwidthcol1 reaches the sheet's column 2. Columns 1 and 6, which this test does
    // not set, come out at 8 and 11.
    EXPECT_DOUBLE_EQ(Sheet().ColumnWidthAt(2), 42);
    EXPECT_DOUBLE_EQ(Sheet().ColumnWidthAt(6), 11);
    const excel::PageSetup& setup = Sheet().GetPageSetup();
    // Margins are given in centimetres and stored in points: 2 * 0.3937 inches * 72 is about 56.7.
    EXPECT_DOUBLE_EQ(setup.leftMargin, 2 * 0.3937 * 72);
    EXPECT_DOUBLE_EQ(setup.rightMargin, 1.5 * 0.3937 * 72);
    EXPECT_DOUBLE_EQ(setup.headerMargin, 1 * 0.3937 * 72);
    EXPECT_EQ(setup.orientation, excel::xlLandscape);
}

TEST_F(BillWorkbookTest, RowIncrementFollowsTheTemplate) {
    Start();
    EXPECT_EQ(billworkbook::XLNewSectionSheet(run, "A"), 0);
    EXPECT_EQ(run.XLRowIncrement, 2) << "no xlincrement";
    General("xlincrement", "0");
    // The run holds an open recordset, which does not show the new row until it is queried again.
    // A missing value gives an increment of 2, a "0" gives 1.
    run.TemplateGeneral->Requery();
    EXPECT_EQ(billworkbook::XLNewSectionSheet(run, "B"), 0);
    EXPECT_EQ(run.XLRowIncrement, 1);
}

TEST_F(BillWorkbookTest, CollectionPageHeadingsHoldOnlyTheTotals) {
    Start({2});
    ASSERT_EQ(billworkbook::XLNewSectionSheet(run, "Roof"), 0);
    run.ClosingSection = true;
    // Row 20 shows that the headings go to the current row and not to the top of the sheet.
    run.XLCurrentRow = 20;
    billworkbook::XLColumnHeadings(run);
    // Writing the headings leaves the current row alone; moving below them is up to the steps that
    // call this.
    EXPECT_EQ(run.XLCurrentRow, 20);
    EXPECT_EQ(Text(20, 1), "");
    EXPECT_EQ(Text(20, 5), "");
    // With two rates the totals still begin in G, so the amounts stay under the same columns as on
    // the item pages although the Rate title is gone.
    EXPECT_EQ(Text(20, 7), "Total");
    EXPECT_EQ(Text(21, 5), "");
    EXPECT_EQ(QStringList({Text(21, 7), Text(21, 8)}), QStringList({"R1", "R2"}));
    EXPECT_TRUE(Merges().contains("G20:H20"));
    EXPECT_FALSE(Merges().contains("A20:A21"));
}

TEST_F(BillWorkbookTest, HeaderAndFooterBoxesExpandTheirCodes) {
    Start();
    run.EditOptions().Dialog.SetText("txtReportHeading", "Smith & Sons");
    run.EditOptions().Dialog.SetText("txtProjReference", "P/123");
    run.CurrentSort1Section->SetPrevName("Roof");
    CurrentBillPath = "/bills/job.dvp";
    const QString today = QLocale::system().toString(QDate::currentDate(), "dd-MMM-yyyy");
    // Codes match in any letter case and only when they fill the whole box, so "&date and time"
    // passes unchanged. "&P" and "&N" are left for the spreadsheet to expand, and a box of just
    // "Bill" shows nothing.
    const std::pair<QString, QString> cases[] = {
        {"&ProjRef", "P/123"},
        {"&projectreference", "P/123"},
        {"&HEADING", "Smith & Sons"},
        {"&header", "Smith & Sons"},
        {"&Section", "Roof"},
        {"&element", "Roof"},
        {"&DATE", today},
        {"&filename", "/bills/job.dvp"},
        {"Bill", ""},
        {"&date and time", "&date and time"},
        {"&P of &N", "&P of &N"},
        {"Tender", "Tender"},
    };
    for (const auto& [box, shown] : cases)
        EXPECT_EQ(billworkbook::GetHeaderFooter(run, box), shown) << box.toStdString();
    // A closing section belongs to no single section, so its name is left out even though PrevName
    // still holds "Roof".
    run.ClosingSection = true;
    EXPECT_EQ(billworkbook::GetHeaderFooter(run, "&section"), "");
    run.ClosingSection = false;

    run.EditOptions().Dialog.SetText("txtHeaderLeft", "&heading");
    run.EditOptions().Dialog.SetText("txtHeaderRight", "&P");
    run.EditOptions().Dialog.SetText("txtFooterCentre", "Bill");
    ASSERT_EQ(billworkbook::XLNewSectionSheet(run, "Roof"), 0);
    const excel::PageSetup& setup = Sheet().GetPageSetup();
    // The heading's own "&" is text in the header; the box's code passes to the workbook.
    EXPECT_EQ(setup.leftHeader, "&\"Verdana,Regular\"Smith && Sons");
    EXPECT_EQ(setup.rightHeader, "&\"Verdana,Regular\"&P");
    // An empty result still carries the font code in front.
    EXPECT_EQ(setup.centerFooter, "&\"Verdana,Regular\"");
}

TEST_F(BillWorkbookTest, ARefusedSheetFailsWithOneAndLeavesTheWorkbookSavable) {
    Start();
    ASSERT_EQ(billworkbook::XLNewSectionSheet(run, "Roof"), 0);
    run.XLSheetNumber = 1; // the same name again: the workbook refuses it
    EXPECT_EQ(billworkbook::XLNewSectionSheet(run, "Roof"), 1);
    // The name and the number are set before the workbook refuses the sheet, so both have moved on
    // although the step returned 1.
    EXPECT_EQ(run.NewSheetName, "01-Roof");
    EXPECT_EQ(run.XLSheetNumber, 2);

    // A header over the workbook's 255 characters is refused, and the workbook can still be written.
    run.EditOptions().Dialog.SetText("txtReportHeading", QString(300, u'x'));
    run.EditOptions().Dialog.SetText("txtHeaderLeft", "&heading");
    // This sheet would be "02-Walls", a free name, so the failure comes from the header and not
    // from the name.
    EXPECT_EQ(billworkbook::XLNewSectionSheet(run, "Walls"), 1);
    QString why;
    EXPECT_TRUE(ExcelApp->ActiveWorkbook()->SaveAs(dir.file("w.xlsx"), &why)) << why.toStdString();
}

TEST_F(BillWorkbookTest, FillPageFillsToThePageHeight) {
    struct Case {
        const char* what;
        double sumAbove;   // rows h to c - 1
        double current;    // row c
        double below;      // row c + 1
        qint32 moved;      // rows XLCurrentRow moves down
        double fillHeight; // the filler rows' height, 0 when unchanged
    };
    // The first case traced: 690 + 15 leaves 55 of the 760 points. 55 / 15 = 3.67 rounds to 4
    // rows, each 55 / 4 = 13.75 high. With 7 left, 7 / 15 rounds to 0 and nothing is added; a
    // single added row keeps its own height.
    const Case cases[] = {
        {"55 left, rows of 15: N = 4", 690, 15, 15, 4, 13.75},
        {"22.5 left: 1.5 goes to 2", 722.5, 15, 15, 2, 11.25},
        {"20 left: one row", 725, 15, 15, 1, 0},
        {"7 left: full", 738, 15, 15, 0, 0},
        {"over the page", 900, 15, 15, 0, 0},
        {"a row of no height below counts as 15", 690, 15, 0, 4, 13.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        ASSERT_EQ(billworkbook::XLNewSectionSheet(run, "Fill"), 0);
        SaveSetting("Defaults", "excelmultiline", "0");
        // Rows 1 to 4 share sumAbove; the current row is 5.
        Heights(1, 4, c.sumAbove / 4);
        Heights(5, 5, c.current);
        Heights(6, 6, c.below);
        run.XLPageHeight = 760;
        run.XLCurrentRow = 5;
        billworkbook::XLFillPage(run);
        EXPECT_EQ(run.XLCurrentRow, 5 + c.moved);
        if (c.fillHeight > 0) {
            // Row XLCurrentRow - 3 takes the rounding's rest.
            for (int row = 6; row <= run.XLCurrentRow; ++row)
                if (row != run.XLCurrentRow - 3) {
                    EXPECT_DOUBLE_EQ(Sheet().RowHeightAt(row), c.fillHeight) << row;
                }
            // The sum over the whole page holds wherever the rest was put.
            double sum = 0;
            for (int row = 1; row <= run.XLCurrentRow; ++row)
                sum += Sheet().RowHeightAt(row);
            EXPECT_DOUBLE_EQ(sum, 760);
        } else {
            EXPECT_DOUBLE_EQ(Sheet().RowHeightAt(6), c.below);
        }
        // Start runs again for the next case, so this one's workbook and template are let go
        // first.
        ExcelApp.reset();
        run.CloseTemplate();
    }
}

TEST_F(BillWorkbookTest, FillPageCapsRowsAtTheFirstItemRowWhenCellsAreMultiLine) {
    Start();
    ASSERT_EQ(billworkbook::XLNewSectionSheet(run, "Cap"), 0);
    run.XLPageHeight = 100;
    run.XLCurrentRow = 5;
    // Row 4 is the first item row, so its 20 points are the height that a taller row is cut down
    // to.
    Heights(1, 3, 15);
    Heights(4, 4, 20);
    Heights(5, 5, 90);
    SaveSetting("Defaults", "excelmultiline", "0");
    run.Reset();
    billworkbook::XLFillPage(run);
    EXPECT_DOUBLE_EQ(Sheet().RowHeightAt(5), 90);
    // A run reads the setting as it starts: a change reaches the next run.
    SaveSetting("Defaults", "excelmultiline", "1");
    // The new setting is stored, but without a Reset the run still works with the old one and row
    // 5 keeps its 90 points.
    billworkbook::XLFillPage(run);
    EXPECT_DOUBLE_EQ(Sheet().RowHeightAt(5), 90);
    run.Reset();
    billworkbook::XLFillPage(run);
    EXPECT_DOUBLE_EQ(Sheet().RowHeightAt(5), 20);
    // With multi-line cells off there is still an upper limit: 405 points come down to 400.
    Heights(5, 5, 405);
    SaveSetting("Defaults", "excelmultiline", "0");
    run.Reset();
    billworkbook::XLFillPage(run);
    EXPECT_DOUBLE_EQ(Sheet().RowHeightAt(5), 400);
}

TEST_F(BillWorkbookTest, PageTotalSumsThePageAndBreakOpensTheNext) {
    Start();
    ASSERT_EQ(billworkbook::XLNewSectionSheet(run, "Roof"), 0);
    run.XLPageHeight = 100; // the items alone pass it: no fill
    // The loop leaves 52 as the current row, one step past the last item in 50, as a run does
    // after writing its items.
    for (run.XLCurrentRow = 4; run.XLCurrentRow <= 50; run.XLCurrentRow += 2)
        Sheet().Cells(run.XLCurrentRow, 6).SetValue(10.0);
    ASSERT_EQ(run.XLCurrentRow, 52);
    billworkbook::PageTotalExcel(run, "12/3");

    // The sum goes in the row above the current one and the label in the current one, so the
    // current row itself does not move.
    EXPECT_EQ(run.XLCurrentRow, 52);
    // The page remembers its total's row, from which a collection line later builds its link.
    EXPECT_EQ(run.CurrentPage->xlRow(), 51);
    EXPECT_EQ(Text(51, 2), "To Collection");
    EXPECT_TRUE(Format(51, 2).bold);
    EXPECT_EQ(Format(51, 2).halign, excel::xlRight);
    EXPECT_EQ(Format(51, 5).halign, excel::xlRight);
    EXPECT_EQ(Formula(51, 6), "=SUM(F4:F50)");
    EXPECT_EQ(Format(51, 6).numberFormat, "#,##0.00");
    EXPECT_TRUE(Format(51, 6).bold);
    // The label stays as typed, and only the total row's top line is drawn.
    EXPECT_EQ(Sheet().Find(52, 2)->value, QVariant("12/3"));
    EXPECT_EQ(Format(52, 2).numberFormat, "@");
    // The column lines run down the whole sheet and have to be taken off these two rows, which
    // keep just the line above the sum.
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(Edges(51, c), "T") << c;
        EXPECT_EQ(Edges(52, c), "") << c;
    }

    billworkbook::XLPageBreak(run);
    // The break stands after row 52, so the headings take 53 and 54 and the items start at 56.
    EXPECT_EQ(Sheet().PageBreaks(), std::vector<int>({52}));
    EXPECT_EQ(run.XLPageHeadingRow, 53);
    EXPECT_EQ(run.XLCurrentRow, 56);
    EXPECT_EQ(Text(53, 1), "Item");
    EXPECT_EQ(Text(54, 6), "R1");
    EXPECT_EQ(Edges(53, 1), "LTR");
    // XLPageInfo goes by the active cell: row 60 lies below the one break, hence page 2.
    ExcelApp->ActiveWorkbook()->ActiveSheet()->SetActiveCell(60, 1);
    EXPECT_EQ(billworkbook::XLPageInfo(), 2);

    // The next page (heading row 53) closed at 100 sums rows 56 to 98.
    run.XLCurrentRow = 100;
    billworkbook::PageTotalExcel(run, "12/4");
    EXPECT_EQ(Formula(99, 6), "=SUM(F56:F98)");
}

TEST_F(BillWorkbookTest, APageWithoutItemRowsSumsNothingRatherThanItself) {
    Start({2});
    ASSERT_EQ(billworkbook::XLNewSectionSheet(run, "Roof"), 0);
    run.XLPageHeight = 20; // the headings fill it
    billworkbook::PageTotalExcel(run, "1");
    // The current row is still 4, so the total lands in row 3, above the first item row. A range
    // from G4 up to G2 would include G3 itself and make a circular reference, so a plain 0 is
    // written instead.
    EXPECT_EQ(run.CurrentPage->xlRow(), 3);
    EXPECT_EQ(Formula(3, 7), "");
    EXPECT_EQ(Sheet().Find(3, 7)->value.toDouble(), 0);
    EXPECT_EQ(Sheet().Find(3, 8)->value.toDouble(), 0);
}

TEST_F(BillWorkbookTest, CollectionLinksThePagesAndSumsThem) {
    Start({2, 3});
    ASSERT_EQ(billworkbook::XLNewSectionSheet(run, "Frame"), 0);
    ASSERT_EQ(billworkbook::XLNewSectionSheet(run, "Collection"), 0);
    run.ClosingSection = true;
    run.XLPageHeight = 200;
    // A row of 0 stands for a page whose total was never written.
    for (qint32 row : {29, 63, 0}) {
        run.Pages.push_back(std::make_shared<clsPage>());
        run.Pages.back()->SetxlRow(row);
    }
    run.XLCurrentRow = 5;
    billworkbook::XLCollectionHeading(run);
    // The block's start is the title's row, so the lines to be summed begin one below it, in row
    // 6.
    EXPECT_EQ(run.XLBlockStartRow, 5);
    EXPECT_EQ(Text(5, 2), "Collection From");
    // The last argument counts pages from 1, so 2 picks the entry with row 63.
    billworkbook::XLCollectionLine(run, "Page 1", 1);
    billworkbook::XLCollectionLine(run, "12", 2);
    billworkbook::XLCollectionLine(run, "Page 3", 3);
    EXPECT_EQ(QStringList({Formula(6, 8), Formula(6, 9), Formula(6, 10)}),
              QStringList({"=H29", "=I29", "=J29"}));
    EXPECT_EQ(Formula(7, 10), "=J63");
    EXPECT_EQ(Sheet().Find(7, 2)->value, QVariant("12")); // a line's text stays text
    EXPECT_EQ(Format(6, 8).numberFormat, "#,##0.00");
    EXPECT_EQ(Formula(8, 8), "") << "a page without a total row has nothing to link";

    // With this flag set, the number picks from Sort2Sections instead of Pages, and the link names
    // the other sheet.
    run.ListSubsections = true;
    auto sub = std::make_shared<clsSection>();
    sub->SetxlSheetName("01-Frame");
    sub->SetxlCollectionRow(40);
    auto lost = std::make_shared<clsSection>();
    lost->SetxlSheetName("09-Never made");
    lost->SetxlCollectionRow(40);
    run.Sort2Sections = {sub, lost};
    billworkbook::XLCollectionLine(run, "Frame", 1);
    billworkbook::XLCollectionLine(run, "Lost", 2);
    EXPECT_EQ(Formula(9, 8), "='01-Frame'!H40");
    // One rate's total is checked here for the column next to the first; the link is made for
    // column H alone.
    EXPECT_EQ(Formula(9, 9), "");
    EXPECT_EQ(Formula(10, 8), "") << "no link to a sheet the workbook does not hold";

    clsSection record;
    record.SetPrevName("E1~Frame");
    run.EditOptions().Dialog.SetText("txtCollectionSummary", "Carried to Summary");
    // The key 150 files the total's row in XLCollectionTotalRows, and the same row goes into the
    // record, where a later summary can find it.
    billworkbook::XLCollectionClose(run, record, 150);
    const int total = record.xlCollectionRow().toInt();
    EXPECT_GT(total, 10) << "the fill moves the total to the page's foot";
    EXPECT_EQ(run.XLCurrentRow, total + 2);
    EXPECT_EQ(run.XLCollectionTotalRows.at(150), total);
    // Here the part before the "~" stays, unlike in a sheet name.
    EXPECT_EQ(Text(total, 2), "E1~Frame Carried to Summary");
    EXPECT_TRUE(Format(total, 2).bold);
    for (int c = 8; c <= 10; ++c) {
        const QString col = excel::ColumnLetters(c);
        // The sum covers rows 6 to total - 1, so it takes in page links, section links and the
        // unlinked lines alike.
        EXPECT_EQ(Formula(total, c), "=SUM(" + col + "6:" + col + QString::number(total - 1) + ")");
        EXPECT_TRUE(Format(total, c).bold);
    }
    for (int c = 1; c <= 10; ++c) {
        EXPECT_EQ(Edges(total, c), "T") << c;
        EXPECT_EQ(Edges(total + 1, c), "") << c;
        EXPECT_EQ(Edges(total + 2, c), "") << c;
    }
}

TEST_F(BillWorkbookTest, InstalledStepsCarryTheRun) {
    Start();
    // The steps object is declared before the guard that installs it and so outlives it when the
    // test ends.
    billworkbook::Steps steps;
    testsupport::Installed<BillWorkbookSteps> installed(&steps);
    EXPECT_EQ(run.XLNewSectionSheet("Roof"), 0);
    EXPECT_EQ(Sheet().Name(), "01-Roof");
    run.XLPageHeight = 20;
    // Called on the run without a label, the step uses the run's own page text. With the headings
    // filling the page, the total is in row 3, the label in 4 and the next headings in 5.
    run.PageTotalExcel();
    EXPECT_EQ(Text(3, 2), "To Collection");
    EXPECT_EQ(Text(4, 2), run.GetPageText());
    run.XLPageBreak();
    EXPECT_EQ(run.XLPageHeadingRow, 5);
}

} // namespace
