// The dimension report on a bill made by the program: its drawn layout, page references, repeated headings,
// page breaks, the failures it reports, and the workbook it fills.

#include "../calc/check_fixture.h"
#include "DvtoolRunner.h"
#include "core/Service.h"
#include "excel/DimReport.h"
#include "platform/excel/ExcelApp.h"
#include "platform/excel/WorkbookReader.h"
#include "platform/print/PrintEngine.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/EnginePrinter.h"

#include <cmath>

namespace {

struct Drawn {
    QString kind; // "text", "wrap", "line"
    int page = 0;
    double x = 0, y = 0, x2 = 0;
    QString text;
};

class DimReportTest : public checkfx::BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        printerBefore_ = Service<ReportPrinter>::Install(&printer_);
        before_ = print::SetEndDocHandler([this](std::shared_ptr<print::PrintDocument> doc, int mode) {
            doc_ = std::move(doc);
            mode_ = mode;
        });
        excel::SetWorkbooksFolder(dir_.file("Workbooks"));
        openBefore_ = excel::SetOpenHandler([this](const QString& path) {
            shown_ << path;
            return true;
        });
    }
    void TearDown() override {
        print::SetEndDocHandler(before_);
        excel::SetOpenHandler(openBefore_);
        excel::SetWorkbooksFolder({});
        Service<ReportPrinter>::Install(printerBefore_);
        BillTest::TearDown();
    }

    // As the last bill report of this bill left it: the "kg" item with its reference, and a row of an item
    // deleted since with the same code.
    void MakeDvpt() {
        ASSERT_EQ(ConfigConnection->Execute("CREATE TABLE DVPT (ItemID LONG, [Primary Code] TEXT(50), "
                                            "Description TEXT(255), [Page] TEXT(50))"),
                  0);
        ASSERT_EQ(ConfigConnection->Execute("INSERT INTO DVPT VALUES (?, 'c1', 'Reinforcement', 'A/3/B'), "
                                            "(?, 'C1', 'Reinforcement', 'X/9/Z')",
                                            {kg_, kg_ + 1000}),
                  0);
    }

    // A heading, the same heading again, an "m3" item with one row (2 × 1.5 × 2 × 0.5) and a "kg" item with
    // rows of 2.5 and 0.75.
    void MakeItems() {
        Item("A0", "Substructure", QVariant());
        Item("A1", "Substructure", QString());
        const qint32 m3 = Item("B1", "Excavate", "m3", "3.00", "3.00", "10.00", 10.0);
        Dim(m3, "2", 2.0, 1.5, 2.0, 0.5);
        const qint32 kg = kg_ = Item("C1", "Reinforcement", "kg", "3.25", "3.25", "2.00", 2.0);
        Dim(kg, "1", 1.0, 2.5);
        Dim(kg, "1", 1.0, 0.75);
        bill_.ResortBill(0, 0);
    }

    void Run(const QString& output = "Dimension") {
        DimReport report(bill_, "Dimension report", "Job 7", output);
        report.CreateDimReport();
        ASSERT_TRUE(doc_);
        EXPECT_EQ(mode_, 4);
        drawn_.clear();
        for (int p = 0; p < doc_->PageCount(); ++p)
            for (const auto& op : doc_->Pages()[p].ops) {
                if (auto t = std::get_if<print::TextOp>(&op))
                    drawn_.push_back({"text", p + 1, t->x, t->y, 0, doc_->Text(*t)});
                else if (auto w = std::get_if<print::WrapTextRef>(&op))
                    drawn_.push_back({"wrap", p + 1, (*w)->x1, (*w)->y, (*w)->x2, (*w)->text});
                else if (auto l = std::get_if<print::LineRef>(&op))
                    drawn_.push_back({"line", p + 1, (*l)->x1, (*l)->y1, (*l)->x2, {}});
            }
    }

    // The first drawn thing of a kind with that text (any text for lines) at x, from index `from`.
    const Drawn* Find(const QString& kind, const QString& text, double x, double y = -1) const {
        for (const Drawn& d : drawn_)
            if (d.kind == kind && (kind == "line" || d.text == text) && std::abs(d.x - x) < 1e-6 &&
                (y < 0 || std::abs(d.y - y) < 1e-6))
                return &d;
        return nullptr;
    }
    int Count(const QString& text) const {
        return int(
            std::count_if(drawn_.begin(), drawn_.end(), [&](const Drawn& d) { return d.text == text; }));
    }

    std::shared_ptr<print::PrintDocument> doc_;
    int mode_ = 0;
    std::vector<Drawn> drawn_;
    QStringList shown_;
    qint32 kg_ = 0;
    print::EndDocHandler before_;
    excel::OpenHandler openBefore_;
    EnginePrinter printer_;
    ReportPrinter* printerBefore_ = nullptr;
};

