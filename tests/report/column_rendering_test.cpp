// A template column rendered for the items of a run: item letters and numbers on the page, their references
// in the report work table, and the contents a column may not show.

#include "../bill/BillFixture.h"

#include "DiskFullVfs.h"
#include "ReportFixture.h"
#include "bill/BillOpen.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintEngine.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"

#include <sqlite3.h>

namespace {

class ColumnRendering : public billfx::BillTest {
protected:
    void TearDown() override {
        if (run.Out.DocHandle > 0) {
            print::SetEndDocHandler([](std::shared_ptr<print::PrintDocument>, int) {});
            dpEndDoc(run.Out.DocHandle, 0);
            print::SetEndDocHandler(nullptr);
        }
        run.CloseTemplate();
        ReportRecordset.reset();
        bill.Close();
        BillTest::TearDown();
    }

    // A run on a template whose one column, at x 1, shows `content`.
    void Start(const QString& content, const QString& startingPage = "1") {
        ASSERT_EQ(bill.Connect(path), 0);
        ASSERT_EQ(CreateDVPT(path), 0);
        {
            jet::ConnectionPtr t = reportfx::NewTemplate(tdir.file("t.dvt"), reportfx::DistinctLevels());
            testsupport::Exec(t, "INSERT INTO ColContents (Name, [Value]) VALUES ('1', ?)", {content});
            testsupport::Exec(t, "INSERT INTO Columns (Name, [Value]) VALUES ('1', '1')");
            t->Close();
        }
        run.Reset();
        run.EditOptions().Dialog.SetText("txtStartingPage", startingPage);
        run.EditOptions().Dialog.SetText("txtSectionText", "1");
        CurrentTemplatePath = tdir.file("t.dvt");
        run.Initialise(QString());
        run.Out.DocHandle = dpStartDoc(0, "t", QString(), 1, 9, 0, -1, 140);
        run.Page.FirstLetterCode = 'A';
        run.Page.ResetValues();
    }
    // Renders the column for every row; a new page (letters from A again) before the row at `newPageAt`.
    // The rows whose column asked the run to stop are counted in `stops`.
    int stops = 0;
    QStringList Render(int newPageAt = -1) {
        int row = 0;
        for (ReportRecordset->MoveFirst(); !ReportRecordset->Eof(); ReportRecordset->MoveNext(), ++row) {
            if (row == newPageAt) {
                ++run.Page.PageNo;
                run.Page.ResetValues();
            }
            run.CurrentItem.SetProperties(ReportRecordset, run.TemplateLevels);
            run.TemplateColContents->MoveFirst();
            if (!run.PrintColMain()) ++stops;
            run.Page.y += 0.49;
        }
        run.CommitReferences();
        QStringList texts;
        for (const QString& line : print::OpenDocument(run.Out.DocHandle)->Dump())
            if (line.startsWith("text ")) texts << line.section(' ', 4);
        return texts;
    }

