// The ends of a run's sections, their collection pages and the final summary, on a run set up from a bill and
// a printer template: what the pages show, what the section records carry and what the workbook receives.

#include "../bill/BillFixture.h"

#include "ReportFixture.h"
#include "WorkbookStepsFake.h"
#include "bill/BillOpen.h"
#include "calc/ItemAmount.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintEngine.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/CollectionLayout.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"

namespace {

using testsupport::Exec;

// Description from x 2, 10 cm wide (right edge 12); whole units at 16 and hundredths at 18; a frame rule
// and a short rule; the foot text at (18, 27); the page's foot at 28.5 - 1.5 = 27; a fresh page's top at 3.
const QStringList kTemplate = {
    "INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description'), ('7', 'ExtCostMajor'), "
    "('8', 'ExtCostMinor')",
    "INSERT INTO Columns (Name, [Value]) VALUES ('2', '2'), ('7', '16'), ('8', '18'), ('5', '18'), "
    "('6', '20')",
    "INSERT INTO [Lines] (X1, Y1, X2, Y2, Size) VALUES (1, 2, 19, 2, 1), (14, 3, 17, 3, 1)",
    "INSERT INTO CollectionText (FontName, FontSize, X, Y) VALUES ('Arial', 9, 18, 27)",
    "INSERT INTO ProjectText (FontName, FontSize, X, Y) VALUES ('Arial', 12, 2, 1)",
    "INSERT INTO SectionText (FontName, FontSize, X, Y, Justify) VALUES ('Arial', 10, 10, 1, 'Right')",
    "INSERT INTO tblGeneral (Name, [Value]) VALUES ('col2width', '10'), ('TopMargin', '3'), "
    "('BottomMargin', '1.5'), ('page1', 'Page'), ('collection', 'To collection')",
};
const QString kTotal1Columns = "UPDATE ColContents SET [Value] = 'Total1' WHERE Name = '7'";

class Collections : public billfx::BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        Run({"INSERT INTO tblMainData ([Primary Code], [Level], Description, Element, Location, UID) VALUES "
             "('01', 4, 'a', 'E1~Walls', 'L1~Ground', 0), ('02', 4, 'b', 'E1~Walls', 'L2~First', 0), "
             "('03', 4, 'c', 'E2~Roof', 'L3~Top', 0)"});
    }
    void TearDown() override {
        Stop();
        BillTest::TearDown();
    }
    // Ends the run and its document and lets the bill and the template go, for another Start.
    void Stop() {
        Service<BillWorkbookSteps>::Install(nullptr);
        ExcelApp.reset();
        if (run.Out.DocHandle > 0) {
            print::SetEndDocHandler([](std::shared_ptr<print::PrintDocument>, int) {});
            dpEndDoc(run.Out.DocHandle, 0);
            print::SetEndDocHandler(nullptr);
            run.Out.DocHandle = 0;
        }
        run.CloseTemplate();
        ReportRecordset.reset();
        bill.Close();
        QFile::remove(tdir.file("t.dvt"));
        SortField1 = SortField2 = "None";
    }

    // A run on the template (with `changes` made to it), its document started on page 1; "Page Totals",
    // "Include Prices" and "Include Section Information" ticked.
    void Start(const QStringList& changes = {}) {
        ASSERT_EQ(bill.Connect(path), 0);
        ASSERT_EQ(CreateDVPT(path), 0);
        {
            jet::ConnectionPtr t = reportfx::NewTemplate(tdir.file("t.dvt"), reportfx::DistinctLevels());
            for (const QString& s : kTemplate + changes)
                Exec(t, s);
            t->Close();
        }
        SortField1 = "Element";
        SortField2 = "Location";
        run.Reset();
        run.EditOptions().Dialog.SetText("txtStartingPage", "1");
        run.EditOptions().Dialog.SetText("txtSectionText", "4");
        run.EditOptions().Dialog.SetText("txtCollectionSummary", "Carried to Summary");
        run.EditOptions().Dialog.SetText("txtFinalSummary", "To Final Summary");
        for (const char* box : {"chkPageTotals", "chkIncludePrices", "chkIncludeSectionInfo", "chkCollSumm1"})
            run.EditOptions().Dialog.SetState(box, true);
        CurrentTemplatePath = tdir.file("t.dvt");
        run.Initialise(QString());
        run.InitDDoc();
        ASSERT_GT(run.Out.DocHandle, 0);
        run.BasePage(QString());
    }

    void AddPage(qint32 no, const QString& ref, const QVariant& total) {
        auto page = std::make_shared<clsPage>();
        page->SetNo(no);
        page->SetRef1(ref);
        page->SetTotal(itemamount::Money::FromAmount(itemamount::StoredNumber(total)));
        run.Pages.push_back(page);
    }
    std::shared_ptr<clsSection> Section(const QString& name, double total, qint32 first = 1,
                                        qint32 last = 1) {
        auto s = std::make_shared<clsSection>();
        s->SetPrevName(name);
        s->SetCurrName(name);
        s->SetTotal(itemamount::Money::FromAmount(total));
        s->SetStartPage(first);
        s->SetEndPage(last);
        return s;
    }

    // The texts ("x y align text") and rules of page n of the document (1-based; 0 for the last page).
    QStringList PageOps(int n, const QString& kind = "text ") {
        QStringList out;
        int page = 0;
        const QStringList dump = print::OpenDocument(run.Out.DocHandle)->Dump();
        const int last = int(dump.filter(QRegularExpression("^page ")).size());
        for (const QString& op : dump) {
            if (op.startsWith("page "))
                ++page;
            else if (page == (n == 0 ? last : n) && op.startsWith(kind))
                out << op.mid(kind.size());
        }
        return out;
    }
    // The texts of the collection and summary (right edge of the Description column and the money columns).
    QStringList Listed(int n) { return PageOps(n).filter(QRegularExpression("^(12|16|18|20) ")); }
    int PageCount() {
        return int(
            print::OpenDocument(run.Out.DocHandle)->Dump().filter(QRegularExpression("^page ")).size());
    }
    // The open sections' names for the row `row` (from 0), as the run sets them before a section end.
    void AtRow(int row) {
        ReportRecordset->MoveFirst();
        ReportRecordset->Move(row);
        run.CurrentSort1Section->SetCurrName(run.fnGetCurrentSection(1));
        run.CurrentSort2Section->SetCurrName(run.fnGetCurrentSection(2));
    }
    // The collection's first page, started as a section end starts it.
    void NewCollectionPage() {
        run.ClosingSection = true;
        run.NewPage();
        run.ClosingSection = false;
    }
    void RowDone() {
        run.CurrentSort1Section->SetPrevName(run.CurrentSort1Section->CurrName());
        run.CurrentSort2Section->SetPrevName(run.CurrentSort2Section->CurrName());
    }

    HeadlessBillOpen bill;
    testsupport::TempDir tdir;
    ReportRunState run;
};