TEST_F(DimReportTest, DrawsDimensionRowsTotalsAndReferences) {
    MakeItems();
    MakeDvpt();
    Run();
    EXPECT_EQ(doc_->Title(), "Dunvary - Dimension Report");
    EXPECT_EQ(doc_->PageCount(), 1);
    ASSERT_TRUE(Find("text", "Page  1", 10.16, 26.67));
    ASSERT_TRUE(Find("text", "Dimension report", 2.54, 1.27));

    // The "m3" item: the description, then quantity line, then A, B, C on three lines.
    const Drawn* a = Find("text", "1.50", 4.57);
    ASSERT_TRUE(a);
    const double y = a->y;
    EXPECT_TRUE(Find("wrap", "Excavate", 8.89, y - 0.49));
    EXPECT_TRUE(Find("text", "3.00", 16.0, y - 0.49));
    EXPECT_TRUE(Find("text", "10.00", 18.03, y - 0.49));
    EXPECT_TRUE(Find("text", "30.00", 19.3, y - 0.49));
    EXPECT_TRUE(Find("text", "2", 1.27, y));
    EXPECT_TRUE(Find("text", "/", 3.55, y));
    EXPECT_TRUE(Find("text", "2.00", 4.57, y + 0.49));
    EXPECT_TRUE(Find("text", ".50", 4.57, y + 0.98));
    EXPECT_TRUE(Find("text", "3.00", 6.35, y + 0.98));
    EXPECT_TRUE(Find("line", {}, 4.57, y + 0.98 + 0.35));
    EXPECT_TRUE(Find("text", "3.00", 6.35, y + 1.47));
    EXPECT_TRUE(Find("line", {}, 4.57, y + 1.47 + 0.35));
    EXPECT_TRUE(Find("line", {}, 4.57, y + 1.47 + 0.39));

    // The "kg" item: one line per row, the first DVPT row of its code (case ignored).
    const Drawn* first = Find("text", "2.50", 4.57);
    ASSERT_TRUE(first);
    EXPECT_TRUE(Find("text", "2.50", 6.35, first->y));
    EXPECT_TRUE(Find("text", ".75", 4.57, first->y + 0.49));
    EXPECT_TRUE(Find("text", "3.25", 6.35, first->y + 0.98));
    EXPECT_TRUE(Find("text", "A/3/B", 6.4, first->y - 0.49));
    EXPECT_EQ(Count("X/9/Z"), 0);
    // The item without a DVPT row shows no reference; the repeated heading prints once.
    EXPECT_FALSE(Find("text", "", 6.4, y - 0.49));
    EXPECT_EQ(Count("Substructure"), 1);
}

// A configuration that has printed no bill report has no references table: the report says nothing of it
// and prints no references. Nor does it print those of another bill's report.
TEST_F(DimReportTest, NoReferencesBeforeABillReportNorFromAnotherBill) {
    MakeItems();
    Run(); // any message would fail the test
    EXPECT_TRUE(Find("wrap", "Reinforcement", 8.89));
    EXPECT_EQ(Count("A/3/B"), 0);

    MakeDvpt();
    ASSERT_EQ(ConfigConnection->Execute("UPDATE DVPT SET Description = 'Formwork' WHERE ItemID = ?", {kg_}),
              0);
    Run();
    EXPECT_TRUE(Find("wrap", "Reinforcement", 8.89));
    EXPECT_EQ(Count("A/3/B"), 0);
    EXPECT_EQ(Count("X/9/Z"), 0);
}