    HeadlessBillOpen bill;
    testsupport::TempDir tdir;
    ReportRunState run;
};

TEST_F(ColumnRendering, LettersSkipIAndOAndRestartOnEachPage) {
    for (int i = 1; i <= 12; ++i)
        Item(QString("%1").arg(i, 2, 10, QChar('0')), 4, QString("Item %1").arg(i), "1",
             i == 3 ? "npu" : "m2");
    Start("Letters - Lower Case");
    EXPECT_EQ(Render(11), QStringList({"a", "b", "c", "d", "e", "f", "g", "h", "j", "k", "a"}));
    // The npu item has no letter and no reference.
    EXPECT_EQ(
        Rows("SELECT [Page] FROM DVPT WHERE [Primary Code] IN ('02', '03', '12') ORDER BY [Primary Code]",
             ConfigFolder + ConfigDbName),
        QStringList({"1/1/b", "<null>", "1/2/a"}));
}

TEST_F(ColumnRendering, ReferencesNameThePrintedPage) {
    Item("01", 4, "One", "1", "m2");
    Item("02", 4, "Two", "1", "npu");
    Item("03", 4, "Three", "1", "m2");
    Start("Letters - Upper Case", "3");
    EXPECT_EQ(Render(), QStringList({"A", "B"}));
    EXPECT_EQ(Rows("SELECT [Page] FROM DVPT WHERE [Primary Code] = '03'", ConfigFolder + ConfigDbName),
              QStringList({"1/3/B"}));
}

TEST_F(ColumnRendering, ItemNumbersCountNpuItemsToo) {
    Item("01", 4, "One", "1", "m2");
    Item("02", 4, "Two", "1", "npu");
    Item("03", 2, "Heading");
    Start("Ref.ItemNumber");
    run.SectionCode = "7";
    EXPECT_EQ(Render(), QStringList({"7.1", "7.2"}));
    EXPECT_EQ(Rows("SELECT [Page] FROM DVPT ORDER BY [Primary Code]", ConfigFolder + ConfigDbName),
              QStringList({"1/1/7.1", "1/1/7.2", "<null>"}));
}

TEST_F(ColumnRendering, NoneSaysNothingAndAnUnknownContentIsSaidOnce) {
    for (int i = 1; i <= 5; ++i)
        Item(QString::number(i), 4, QString("Item %1").arg(i), "1", "m2");
    Start("None");
    EXPECT_TRUE(Render().isEmpty());

    // The run only reads its template; opened here to write as well, its rows can be changed under the run.
    const jet::ConnectionPtr writable = testsupport::Open(CurrentTemplatePath);
    run.TemplateColContents->MoveFirst();
    run.TemplateColContents->SetValue("Value", "Quantity ");
    ASSERT_EQ(run.TemplateColContents->Update(), 0);
    ui::ScriptedAnswers answers;
    answers.Expect("Invalid value detected in ColContents Quantity ", ui::vbOK);
    EXPECT_TRUE(Render().isEmpty());
    EXPECT_EQ(answers.Log().size(), 1);
}

// References that a full disk refuses are said once, in words, however many items there are: no item is
// tried alone after the first refusal and nothing asks to quit.
TEST_F(ColumnRendering, ReferencesOnAFullDiskAreSaidOnce) {
    for (int i = 1; i <= 30; ++i)
        Item(QString("%1").arg(i, 2, 10, QChar('0')), 4, QString("Item %1").arg(i), "1", "m2");
    Start("Ref.ItemNumber");
    for (ReportRecordset->MoveFirst(); !ReportRecordset->Eof(); ReportRecordset->MoveNext()) {
        run.CurrentItem.SetProperties(ReportRecordset, run.TemplateLevels);
        run.TemplateColContents->MoveFirst();
        run.PrintColMain();
    }
    ui::ScriptedAnswers answers;
    const QString said = "The page references of the report were not kept: its work table in the "
                         "configuration database " +
                         ConfigFolder + ConfigDbName +
                         " cannot be written: there is not enough space on the disk. Free some space and try "
                         "again.";
    answers.Expect(said, ui::vbOK);
    {
        ReportRecordset.reset();
        UnitsRecordset.reset();
        ConfigConnection.reset();
        testsupport::DiskFull full(QFile::encodeName(ConfigDbName), 0);
        ASSERT_EQ(OpenConnection(ConfigConnection, ConfigFolder + ConfigDbName, QString()), 0);
        run.CommitReferences();
        ConfigConnection.reset();
    }
    EXPECT_EQ(answers.Prompts(), QStringList({said}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DVPT WHERE [Page] IS NOT NULL", ConfigFolder + ConfigDbName),
              QStringList({"0"}));
}

TEST_F(ColumnRendering, ARefusedWorkbookWriteEndsTheColumnAndAsksTheRunToStop) {
    Item("01", 4, "One", "1", "m2");
    Start("Letters - Upper Case");
    run.EditOptions().OutputOption = "Preview + Excel";
    ExcelApp = std::make_shared<excel::ExcelApp>();
    ExcelApp->AddWorkbook();
    run.XLCurrentRow = 0; // no such row: the workbook refuses the write
    ui::ScriptedAnswers answers;
    answers.Expect("Unable to communicate with external application", ui::vbOK);
    EXPECT_EQ(Render(), QStringList({"A"})); // the page has its letter
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(answers.Remaining(), 0);
    // The column ended at the refused write: no reference for the item.
    EXPECT_EQ(Rows("SELECT [Page] FROM DVPT", ConfigFolder + ConfigDbName), QStringList({"<null>"}));
    ExcelApp.reset();
}

} // namespace

TEST_F(ColumnRendering, ReferencesThatCannotBeWrittenAreEachSaid) {
    Item("01", 4, "One", "1", "m2");
    Item("02", 4, "Two", "1", "m2");
    Start("Letters - Upper Case");
    ASSERT_EQ(ConfigConnection->Execute("ALTER TABLE DVPT DROP COLUMN [Page]"), 0);
    ui::ScriptedAnswers answers;
    answers.Expect("in procedure CreateBQ in module frmReportPrint", ui::vbNo);
    answers.Expect("in procedure CreateBQ in module frmReportPrint", ui::vbNo);
    EXPECT_EQ(Render(), QStringList({"A", "B"}));
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(ColumnRendering, ReferencesWhoseCommitFailsAreSaid) {
    Item("01", 4, "One", "1", "m2");
    Start("Letters - Upper Case");
    // Another reader of the file keeps the commit from taking it.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2((ConfigFolder + ConfigDbName).toUtf8().constData(), &reader,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM DVPT;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ui::ScriptedAnswers answers;
    answers.Expect("The page references of the report were not kept: its work table in the configuration "
                   "database " +
                       ConfigFolder + ConfigDbName +
                       " cannot be written: another program is using the file. Close it there and try again.",
                   ui::vbOK);
    EXPECT_EQ(Render(), QStringList({"A"}));
    EXPECT_EQ(answers.Remaining(), 0);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(Rows("SELECT [Page] FROM DVPT", ConfigFolder + ConfigDbName), QStringList({"<null>"}));
}