// ---- The collection page ----

// The page's rules, fixed texts and label words are read once a run: a later run on the same state draws
// its own template's, and a page drawn again in the run draws them as the first did.
TEST_F(Collections, EachRunDrawsItsOwnTemplatesFurniture) {
    Start({"INSERT INTO FixedText ([Text], FontName, FontSize, X, Y) VALUES ('One', 'Arial', 9, 3, 1)"});
    EXPECT_TRUE(PageOps(1).contains("3 1 0 One"));
    EXPECT_TRUE(PageOps(1, "line ").contains("14 3 17 3 1 0"));
    ASSERT_EQ(PageOps(1).filter(QRegularExpression("^0 0 0 Page ")).size(), 1);
    run.BasePage(QString());
    EXPECT_EQ(PageOps(1).filter("3 1 0 One").size(), 2);
    EXPECT_EQ(PageOps(1, "line ").filter("14 3 17 3 1 0").size(), 2);
    Stop();

    Start({"INSERT INTO FixedText ([Text], FontName, FontSize, X, Y) VALUES ('Two', 'Arial', 9, 3, 1)",
           "UPDATE [Lines] SET Y1 = 5, Y2 = 5 WHERE X1 = 14",
           "UPDATE tblGeneral SET [Value] = 'Sheet' WHERE Name = 'page1'"});
    const QStringList texts = PageOps(1);
    EXPECT_TRUE(texts.contains("3 1 0 Two"));
    EXPECT_TRUE(texts.filter("One").isEmpty());
    EXPECT_TRUE(PageOps(1, "line ").contains("14 5 17 5 1 0"));
    EXPECT_EQ(texts.filter(QRegularExpression("^0 0 0 Sheet ")).size(), 1);
    EXPECT_TRUE(texts.filter(QRegularExpression("^0 0 0 Page ")).isEmpty());
}

TEST_F(Collections, ACollectionListsItsPagesAndCarriesTheirTotal) {
    struct Case {
        bool printRef;
        QString first, second;
    };
    for (const Case& c : {Case{false, "4/1", "4/2"}, Case{true, "4/R /1", "4/R /2"}}) {
        SCOPED_TRACE(c.second.toStdString());
        Start();
        run.EditOptions().Dialog.SetState("chkPrintRef", c.printRef);
        run.Pages.clear();
        AddPage(1, "R", 100);
        AddPage(2, "R", "250.50"); // a page total is kept as its two-decimal text
        AddPage(3, "R", QVariant());
        run.Sort1Sections.push_back(Section("E1~Walls", 0, 1, 3));
        NewCollectionPage();
        run.SectionCollection(run.Sort1Sections);

        EXPECT_EQ(Listed(0),
                  // A page of no money shows no figure, as its foot shows none.
                  QStringList({"12 3 2 Collection From", "12 3.735 2 " + c.first, "16 3.735 2 100",
                               "18 3.735 2 00", "12 4.47 2 " + c.second, "16 4.47 2 250", "18 4.47 2 50",
                               "12 5.205 2 4/" + QString(c.printRef ? "R /" : "") + "3",
                               "12 6.43 2 Walls Carried to Summary", "16 6.43 2 350", "18 6.43 2 50"}))
            << Listed(0).join('\n').toStdString();
        // The rules from the start of the last rule left of the whole units to the furthest rule end.
        EXPECT_EQ(PageOps(0, "line ").mid(2), QStringList({"14 7.03 19 7.03 1 1", "14 6.03 19 6.03 1 1"}));
        const clsSection& record = *run.Sort1Sections.back();
        EXPECT_DOUBLE_EQ(record.Total().Amount(), 350.5);
        EXPECT_EQ(record.CollectionPage(), run.Page.PageNo);
        EXPECT_EQ(run.Page.PageNo, 2);
        Stop();
    }
}