TEST_F(DimReportTest, AnItemMetPastTheBreakLineOpensTheNextPage) {
    MakeDvpt();
    for (int i = 1; i <= 47; ++i)
        Item(QString("A%1").arg(i, 2, 10, QChar('0')), QString("Heading %1").arg(i), QVariant());
    const qint32 item = Item("B1", "Last item", "m", "1.00");
    Dim(item, "1", 1.0, 1.0);
    bill_.ResortBill(0, 0);
    Run();
    ASSERT_EQ(doc_->PageCount(), 2);
    const Drawn* last = Find("wrap", "Last item", 8.89);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->page, 2);
    EXPECT_DOUBLE_EQ(last->y, 2.4);
    EXPECT_TRUE(Find("text", "Page  2", 10.16, 26.67));
    EXPECT_EQ(Find("wrap", "Heading 47", 8.89)->page, 1);
}

TEST_F(DimReportTest, FailedQueriesAreReportedAndTheReportGoesOn) {
    MakeItems();
    MakeDvpt();
    ASSERT_EQ(ConfigConnection->Execute("ALTER TABLE DVPT DROP COLUMN [Page]"), 0);
    ASSERT_EQ(con()->Execute("DROP TABLE tblCalculations"), 0);
    ui::ScriptedAnswers answers;
    answers.Expect("Recordset failed SELECT ItemID,[Primary Code],Description,[Page]  FROM DVPT", ui::vbNo);
    answers.Expect("Recordset failed SELECT * from tblCalculations", ui::vbNo);
    Run();
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_TRUE(Find("wrap", "Excavate", 8.89));
    EXPECT_TRUE(Find("text", "3.00", 16.0));
    EXPECT_TRUE(Find("text", ".00", 6.35)); // a total without rows
}

// The report draws on the installed printer only: without one nothing starts, the failure is said, and the
// run stops before it opens a workbook.
TEST_F(DimReportTest, WithoutAPrinterNothingStarts) {
    MakeItems();
    MakeDvpt();
    Service<ReportPrinter>::Install(nullptr);
    ui::ScriptedAnswers answers;
    answers.Expect("Error initializing the document: 0", ui::vbOK);
    DimReport report(bill_, "Dimension report", "Job 7", "Dimension - Excel");
    report.CreateDimReport();
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_FALSE(doc_);
    EXPECT_FALSE(ExcelApp);
    EXPECT_TRUE(shown_.isEmpty());
}

TEST_F(DimReportTest, WorkbookHoldsTheSameContent) {
    MakeItems();
    MakeDvpt();
    Run("Dimension - Excel");
    EXPECT_FALSE(ExcelApp);
    ASSERT_EQ(shown_.size(), 1);
    EXPECT_TRUE(shown_[0].endsWith("/Workbooks/bill - Dimension.xlsx")) << shown_[0].toStdString();
    QString why;
    auto book = excel::OpenWorkbook(shown_[0], &why);
    ASSERT_TRUE(book) << why.toStdString();
    ASSERT_EQ(book->Count(), 1);
    const excel::Worksheet* s = book->Sheet(1);
    EXPECT_EQ(s->GetPageSetup().orientation, excel::xlLandscape);
    const double widths[] = {10, 10, 8, 20, 10, 32, 10, 5, 10, 10};
    for (int c = 1; c <= 10; ++c)
        EXPECT_NEAR(s->ColumnWidthAt(c), widths[c - 1], 0.1) << c;
    EXPECT_EQ(s->Text(1, 1), "Primary Code");
    EXPECT_EQ(s->Text(1, 8), "UoM");
    EXPECT_EQ(s->Text(2, 6), "Substructure"); // the heading: F only
    EXPECT_EQ(s->Text(2, 1), "");
    EXPECT_EQ(s->Text(3, 1), "B1"); // description row
    EXPECT_EQ(s->Text(3, 6), "Excavate");
    EXPECT_EQ(s->Text(4, 7), "3"); // quantity row
    EXPECT_EQ(s->Text(4, 8), "m3");
    EXPECT_EQ(s->Text(4, 10), "30");
    EXPECT_EQ(s->Text(5, 2), "2"); // three dimension rows
    EXPECT_EQ(s->Text(5, 3), "1.5");
    EXPECT_EQ(s->Text(6, 3), "2");
    EXPECT_EQ(s->Text(7, 3), "0.5");
    EXPECT_EQ(s->Text(7, 4), "3");
    EXPECT_EQ(s->Find(7, 4)->Format().EdgeKind(excel::xlEdgeBottom), excel::Line::Thin);
    EXPECT_EQ(s->Text(8, 4), "3"); // the total row
    EXPECT_EQ(s->Find(8, 4)->Format().EdgeKind(excel::xlEdgeBottom), excel::Line::Double);
    EXPECT_EQ(s->Find(8, 4)->Format().numberFormat, "0.000");
    EXPECT_TRUE(s->Find(3, 6)->Format().wrap);
    EXPECT_EQ(s->Find(3, 6)->Format().valign, excel::xlTop);
    EXPECT_EQ(s->Text(9, 6), "Reinforcement");
    // Running the report again never replaces the first workbook.
    Run("Dimension - Excel");
    ASSERT_EQ(shown_.size(), 2);
    EXPECT_TRUE(shown_[1].endsWith("bill - Dimension (2).xlsx"));
}

// Quantities the older spreadsheet import stored with a thousands comma go into the workbook as the bill
// reads them: "1,234" beside an Actual Quantity of 1234 is 1,234, a "%" item's "1,500" beside 15 is 1,500.
TEST_F(DimReportTest, WorkbookReadsGroupedQuantitiesAsTheBillDoes) {
    Item("A1", "Column", "m", "1,234", "1234", "7.00", 7.0);
    Item("A2", "Fees", "%", "1,500", "15", "200.00", 200.0);
    bill_.ResortBill(0, 0);
    Run("Dimension - Excel");
    ASSERT_EQ(shown_.size(), 1);
    QString why;
    auto book = excel::OpenWorkbook(shown_[0], &why);
    ASSERT_TRUE(book) << why.toStdString();
    const excel::Worksheet* s = book->Sheet(1);
    QStringList quantities, extensions;
    for (int r = 2; r <= 20; ++r) {
        if (!s->Text(r, 7).isEmpty()) quantities << s->Text(r, 7);
        if (!s->Text(r, 10).isEmpty()) extensions << s->Text(r, 10);
    }
    EXPECT_EQ(quantities, QStringList({"1234", "1500"}));
    EXPECT_EQ(extensions, QStringList({"8638", "3000"}));
}

TEST_F(DimReportTest, DriverPrintsTheDocumentAndWritesTheWorkbook) {
    MakeItems();
    MakeDvpt();
    bill_.Close();
    // The configuration database in use here is locked against a second program.
    ASSERT_TRUE(QFile::copy(ConfigFolder + ConfigDbName, dir_.file("driver.dvc")));
    const QString out = dir_.file("dim.xlsx");
    auto r = testsupport::RunDvtool({"dim-report", path_, "excel=" + out, "heading=Dims", "projref=Job 7",
                                     "config=" + dir_.file("driver.dvc")},
                                    dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("start 0|Dunvary - Dimension Report||1|9|0|-1|132\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith("end 4\n"));
    EXPECT_TRUE(r.out.contains("A/3/B"));
    QString why;
    auto book = excel::OpenWorkbook(out, &why);
    ASSERT_TRUE(book) << why.toStdString();
    EXPECT_EQ(book->Sheet(1)->Text(3, 6), "Excavate");
    EXPECT_TRUE(shown_.isEmpty()); // the driver opens no desktop program
}

} // namespace