TEST_F(Collections, SecondLevelSectionsAreListedInTheOneFigureForm) {
    Start({kTotal1Columns, "UPDATE ColContents SET [Value] = 'Total2' WHERE Name = '8'",
           "UPDATE ColContents SET Name = '5' WHERE [Value] = 'Total1'",
           "UPDATE ColContents SET Name = '6' WHERE [Value] = 'Total2'"});
    run.Sort2Sections = {Section("L1~Ground", 100), Section("Top", 1234.5)};
    run.Sort2Sections[0]->SetTotal2(
        itemamount::Money::FromAmount(7)); // a sub-section line carries its first total only
    run.Sort1Sections.push_back(Section("Bill", 0, 1, 2));
    run.ListSubsections = true;
    run.EditOptions().Dialog.SetState("chkIncludeSectionInfo", false);
    NewCollectionPage();
    run.SectionCollection(run.Sort1Sections);

    EXPECT_EQ(Listed(0),
              QStringList({"12 3 2 Collection From", "12 3.735 2 L1~Ground", "18 3.735 2 100.00",
                           "20 3.735 2 0.00", "12 4.47 2 Top", "18 4.47 2 1,234.50", "20 4.47 2 0.00",
                           "12 5.695 2 Carried to Summary", "18 5.695 2 1,334.50", "20 5.695 2 0.00"}));
    EXPECT_DOUBLE_EQ(run.Sort1Sections.back()->Total2().Amount(), 0);
}

TEST_F(Collections, ALongCollectionGoesOnUnderBroughtForward) {
    struct Case {
        int pages;
        bool prices, pageTotals;
        QStringList lastPage; // from "Brought forward" on, or its first three and last six texts
    };
    // 32 lines fill a collection page (from 3.735 in steps of 0.735, past the foot at 27).
    const Case cases[] = {
        {40,
         true,
         true,
         {"12 3 2 Brought forward", "16 3 2 320", "18 3 2 00", "12 8.88 2 4/40", "16 8.88 2 10",
          "18 8.88 2 00", "12 10.105 2 Walls Carried to Summary", "16 10.105 2 400", "18 10.105 2 00"}},
        // The last line overflows: the total line stands alone under "Brought forward".
        {32,
         true,
         true,
         {"12 3 2 Brought forward", "16 3 2 320", "18 3 2 00", "12 4.225 2 Walls Carried to Summary",
          "16 4.225 2 320", "18 4.225 2 00"}},
        {32,
         false,
         true,
         {"12 3 2 Brought forward", "12 4.225 2 Walls Carried to Summary", "16 4.225 2 320",
          "18 4.225 2 00"}},
        // Amounts of bill pages left untotalled are neither a page total nor carried.
        {32,
         true,
         false,
         {"12 3 2 Brought forward", "16 3 2 0", "18 3 2 00", "12 4.225 2 Walls Carried to Summary"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        Start();
        run.EditOptions().Dialog.SetState("chkIncludePrices", c.prices);
        run.EditOptions().Dialog.SetState("chkPageTotals", c.pageTotals);
        run.Pages.clear();
        for (int p = 1; p <= c.pages; ++p)
            AddPage(p, "R", 10);
        run.Sort1Sections.push_back(Section("Walls", 0, 1, c.pages));
        NewCollectionPage();
        run.Totals.PageSum1 =
            itemamount::Money::FromAmount(999); // the amounts of the section's last page, not totalled
        run.SectionCollection(run.Sort1Sections);

        const QStringList first = PageOps(PageCount() - 1);
        EXPECT_EQ(first.filter(QRegularExpression("^12 \\S+ 2 4/")).size(), 32);
        EXPECT_TRUE(first.contains("18 27 2 Carried forward"));
        EXPECT_EQ(first.contains("16 27 2 320"), c.pageTotals);
        EXPECT_TRUE(first.filter("999").isEmpty());
        QStringList last = Listed(0);
        last = last.mid(last.indexOf("12 3 2 Brought forward"));
        if (last.size() > 9) last = last.mid(0, 3) + last.mid(last.size() - 6);
        EXPECT_EQ(last, c.lastPage) << last.join('\n').toStdString();
        EXPECT_EQ(run.Sort1Sections.back()->CollectionPage(), run.Page.PageNo);
        Stop();
    }
}

TEST_F(Collections, EachPageOfALongCollectionCarriesItsRunningSum) {
    // Seventy pages of 10: 32 lines to a collection page, so three pages.
    Start();
    run.Pages.clear();
    for (int p = 1; p <= 70; ++p)
        AddPage(p, "R", 10);
    run.Sort1Sections.push_back(Section("Walls", 0, 1, 70));
    NewCollectionPage();
    run.SectionCollection(run.Sort1Sections);

    const int last = PageCount();
    const QStringList first = PageOps(last - 2), second = PageOps(last - 1), third = PageOps(last);
    EXPECT_TRUE(first.contains("18 27 2 Carried forward"));
    EXPECT_TRUE(first.contains("16 27 2 320"));
    // What the second page brought forward and its own lines make what it carries.
    EXPECT_TRUE(second.contains("16 3 2 320"));
    EXPECT_TRUE(second.contains("18 27 2 Carried forward"));
    EXPECT_TRUE(second.contains("16 27 2 640")) << second.join('\n').toStdString();
    EXPECT_TRUE(third.contains("16 3 2 640"));
    EXPECT_EQ(third.filter(QRegularExpression("^16 \\S+ 2 700$")).size(), 1);
    EXPECT_DOUBLE_EQ(run.Sort1Sections.back()->Total().Amount(), 700);
}

TEST_F(Collections, ASectionOfNoMoneyShowsNoFigureButTheBillsTotalDoes) {
    Start();
    run.Pages.clear();
    AddPage(1, "R", 0);
    run.Sort1Sections.push_back(Section("Walls", 0, 1, 1));
    NewCollectionPage();
    run.SectionCollection(run.Sort1Sections);
    EXPECT_EQ(Listed(0), QStringList({"12 3 2 Collection From", "12 3.735 2 4/1",
                                      "12 4.96 2 Walls Carried to Summary"}));
    run.NewPage();
    run.MainCollection();
    EXPECT_EQ(Listed(0).filter(QRegularExpression("^1[68] \\S+ 2 \\d+$")),
              QStringList({"16 4.96 2 0", "18 4.96 2 00"}))
        << Listed(0).join('\n').toStdString();
}

TEST_F(Collections, TheRulesOfATotalLineReachTheMoneyColumns) {
    Start();
    TemplateLookups t;
    t.Load(run.TemplateLevels, run.TemplateColumns, run.TemplateColContents);
    struct Case {
        QString lines; // X1-X2 pairs
        bool any;
        double atMajor, atFirstLine, right;
    };
    const Case cases[] = {
        {"", false, 0, 0, 0},
        {"(1, 19), (14, 17)", true, 14, 14, 19},             // none starts right of 16: the last line's start
        {"(1, 10), (15, 17), (17, 17.5)", true, 15, 15, 40}, // nothing reaches past the hundredths (18)
        {"(16.5, 19)", true, 16, 16.5, 19},                  // the first line already starts right of 16
    };
    // The run only reads its template; opened here to write as well, its lines can be changed under the run.
    const jet::ConnectionPtr writable = testsupport::Open(CurrentTemplatePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        Exec(run.ReportTemplateConnection, "DELETE FROM [Lines]");
        if (!c.lines.isEmpty())
            Exec(run.ReportTemplateConnection, "INSERT INTO [Lines] (X1, X2) VALUES " + c.lines);
        jet::RecordsetPtr lines;
        ASSERT_EQ(
            OpenRecordset(lines, run.ReportTemplateConnection, "SELECT * FROM [Lines] ORDER BY X1", true), 0);
        const RuleEnds major = TotalRuleEnds(lines, t, 16, 18, FirstLineEnd::AtMajor);
        const RuleEnds first = TotalRuleEnds(lines, t, 16, 18, FirstLineEnd::AtFirstLine);
        EXPECT_EQ(major.any, c.any);
        if (!c.any) continue;
        EXPECT_DOUBLE_EQ(major.left, c.atMajor);
        EXPECT_DOUBLE_EQ(first.left, c.atFirstLine);
        EXPECT_DOUBLE_EQ(major.right, c.right);
    }
}

// ---- Section ends ----

TEST_F(Collections, SectionEndsCollectTheirPagesAndStartTheNextSection) {
    Start();
    run.EditOptions().Dialog.SetState("chkCollSumm2", true);
    run.EditOptions().Dialog.SetState("chkPrintRef", true);
    ASSERT_EQ(run.Pages.size(), 1u);
    run.Totals.PageSum1 = itemamount::Money::FromAmount(100);
    run.Page.HeadingTexts[size_t(2 + PageEngine::kHeadingLevelOffset)] = "Walls";
    RowDone();

    AtRow(1); // the second level changes alone
    ASSERT_NE(run.CurrentSort2Section->CurrName(), run.CurrentSort2Section->PrevName());
    run.EndSort2Section();
    ASSERT_EQ(run.Sort2Sections.size(), 1u);
    EXPECT_EQ(run.Sort2Sections[0]->PrevName(), "Ground");
    EXPECT_EQ(run.Sort2Sections[0]->CollectionPage(), 2);
    EXPECT_DOUBLE_EQ(run.Sort2Sections[0]->Total().Amount(), 100);
    EXPECT_EQ(Listed(2),
              QStringList({"12 3 2 Collection From", "12 3.735 2 4/E1 /1", "16 3.735 2 100", "18 3.735 2 00",
                           "12 4.96 2 Ground Carried to Summary", "16 4.96 2 100", "18 4.96 2 00"}));
    EXPECT_EQ(run.CurrentSort2Section->CurrName(), "First");
    EXPECT_EQ(run.CurrentSort2Section->StartPage(), 3);
    EXPECT_EQ(run.CurrentPage->No(), 3); // a second-level end keeps the numbering
    EXPECT_EQ(run.Totals.PageSum1.Amount(), 0);
    EXPECT_TRUE(run.Page.HeadingTexts[size_t(2 + PageEngine::kHeadingLevelOffset)].isEmpty());
    RowDone();

    run.Totals.PageSum1 = itemamount::Money::FromAmount(250);
    AtRow(2); // both levels change
    run.EndSort2Section();
    run.EndSort1Section();
    ASSERT_EQ(run.Sort2Sections.size(), 2u);
    ASSERT_EQ(run.Sort1Sections.size(), 1u);
    const clsSection& walls = *run.Sort1Sections[0];
    EXPECT_EQ(walls.PrevName(), "Walls");
    EXPECT_EQ(walls.EndPage(), 2);
    EXPECT_EQ(walls.CollectionPage(), 5);
    EXPECT_DOUBLE_EQ(walls.Total().Amount(), 350);
    EXPECT_EQ(PageOps(5).filter(QRegularExpression("^1[26] ")),
              QStringList({"12 3 2 Collection From", "12 3.735 2 Ground", "16 3.735 2 100", "12 4.47 2 First",
                           "16 4.47 2 250", "12 5.695 2 Walls Carried to Summary", "16 5.695 2 350"}));
    EXPECT_FALSE(run.ListSubsections);
    EXPECT_EQ(PageCount(), 6);
    EXPECT_EQ(run.CurrentPage->No(), 1); // "Print reference": the next section's pages from 1
    EXPECT_EQ(run.CurrentSort1Section->CurrName(), "Roof");
    EXPECT_EQ(run.CurrentSort1Section->StartPage(), 3);
    EXPECT_EQ(run.CurrentSort2Section->StartPage(), 6);
}

TEST_F(Collections, SectionEndsDriveTheWorkbookAndStopWhenASheetIsNotMade) {
    Start();
    run.EditOptions().Dialog.SetState("chkCollSumm2", true);
    run.EditOptions().OutputOption = "Preview + Excel";
    QStringList log;
    int failAt = -1;
    reportfx::WorkbookStepsFake hooks;
    hooks.newSectionSheet = [&](ReportRunState& r, const QString& name) {
        log << "sheet " + name;
        r.NewSheetName = "S " + name;
        return int(log.size()) == failAt ? 1 : 0;
    };
    hooks.pageTotal = [&](ReportRunState&) { log << "total"; };
    hooks.pageBreak = [&](ReportRunState&) { log << "break"; };
    hooks.fillPage = [&](ReportRunState&) { log << "fill"; };
    hooks.collectionHeading = [&](ReportRunState&) { log << "heading"; };
    hooks.collectionLine = [&](ReportRunState&, const QString& text, int i) {
        log << QString("line %1 %2").arg(i).arg(text);
    };
    hooks.collectionClose = [&](ReportRunState&, clsSection& s, int i) {
        log << QString("close %1 %2").arg(i).arg(s.PrevName());
    };
    Service<BillWorkbookSteps>::Install(&hooks);
    RowDone();

    AtRow(1);
    run.EndSort2Section();
    EXPECT_EQ(log,
              QStringList({"total", "break", "heading", "line 1 4/1", "close 1 Ground", "sheet E1-First"}));
    EXPECT_EQ(run.CurrentSort2Section->xlSheetName(), "S E1-First");
    RowDone();

    log.clear();
    AtRow(2);
    run.EndSort2Section();
    run.EndSort1Section();
    EXPECT_EQ(log,
              QStringList({"total", "break", "heading", "line 3 4/3", "close 2 First", "sheet Walls",
                           "heading", "line 1 Ground", "line 2 First", "close 1 Walls", "sheet L3-Top"}));
    EXPECT_EQ(run.Sort1Sections[0]->xlSheetName(), "S Walls");
    EXPECT_EQ(run.CurrentSort2Section->xlSheetName(), "S L3-Top");

    // A sheet that is not made is said, and the section end stops before the headings are forgotten.
    Stop();
    Start();
    run.EditOptions().Dialog.SetState("chkCollSumm2", true);
    run.EditOptions().OutputOption = "Preview + Excel";
    Service<BillWorkbookSteps>::Install(&hooks);
    RowDone();
    log.clear();
    failAt = 6;
    AtRow(1);
    run.Page.HeadingTexts[0] = "kept";
    ui::ScriptedAnswers answers;
    answers.Expect("Error initialising Excel sheet First", ui::vbOK);
    run.EndSort2Section();
    ASSERT_EQ(answers.Log().size(), 1);
    EXPECT_EQ(answers.Log()[0].buttons, int(ui::vbCritical));
    EXPECT_EQ(run.Page.HeadingTexts[0], "kept");
    EXPECT_TRUE(run.CurrentSort2Section->xlSheetName().isEmpty());
}

// ---- The final summary ----

class Summary : public Collections {
protected:
    void StartSummary(const QStringList& changes = {}) {
        Start(changes);
        run.PrintingSummary = true;
        run.ClosingSection = true;
        run.Page.PageNo = 0;
        run.NewPage();
    }
};

TEST_F(Summary, TheSummaryListsTheSectionsAndTheirGrandTotal) {
    StartSummary();
    run.Sort1Sections = {Section("E1~Walls", 100), Section("C~Roof", 250.25)};
    run.Sort1Sections[0]->SetCollectionPage(3);
    run.Sort1Sections[1]->SetCollectionPage(5);
    EXPECT_TRUE(run.MainCollection());
    EXPECT_EQ(Listed(0), QStringList({"12 3 2 Summary", "12 3.49 2 Walls / 3", "16 3.49 2 100",
                                      "18 3.49 2 00", "12 3.98 2 Roof / 5", "16 3.98 2 250", "18 3.98 2 25",
                                      "12 5.45 2 To Final Summary", "16 5.45 2 350", "18 5.45 2 25"}));
    EXPECT_EQ(PageOps(0).filter(QRegularExpression(" Summary 1$")).size(), 1)
        << PageOps(0).join('\n').toStdString();
    EXPECT_EQ(PageOps(0, "line ").mid(2), QStringList({"14 6.05 19 6.05 1 1", "14 5.05 19 5.05 1 1"}));
}

TEST_F(Summary, ATemplateWithoutMoneyColumnsIsSaidAndDrawsNoSummary) {
    struct Case {
        QStringList changes;
        QString message;
    };
    const Case cases[] = {
        {{"DELETE FROM ColContents WHERE Name IN ('7', '8')"}, "ExtCostMajor"},
        {{"DELETE FROM ColContents WHERE Name = '8'"}, "ExtCostMinor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        StartSummary(c.changes);
        run.Sort1Sections = {Section("Walls", 100)};
        ui::ScriptedAnswers answers;
        answers.Expect("An error occured in collSummary. " + c.message +
                           " is not setup in the template. Aborting report",
                       ui::vbOK);
        EXPECT_FALSE(run.MainCollection());
        EXPECT_EQ(answers.Log().size(), 1);
        EXPECT_EQ(answers.Log()[0].buttons, int(ui::vbCritical + ui::vbOKCancel));
        EXPECT_TRUE(Listed(0).isEmpty());
        Stop();
    }
}

// The money texts of page n right-aligned at x (16 or 18) with the width each is set in, measured with the
// print engine's metrics of the font in force where it is written.
struct SetFigure {
    double x;
    QString text;
    double size, width;
};
QList<SetFigure> SetFigures(const QStringList& dump, int n) {
    QList<SetFigure> out;
    print::PrintFont font;
    int page = 0;
    for (const QString& op : dump) {
        const QStringList f = op.split(' ');
        if (f[0] == "page") ++page;
        if (f[0] == "font") font = {f.mid(4).join(' '), f[2].toDouble(), f[1].toInt(), f[3].toInt()};
        if (page != n || f[0] != "text" || f[3] != "2" || (f[1] != "16" && f[1] != "18")) continue;
        const QString text = f.mid(4).join(' ');
        out.push_back({f[1].toDouble(), text, font.size, print::TextWidthCm(text, font)});
    }
    return out;
}

// Amounts too wide for their column at the template's size are set smaller, each inside its column's rules
// (here 14 to 16 for the whole units, 16.1 to 18 for the hundredths or the one figure); a section without a
// name is listed by the bill's heading.
TEST_F(Summary, LargeAmountsStayInsideTheirColumnsAndAnUnnamedSectionTakesTheBillsName) {
    const QString rules = "INSERT INTO [Lines] (X1, Y1, X2, Y2, Size) VALUES (14, 2, 14, 27, 1), "
                          "(16.1, 2, 16.1, 27, 1)";
    const struct {
        QStringList changes;
        QString heading, unnamed;
    } cases[] = {{{rules}, "Main Works", "Main Works / 3"}, {{rules, kTotal1Columns}, "", "Bill / 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unnamed.toStdString());
        StartSummary(c.changes);
        run.EditOptions().Dialog.SetText("txtReportHeading", c.heading);
        run.Sort1Sections = {Section("", 2771955240.4), Section("E2~Roof", 12)};
        run.Sort1Sections[0]->SetCollectionPage(3);
        run.Sort1Sections[1]->SetCollectionPage(4);
        run.MainCollection();
        EXPECT_EQ(Listed(0).filter(QRegularExpression("^12 \\S+ 2 ")).mid(1, 2),
                  QStringList({"12 3.49 2 " + c.unnamed, "12 3.98 2 Roof / 4"}));

        const QList<SetFigure> figures =
            SetFigures(print::OpenDocument(run.Out.DocHandle)->Dump(), PageCount());
        ASSERT_EQ(figures.size(), c.changes.size() == 1 ? 6 : 3);
        int smaller = 0;
        for (const SetFigure& f : figures) {
            SCOPED_TRACE(f.text.toStdString());
            EXPECT_LE(f.width, f.x - (f.x == 16 ? 14 : 16.1));
            // Set smaller only where the template's size does not fit; never below a few points.
            const bool large = f.text.startsWith("2,771,955,2");
            EXPECT_EQ(f.size < 10, large);
            EXPECT_GE(f.size, 4);
            smaller += large;
        }
        EXPECT_EQ(smaller, 2); // the section's line and the grand total
        Stop();
    }
}

// On a bill page an item's amount and the page's total too wide for their column at the template's size are
// set smaller inside its rules (14 to 16, 16.1 to 18); an amount that fits keeps the template's size.
TEST_F(Collections, LargeItemAmountsAndPageTotalsStayInsideTheirColumnsOnTheBillPage) {
    Run({"UPDATE tblMainData SET Units = 'm2', Quantity = '1', [Actual Quantity] = '1', "
         "[Net Rate] = '277195525', NetRateVal = 277195525 WHERE [Primary Code] = '01'",
         "UPDATE tblMainData SET Units = 'm2', Quantity = '2.5', [Actual Quantity] = '2.5', "
         "[Net Rate] = '5', NetRateVal = 5 WHERE [Primary Code] = '02'"});
    const QString rules = "INSERT INTO [Lines] (X1, Y1, X2, Y2, Size) VALUES (14, 2, 14, 27, 1), "
                          "(16.1, 2, 16.1, 27, 1)";
    const struct {
        QStringList changes;
        QStringList texts;
    } cases[] = {
        {{rules}, {"277,195,525", "00", "12", "50", "277,195,537", "50"}},
        {{rules, kTotal1Columns}, {"277,195,525.00", "00", "12.50", "50", "277,195,537.50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.first().toStdString());
        Start(c.changes);
        for (int row = 0; row < 2; ++row) {
            AtRow(row);
            run.CurrentItem.SetProperties(ReportRecordset, run.TemplateLevels);
            for (run.TemplateColContents->MoveFirst(); !run.TemplateColContents->Eof();
                 run.TemplateColContents->MoveNext())
                run.PrintColMain();
            run.Page.y += 0.49;
        }
        run.PageTotal();

        const QList<SetFigure> figures = SetFigures(print::OpenDocument(run.Out.DocHandle)->Dump(), 1);
        QStringList texts;
        for (const SetFigure& f : figures) {
            SCOPED_TRACE(f.text.toStdString());
            texts << f.text;
            EXPECT_LE(f.width, f.x - (f.x == 16 ? 14 : 16.1));
            EXPECT_EQ(f.size < 10, f.text.startsWith("277,195,5"));
            EXPECT_GE(f.size, 4);
        }
        EXPECT_EQ(texts, c.texts);
        Stop();
    }
}

// A figure too wide for its room is set in the largest whole size below the font's at which it fits, down
// to 4 points and no further; a figure that fits, or a column without room, keeps the font's size.
TEST_F(Collections, AFigureIsSetInTheLargestWholeSizeThatFitsItsRoom) {
    Start();
    const QString figure = "1,234,567.89";
    const auto width = [&](double size) {
        return OutputSink::FigureWidthCm(figure, print::PrintFont{"Arial", size, 0, 0});
    };
    // A hair over the width (the room is worked out again from the column's edges).
    constexpr double kHair = 1e-9;
    const struct {
        double fontSize, room, size;
    } cases[] = {
        {10, width(10) + kHair, 10},
        {10, width(9) + kHair, 9},
        {10, width(7) + kHair, 7},
        {10, (width(7) + width(8)) / 2, 7},
        {10, width(8) - kHair, 7},
        {9.5, width(9) + kHair, 9},
        {10, width(5) + kHair, 5},
        {10, width(5) - kHair, 4},
        {10, width(4) + kHair, 4},
        {10, width(4) / 2, 4},
        {10, -1, 10},
    };
    constexpr double kGap = 0.1, kRight = 18;
    for (size_t i = 0; i < std::size(cases); ++i) {
        run.Out.SelectFont(run.Out.DocHandle, 0, cases[i].fontSize, 0, "Arial");
        run.Out.WriteFigure(run.Out.DocHandle, kRight, kRight - kGap - cases[i].room, 3 + double(i), figure);
    }
    const QList<SetFigure> figures = SetFigures(print::OpenDocument(run.Out.DocHandle)->Dump(), 1);
    ASSERT_EQ(figures.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(figures[qsizetype(i)].size, cases[i].size);
    }
    // The font is set back after a figure set smaller.
    EXPECT_EQ(run.Out.CurrentFont().size, 10);
}

// With the PDF writer's metrics in the data folder a figure is as wide as the wider of the print engine's
// measure and the writer's measure of the whole text.
TEST(FigureWidth, IsTheWiderOfTheEnginesAndThePdfWritersMeasure) {
    testsupport::TempDir dir;
    reportfx::CopyPdfMetrics(dir.path());
    const QString kept = DataFolder;
    DataFolder = dir.path() + "/";
    korPDF writer;
    writer.PDFLoadAfm(dir.path() + "/Fonts");
    ASSERT_FALSE(writer.FontNames().isEmpty());
    const QList<print::PrintFont> fonts = {
        {"Arial", 10, 0, 0}, {"Times New Roman", 9.5, print::kBold, 0}, {"Courier", 7, print::kItalic, 0}};
    for (const print::PrintFont& font : fonts)
        for (const QString figure : {"1,234,567.89", "-0.05", "(12 345,00)", "1'000", "", "9\u00a0999"}) {
            writer.PDFSetFont(font.name, 1000,
                              (font.style & print::kBold ? 2 : 0) + (font.style & print::kItalic ? 1 : 0));
            const double pdf =
                writer.PDFGetStringWidth(figure, QString(), 1000) * font.size / 1000 / 72 * 2.54;
            EXPECT_EQ(OutputSink::FigureWidthCm(figure, font),
                      std::max(print::TextWidthCm(figure, font), pdf))
                << figure.toStdString() << " in " << font.name.toStdString();
        }
    DataFolder = kept;
}

TEST_F(Summary, AListLongerThanThePageGoesOnAFurtherSummaryPage) {
    StartSummary();
    for (int i = 1; i <= 60; ++i)
        run.Sort1Sections.push_back(Section(QString("S%1").arg(i), 1));
    run.MainCollection();
    EXPECT_EQ(PageCount(), 3);
    // Lines from 3.49 in steps of 0.49: the 49th would start at 27.01, below the foot at 27.
    EXPECT_TRUE(PageOps(2).contains("12 26.52 2 S48 / 0"));
    const QStringList second = PageOps(0);
    EXPECT_EQ(second.filter(QRegularExpression(" Summary 2$")).size(), 1);
    EXPECT_EQ(Listed(0).mid(0, 2), QStringList({"12 3 2 Summary", "12 3.49 2 S49 / 0"}));
    EXPECT_EQ(Listed(0).mid(Listed(0).size() - 6),
              QStringList({"12 8.88 2 S60 / 0", "16 8.88 2 1", "18 8.88 2 00", "12 10.35 2 To Final Summary",
                           "16 10.35 2 60", "18 10.35 2 00"}));
}

TEST_F(Summary, TheSummarySheetLinksEverySectionsCollectionTotal) {
    StartSummary();
    run.EditOptions().OutputOption = "Preview + Excel";
    run.EditOptions().Dialog.SetState("chkRate2", true);
    run.XLTotalColumns = {0, 7, 8, 0, 0, 0, 0};
    ExcelApp = std::make_shared<excel::ExcelApp>();
    excel::Workbook* book = ExcelApp->AddWorkbook();
    reportfx::WorkbookStepsFake hooks;
    bool make = true;
    hooks.newSectionSheet = [&](ReportRunState& r, const QString& name) {
        if (!make) return 1;
        r.NewSheetName = name;
        book->AppendSheet(name);
        r.XLCurrentRow = 3;
        return 0;
    };
    hooks.fillPage = [](ReportRunState& r) { r.XLCurrentRow += 2; };
    Service<BillWorkbookSteps>::Install(&hooks);
    for (int i = 1; i <= 120; ++i) {
        run.Sort1Sections.push_back(Section(i == 2 ? "=1+1" : QString("E%1~S").arg(i), 1));
        run.Sort1Sections.back()->SetxlSheetName(QString("%1 O'Neill").arg(i));
        run.XLCollectionTotalRows[i] = 10 + i;
    }
    run.MainCollection();

    excel::Worksheet* sheet = book->Sheet(book->Count());
    ASSERT_EQ(sheet->Name(), "Summary");
    EXPECT_EQ(sheet->Text(4, 2), "Collection from:-");
    EXPECT_TRUE(sheet->Cells(4, 2).Format().bold);
    EXPECT_EQ(sheet->Cells(5, 2).Value().toString(), "E1~S");
    EXPECT_EQ(sheet->Cells(5, 7).Formula(), "='1 O''Neill'!G11");
    EXPECT_EQ(sheet->Cells(5, 8).Formula(), "='1 O''Neill'!H11");
    EXPECT_EQ(sheet->Cells(5, 7).Format().numberFormat, "#,##0.00");
    EXPECT_EQ(sheet->Cells(6, 2).Formula(), "=1+1"); // a name is text, never a formula
    EXPECT_EQ(sheet->Find(6, 2)->formula, "");
    EXPECT_EQ(sheet->Cells(124, 7).Formula(), "='120 O''Neill'!G130"); // past the hundredth section too
    // The total row two rows down (the page filled), its sums and its top rule.
    EXPECT_EQ(sheet->Text(127, 2), "To Final Summary");
    EXPECT_EQ(sheet->Cells(127, 7).Formula().toUpper(), "=SUM(G5:G126)");
    EXPECT_EQ(sheet->Cells(127, 8).Formula().toUpper(), "=SUM(H5:H126)");
    EXPECT_EQ(sheet->Cells(127, 1).Format().EdgeKind(excel::xlEdgeTop), excel::Line::Thin);
    EXPECT_EQ(sheet->Cells(127, 8).Format().EdgeKind(excel::xlEdgeTop), excel::Line::Thin);
    EXPECT_EQ(sheet->Cells(128, 1).Format().EdgeKind(excel::xlEdgeTop), excel::Line::None);
    EXPECT_EQ(run.XLCurrentRow, 128);

    // A summary sheet that is not made leaves the sheet before it alone.
    make = false;
    const int sheets = book->Count();
    const auto cellsBefore = sheet->CellMap().size();
    run.MainCollection();
    EXPECT_EQ(book->Count(), sheets);
    EXPECT_EQ(sheet->CellMap().size(), cellsBefore);
}

} // namespace
