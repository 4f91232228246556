// A report run's start on a printer template (settings, dialog values, first page and item, resource
// categories) and the output sink to the print document, the PDF writer and the workbook.

#include "../bill/BillFixture.h"
#include "DbTestSupport.h"
#include "DiskFullVfs.h"
#include "DocumentSupport.h"

#include "bill/BillOpen.h"
#include "pdf/PdfShell.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintEngine.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/ReportRunState.h"
#include "resources/ResourceAnalysis.h"
#include "resources/ResourceTables.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <mutex>
#include <sqlite3.h>

namespace {

using testsupport::Exec;

// A printer template made by the program with one bold italic level 1, a plain level 4 indented 0.5, a
// Description column at 3.5 cm and the given settings (in tblGeneral, or in "General" too when given).
QString MakeTemplate(const QString& path, const QList<QPair<QString, QVariant>>& settings,
                     const QList<QPair<QString, QVariant>>& general = {}, bool descriptionColumn = true) {
    // EXPECT and not ASSERT, here and in Open's checks, because a fatal gtest assertion can stand
    // only in a function returning void, and this one returns the path.
    EXPECT_TRUE(testsupport::MadeEmptyTemplate(path));
    jet::ConnectionPtr con = testsupport::Open(path);
    // With only levels 1 and 4 in the table, a test can ask for a level that is missing, such as
    // 7, and see which row is taken instead. The 12.5 points also serve the rounding checks and
    // the broken CHECK rule.
    Exec(con, "INSERT INTO Levels (Level, FontName, FontSize, Indent, Bold, Italics, Underline) VALUES "
              "(1, 'Times New Roman', 12.5, 0, -1, -1, 0), (4, 'Arial', 10, 0.5, 0, 0, 0)");
    Exec(con, "INSERT INTO colcontents (Name, [Value]) VALUES ('col1', 'Quantity')");
    // A column is found in two steps: colcontents says which key holds 'Description' (col2), and
    // columns gives that key's position. Without this row nothing leads to col2, so the run's
    // DescriptionX stays 0 although columns still has 3.5 for it.
    if (descriptionColumn)
        Exec(con, "INSERT INTO colcontents (Name, [Value]) VALUES ('col2', 'Description')");
    Exec(con, "INSERT INTO columns (Name, [Value]) VALUES ('col1', '15'), ('col2', '3.5')");
    for (const auto& [key, value] : settings)
        Exec(con, "INSERT INTO tblGeneral (Name, [Value]) VALUES (?, ?)", {key, value});
    // The table is made only when there are rows for it, since a run that finds General takes its
    // settings from there and leaves tblGeneral unread.
    if (!general.isEmpty()) {
        Exec(con, "CREATE TABLE General (ItemID COUNTER PRIMARY KEY, Name TEXT(50), [Value] TEXT(50))");
        for (const auto& [key, value] : general)
            Exec(con, "INSERT INTO General (Name, [Value]) VALUES (?, ?)", {key, value});
    }
    // Closed before the path is handed out, so the run opens the file itself and tests may rewrite
    // its bytes.
    con->Close();
    return path;
}

// Gives each test a connected bill of three rows, the global ReportRecordset opened over them, and
// a run that is reset but not yet initialised. A test then makes a template, scripts the boxes it
// expects and calls Initialise.
class RunStateTest : public billfx::BillTest {
protected:
    // The rows are added before the bill is connected, and the recordset is opened on the bill's
    // own connection, so the order of the steps matters. Tests later refer to the second and third
    // rows as items 2 and 3.
    void SetUp() override {
        BillTest::SetUp();
        Item("1", 1, "Substructure");
        Item("1.1", 4, "Excavate", "10", "m3", "12.50");
        Item("1.2", 4, "Concrete", "4", "m3", "90");
        ASSERT_EQ(bill.Connect(path), 0);
        ASSERT_EQ(OpenRecordset(ReportRecordset, bill.conData(), "SELECT * FROM tblMainData ORDER BY ItemID",
                                false),
                  0);
        run.Reset();
        // A plain number, so that a test which is not about the starting page gets no message box
        // from it.
        run.EditOptions().Dialog.SetText("txtStartingPage", "1");
        Service<RateExplosion>::Install(&rates);
    }
    // Undoes SetUp before the members are destroyed. The service is uninstalled first because it
    // points at the member rates, and the recordset is released before the bill whose connection
    // it uses is closed.
    void TearDown() override {
        Service<RateExplosion>::Install(nullptr);
        run.CloseTemplate();
        ReportRecordset.reset();
        bill.Close();
        BillTest::TearDown();
    }

    // Initialise on the template with the scripted answers given.
    void Initialise(const QString& templ, ui::ScriptedAnswers& answers, const QString& mode = {}) {
        // The run takes the template's path from this global and not from an argument, so it has
        // to be set before the call.
        CurrentTemplatePath = templ;
        run.Initialise(mode);
        // Together the two counts mean that each scripted box was shown and no other one was. A
        // test that scripts nothing therefore also checks that the run says nothing.
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0);
    }

    HeadlessBillOpen bill;
    ReportRunState run;
    // Installed by address as the rate explosion service, so it must live until TearDown has
    // uninstalled it.
    ResourceRateExplosion rates;
};

TEST_F(RunStateTest, ReadsTheTemplateTheDialogAndTheFirstRow) {
    const QString templ = MakeTemplate(dir.file("t.dvt"), {{"topmargin", "2.5"},
                                                           {"bottommargin", "1"},
                                                           {"col2width", "9"},
                                                           {"landscape", "True"},
                                                           {"pagefontname", "Courier"},
                                                           {"pagebold", "True"},
                                                           {"picturename", "2024 logo.jpg"},
                                                           {"txtleft", "2"},
                                                           {"txtpageheight", "700.5"}});
    // A half goes to the even number, so 6.5 gives page 6.
    run.EditOptions().Dialog.SetText("txtStartingPage", "6.5");
    // The run makes the section code AB of this: the leading blanks are dropped and nothing from
    // the hyphen on is kept.
    run.EditOptions().Dialog.SetText("txtSectionText", "  AB-7");
    ui::ScriptedAnswers answers;
    Initialise(templ, answers);
    EXPECT_EQ(LastDbResult, 0);
    EXPECT_EQ(run.Page.StartingPage, 6);
    EXPECT_EQ(run.Page.PageNo, 6);
    EXPECT_EQ(run.SectionCode, "AB");
    EXPECT_EQ(run.Page.MarginTop.toDouble(), 2.5);
    EXPECT_EQ(run.Page.MarginBottom.toDouble(), 1.0);
    // Found through col2, the key whose content is Description, which stands at 3.5 cm.
    EXPECT_EQ(run.Page.DescriptionX, 3.5);
    // The left edge plus the col2width setting: 3.5 + 9 = 12.5.
    EXPECT_EQ(run.Page.DescriptionRight, 12.5);
    EXPECT_FALSE(run.Page.IsPortrait);
    EXPECT_EQ(run.PageStyle.FontName(), "Courier");
    // True is -1, as in Visual Basic and Jet; the italics setting is not in the template and reads
    // as 0.
    EXPECT_EQ(run.PageStyle.Bold(), -1);
    EXPECT_EQ(run.PageStyle.Italics(), 0);
    EXPECT_EQ(run.Page.PictureName, "2024 logo.jpg"); // as text: its leading number is not the name
    // Only txtleft was given, so the left margin is 2 and the right one keeps the default of 1.5.
    EXPECT_EQ(run.XLLeftMargin, 2.0);
    EXPECT_EQ(run.XLRightMargin, 1.5);
    EXPECT_EQ(run.XLPageHeight, 700); // a half goes to the even number
    EXPECT_EQ(run.ItemCount, 3);
    EXPECT_EQ(run.ItemNumber, 1);
    EXPECT_EQ(run.XLSheetNumber, 1);
    // 65 is the character code of the letter A.
    EXPECT_EQ(run.Page.FirstLetterCode, 65);
    // Positions count from 1, so the run has been left on the first row, the one CurrentItem was
    // read from.
    EXPECT_EQ(ReportRecordset->AbsolutePosition(), 1);
    EXPECT_EQ(run.CurrentItem.Description(), "Substructure");
    ASSERT_EQ(run.Pages.size(), 1u);
    // The same page object and not a copy: what is changed through CurrentPage is changed in the
    // list too.
    EXPECT_EQ(run.Pages[0], run.CurrentPage);
    EXPECT_EQ(run.CurrentPage->No(), 6);
    // These ten recordsets stay open after the start, until CloseTemplate.
    for (const jet::RecordsetPtr& rs :
         {run.TemplateLevels, run.TemplateLines, run.TemplateColumns, run.TemplateColContents,
          run.TemplateFixedText, run.TemplateGeneral, run.TemplateCollectionText, run.TemplateProjectText,
          run.TemplateSectionText, run.TemplateCollectionLines})
        EXPECT_TRUE(rs && rs->IsOpen());
}

// A bill on a full disk cannot take its rebuilt rates: said in words (what, where and why) with OK, and the
// run goes on with the rates as they stand.
TEST_F(RunStateTest, ARateRebuildOnAFullDiskIsSaidInWordsAndTheRunGoesOn) {
    const QString templ = MakeTemplate(dir.file("t.dvt"), {});
    // An SQLite connection keeps the file layer it was opened with. The one from SetUp must go, so
    // that the bill can be opened again under the full disk below.
    ReportRecordset.reset();
    bill.Close();
    ui::ScriptedAnswers answers;
    answers.Expect("The rates of the bill " + path +
                       " could not be worked out afresh for the report, because the bill cannot be written: "
                       "there is not enough space on the disk. Free some space and try again.",
                   ui::vbOK);
    {
        // The limit is the bill's size at this moment. Only the file's name is given, so the
        // template beside it is not affected.
        const testsupport::DiskFull full(QFile::encodeName(QFileInfo(path).fileName()),
                                         QFileInfo(path).size());
        ASSERT_EQ(bill.Connect(path), 0);
        ASSERT_EQ(OpenRecordset(ReportRecordset, bill.conData(), "SELECT * FROM tblMainData ORDER BY ItemID",
                                false),
                  0);
        Initialise(templ, answers);
        // Proves that writes really were refused; without this the test could pass on a run that
        // never tried to write.
        EXPECT_GT(full.refusedWrites(), 0);
        // Closed inside the block, so that no connection to the bill outlives the full disk it was
        // opened on.
        ReportRecordset.reset();
        bill.Close();
    }
    ASSERT_EQ(answers.Log().size(), 1);
    EXPECT_EQ(answers.Log()[0].buttons, ui::vbExclamation + ui::vbOKOnly);
    // The count is read in Initialise, so three items show that the start was carried through
    // after the box.
    EXPECT_EQ(run.ItemCount, 3);
}

// A composite built of a resource the bill's resources lack (a bill from before Upgrade Bill, or whose
// resources were cleared): the run says which composite lacks which resource and what it does with its cost,
// and prints with the rest of the composite's resources.
TEST_F(RunStateTest, ACompositeWhoseResourceTheBillLacksIsSaidInWords) {
    const QString templ = MakeTemplate(dir.file("t.dvt"), {});
    const jet::ConnectionPtr& con = bill.conData();
    ASSERT_EQ(CreateResourceTables(con), 0);
    // Resource 5 is the only one the bill holds, while the composite below is built of 5 and 7.
    Exec(con, "INSERT INTO tblResources (ResID, Cat1, Description, SupplyCost, SupplyQuant, Waste, Adjust, "
              "Discount, Profits) VALUES (5, 'Materials', 'Cement', 10, 1, 0, 0, 0, 0)");
    Exec(con, "INSERT INTO tblComposites (ResID, Description) VALUES (2, 'Fence')");
    // DID is the composite and SID a resource it is built of, with Squant as the quantity:
    // composite 2 takes 1 of resource 5 and 0.5 of resource 7.
    Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (2, 5, 1, False), "
              "(2, 7, 0.5, False)");
    // Resource 7 is named by a resource line of its own.
    Exec(con, "INSERT INTO tblRates (BillID, ResID, Cat1, Description, ReqQuantity, SupplyQuant, BuyRate, "
              "Composite) VALUES (2, 7, 'Labour', 'Labourer', 1, 1, 18.5, False), "
              "(3, 2, 'Materials', 'Fence', 2, 1, 0, True)");
    ui::ScriptedAnswers answers;
    answers.Expect(
        "Some composites of the bill are built of resources that the bill's resources do not hold "
        "(a bill from before Upgrade Bill, or whose resources were cleared):\ncomposite 2 \"Fence\" "
        "lacks resource 7 \"Labourer\"\nThe report leaves the cost of those resources out of its "
        "resource figures; the items' rates are shown as they are stored.",
        ui::vbOK);
    Initialise(templ, answers);
    ASSERT_EQ(answers.Log().size(), 1);
    EXPECT_EQ(answers.Log()[0].buttons, ui::vbExclamation + ui::vbOKOnly);
    // The work table holds the resource line and the composite's cement, without the missing labourer.
    EXPECT_EQ(testsupport::Rows(con, "SELECT BillID, ResID, ReqQuantity FROM tblRatesTemp ORDER BY BillID"),
              QStringList({"2|7|1", "3|5|2"}));
}

// A rate line whose waste is stored as no number: the run names it in words with OK (no question whether
// to quit) and goes on with the rates as they were last worked out.
TEST_F(RunStateTest, ARateLinePercentageThatIsNoNumberIsNamedAndTheRunGoesOn) {
    const QString templ = MakeTemplate(dir.file("t.dvt"), {});
    const jet::ConnectionPtr& con = bill.conData();
    ASSERT_EQ(CreateResourceTables(con), 0);
    // The waste 'x' can be stored because the column takes text, so it is noticed only when the
    // rates are worked out.
    Exec(con, "INSERT INTO tblRates (BillID, ResID, Cat1, Description, ReqQuantity, SupplyQuant, BuyRate, "
              "Waste, Composite) VALUES (2, 7, 'Labour', 'Labourer', 1, 1, 18.5, 'x', False)");
    // Read back from the bill, so that the expected message quotes the description exactly as
    // stored.
    const QString item =
        testsupport::Rows(con, "SELECT Description FROM tblMainData WHERE ItemID = 2").value(0);
    ui::ScriptedAnswers answers;
    answers.Expect(
        "The rates of the bill " + path +
            " could not be worked out afresh: The waste of the rate line \"Labourer\" of item 2 \"" + item +
            "\" is not a number: x. The report shows the rates as they were last worked out.",
        ui::vbOK);
    Initialise(templ, answers);
    ASSERT_EQ(answers.Log().size(), 1);
    EXPECT_EQ(answers.Log()[0].buttons, ui::vbExclamation + ui::vbOKOnly);
    // All three items are there: the faulty line stopped the working out of the rates but not the
    // run.
    EXPECT_EQ(run.ItemCount, 3);
}

// The template has no settings rows and no Description column, so each value checked here is what
// the run falls back on.
TEST_F(RunStateTest, AnUnsavedTemplateGetsTheRunsDefaults) {
    const QString templ = MakeTemplate(dir.file("t.dvt"), {}, {}, false);
    ui::ScriptedAnswers answers;
    Initialise(templ, answers);
    EXPECT_EQ(run.Page.DescriptionX, 0.0);
    EXPECT_TRUE(run.Page.IsPortrait);
    // A missing picture name reads as the text "0" and not as an empty one.
    EXPECT_EQ(run.Page.PictureName, "0");
    EXPECT_EQ(run.Page.MarginTop.toDouble(), 0.0);
    EXPECT_EQ(run.PageStyle.FontName(), "Arial");
    EXPECT_EQ(run.PageStyle.FontSize().toDouble(), 10.0);
    EXPECT_EQ(run.PageStyle.Bold(), 0);
    for (double m : {run.XLLeftMargin, run.XLRightMargin, run.XLTopMargin, run.XLBottomMargin})
        EXPECT_EQ(m, 1.5);
    EXPECT_EQ(run.XLHeaderMargin, 1.0);
    EXPECT_EQ(run.XLFooterMargin, 1.0);
    EXPECT_EQ(run.XLPageHeight, 760);
}

// The choice is made for the whole table and not key by key. General has only topmargin, so
// landscape falls back to its default even though tblGeneral holds a value for it.
TEST_F(RunStateTest, GeneralWinsOverTblGeneral) {
    const QString both =
        MakeTemplate(dir.file("both.dvt"), {{"topmargin", "1"}, {"landscape", "True"}}, {{"topmargin", "4"}});
    ui::ScriptedAnswers answers;
    Initialise(both, answers);
    EXPECT_EQ(run.Page.MarginTop.toDouble(), 4.0);
    EXPECT_TRUE(run.Page.IsPortrait); // tblGeneral's landscape is not read
}

TEST_F(RunStateTest, StartingPages) {
    // Halves go to the even page, 6.5 to 6 and 7.5 to 8. Text that is no number gets the message,
    // yet its leading digits still count: "2nd" gives 2 and "q" gives 0.
    struct Case {
        QString text;
        qint32 page;
        bool message;
    } cases[] = {{"3", 3, false}, {"6.5", 6, false}, {"7.5", 8, false}, {"q", 0, true}, {"2nd", 2, true}};
    const QString templ = MakeTemplate(dir.file("t.dvt"), {});
    for (const Case& c : cases) {
        run.EditOptions().Dialog.SetText("txtStartingPage", c.text);
        ui::ScriptedAnswers answers;
        // Scripted only for the bad entries; for the good ones Initialise fails the case if a box
        // appears.
        if (c.message) answers.Expect("Invalid value entered in starting page", ui::vbOK);
        Initialise(templ, answers);
        EXPECT_EQ(run.Page.StartingPage, c.page) << c.text.toStdString();
        EXPECT_EQ(run.Page.PageNo, c.page) << c.text.toStdString();
        // The same run is started again for the next case, so its template is closed first. Page 0
        // for "q" after page 8 also shows that an earlier page number is not kept.
        run.CloseTemplate();
    }
}

TEST_F(RunStateTest, ExcelColumnsFollowTheHighestTickedRate) {
    using Columns = std::array<qint32, 7>;
    // Index n of each array stands for rate n, index 0 is unused and 0 means no column. With h the
    // highest ticked rate, or 1 if none is, rate n stands in column 4 + n and total n in 4 + h +
    // n. Rates from 3 up to h get a column even when unticked, rate 2 only when ticked. For
    // chkRate2 and chkRate4, h is 4: rates in 5 to 8, totals in 9 to 12.
    struct Case {
        QStringList ticked;
        Columns rates, totals;
    } cases[] = {
        {{}, {0, 5, 0, 0, 0, 0, 0}, {0, 6, 0, 0, 0, 0, 0}},
        {{"chkRate3"}, {0, 5, 0, 7, 0, 0, 0}, {0, 8, 9, 10, 0, 0, 0}},
        {{"chkRate2", "chkRate3"}, {0, 5, 6, 7, 0, 0, 0}, {0, 8, 9, 10, 0, 0, 0}},
        {{"chkRate2", "chkRate4"}, {0, 5, 6, 7, 8, 0, 0}, {0, 9, 10, 11, 12, 0, 0}},
        {{"chkRate6"}, {0, 5, 0, 7, 8, 9, 10}, {0, 11, 12, 13, 14, 15, 16}},
    };
    const QString templ = MakeTemplate(dir.file("t.dvt"), {});
    for (const Case& c : cases) {
        // A new run for each case, so that the boxes ticked for one do not carry over to the next.
        ReportRunState fresh;
        fresh.Reset();
        fresh.EditOptions().Dialog.SetText("txtStartingPage", "1");
        for (const QString& box : c.ticked) // as stored options may leave them, without the click rules
            fresh.EditOptions().Dialog.SetState(box, true);
        CurrentTemplatePath = templ;
        fresh.Initialise(QString());
        EXPECT_EQ(fresh.XLRateColumns, c.rates) << c.ticked.join(",").toStdString();
        EXPECT_EQ(fresh.XLTotalColumns, c.totals) << c.ticked.join(",").toStdString();
        fresh.CloseTemplate();
    }
}

TEST_F(RunStateTest, ATemplateThatDoesNotOpenStopsTheRun) {
    ui::ScriptedAnswers answers;
    answers.Expect(
        "The printer template \"" + dir.file("missing.dvt") +
            "\" could not be opened: there is no such file. Please ensure that a valid template has "
            "been selected",
        ui::vbOK);
    run.EditOptions().Dialog.SetText("txtStartingPage", "q"); // not read: no second message
    Initialise(dir.file("missing.dvt"), answers);
    // The start returns no value here; a caller learns of the failure from LastDbResult and from
    // the page and recordsets being unset.
    EXPECT_NE(LastDbResult, 0);
    EXPECT_FALSE(run.CurrentPage);
    EXPECT_FALSE(run.TemplateLevels);
}

// Print refuses every file the template editor refuses, in words and before anything is read from it: the
// file byte for byte, one box, no question whether to quit, and the run stopped.
TEST_F(RunStateTest, ATemplateThatIsNoSoundTemplateIsRefusedInWordsAndLeftAsItWas) {
    const QString templ = dir.file("t.dvt");
    // Two settings, so that an index over their names has a first and a last entry to swap.
    MakeTemplate(templ, {{"topmargin", "2"}, {"leftmargin", "1"}});
    {
        jet::ConnectionPtr con = testsupport::Open(templ);
        // A third level at 10 points. It is the row that loses its Bold value in the NOT NULL
        // case.
        Exec(con, "INSERT INTO Levels (Level, FontName, FontSize) VALUES (2, 'Arial', 10)");
        Exec(con, "CREATE INDEX ixName ON tblGeneral (Name)"); // NOCASE: text columns are
        con->Close();
    }
    QFile file(templ);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The sound file is kept in memory, and each case starts from these bytes.
    const QByteArray sound = file.readAll();
    file.close();
    // Puts a CHECK in front of the definition's last bracket. Level 1 is already stored at 12.5
    // points and so breaks FontSize < 11 without any row being changed.
    const auto rule = [](const QString& sql) {
        return sql.left(sql.lastIndexOf(')')) + ", CHECK (FontSize < 11))";
    };
    // A row without a value where the rule wants one, written while the rule was left out.
    const auto noBold = [&] {
        QString whole;
        const QString bold = "\"Bold\" YESNO";
        // Keeps the full definition in whole, then cuts the Bold column's rule from NOT NULL up to
        // the next comma, so that SQLite accepts a NULL there.
        testsupport::RewriteDefinition(templ, "Levels", [&](const QString& sql) {
            whole = sql;
            return QString(sql).replace(QRegularExpression(bold + " NOT NULL[^,]*"), bold);
        });
        // Written through SQLite directly and closed before the definition is rewritten, so that
        // the next connection reads the schema afresh.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(templ).constData(), &db), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(db, "UPDATE Levels SET Bold = NULL WHERE Level = 2", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        // With the old definition back, the table claims a rule that its level 2 row breaks.
        testsupport::RewriteDefinition(templ, "Levels", [&](const QString&) { return whole; });
    };
    // Each case names the damage, does it to the file, and gives the part of the message that
    // follows the template's path.
    struct Case {
        const char* what;
        std::function<void()> change;
        QString said;
    };
    // The changes hold templ, sound and file by reference and run only in the loop below, after
    // the sound bytes have been put back.
    const Case cases[] = {
        {"empty", [&] { ASSERT_TRUE(QFile::resize(templ, 0)); }, " is empty: it holds 0 of"},
        {"cut short", [&] { ASSERT_TRUE(QFile::resize(templ, sound.size() / 2)); },
         " is damaged: it has been cut short: it holds " + QString::number(sound.size() / 2) + " of its " +
             QString::number(sound.size()) + " bytes"},
        {"not a database",
         [&] {
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(4096, 'x'));
             file.close();
         },
         " is damaged: it is not a file Dunvary can read"},
        {"a description library",
         [&] {
             // The template is removed first, so a whole and valid file of another kind takes its
             // place under the same name.
             ASSERT_TRUE(QFile::remove(templ));
             ASSERT_EQ(clsDBManagement().CreateDescLibrary(templ, clsDBManagement::Existing::Replace), 0);
         },
         " is a description library, not a printer template."},
        {"a damaged page", [&] { testsupport::DamagePage(templ, "Levels"); },
         " is damaged: some of its pages are damaged"},
        {"swapped table cells", [&] { testsupport::SwapFirstAndLastEntries(templ, "Levels"); },
         " is damaged: some of its pages are damaged"},
        {"a swapped NOCASE index", [&] { testsupport::SwapFirstAndLastEntries(templ, "ixName"); },
         " is damaged: its index ixName does not match the rows of its table"},
        {"a broken CHECK rule", [&] { testsupport::RewriteDefinition(templ, "Levels", rule); },
         " is damaged: a row of its table Levels breaks a rule of that table"},
        {"a broken NOT NULL rule", noBold, " is damaged: a row of its table Levels has no value in Bold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Truncating matters: the case before may have left a longer file, whose tail would
        // otherwise stay behind the restored bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(sound), sound.size());
        file.close();
        // A failed ASSERT in a lambda leaves only that lambda. This wrapper ends the test as well,
        // so no case goes on with a file that was not damaged as meant.
        ASSERT_NO_FATAL_FAILURE(c.change());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Taken after the damage and before the run, to be compared with the file afterwards.
        const QByteArray damaged = file.readAll();
        file.close();

        ui::ScriptedAnswers answers;
        answers.Expect(templ + c.said, ui::vbOK);
        Initialise(templ, answers);
        EXPECT_EQ(answers.Log().size(), 1);
        // The checks below read the first box, which does not exist if none was shown. The failure
        // is already recorded, so the other cases can still run.
        if (answers.Log().isEmpty()) continue;
        const ui::AskedQuestion& said = answers.Log()[0];
        // OK only is 0 among the button values, so the critical icon alone means a box with
        // nothing but OK.
        EXPECT_EQ(said.buttons, ui::vbCritical);
        // Words of the database engine and of the general error box, neither of which may reach
        // the user here.
        for (const char* notSaid : {"Quit", "Error", "malformed", "Unrecognized", "SQLite", "CHECK"})
            EXPECT_FALSE(said.prompt.contains(notSaid)) << said.prompt.toStdString();
        EXPECT_NE(LastDbResult, 0);
        EXPECT_FALSE(run.TemplateLevels);
        EXPECT_FALSE(run.CurrentPage);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Byte for byte the damaged file: the refusal neither repaired nor touched it.
        EXPECT_EQ(file.readAll(), damaged);
        file.close();
    }
}

TEST_F(RunStateTest, ABadSettingIsReportedAndTheNextStepsRun) {
    const QString templ = MakeTemplate(
        dir.file("t.dvt"), {{"col2width", "wide"}, {"txtpageheight", "500"}, {"landscape", "maybe"}});
    // Set to something other than 0, so that the 0 found afterwards shows the failed setting did
    // not leave an old width standing.
    run.Page.DescriptionWidth = 7;
    ui::ScriptedAnswers answers;
    // Two boxes for one error: the error itself, then the question whether to quit. Answering No
    // goes on with the next step, which is why the page height and the item count are still read.
    answers.Expect("sub initialise. Error in line 17-Type mismatch", ui::vbOK)
        .Expect("Do you want to Quit?", ui::vbNo);
    Initialise(templ, answers);
    // "maybe" raises no error, and the run counts it as landscape; only "wide" gave a box.
    EXPECT_FALSE(run.Page.IsPortrait);
    EXPECT_EQ(run.XLPageHeight, 500);
    EXPECT_EQ(run.ItemCount, 3);
    // A centimetre setting that is no number is refused by the check before the run, by its name.
    EXPECT_EQ(run.Page.DescriptionWidth, 0.0);
    // This script is made after the first and answers the boxes from here on, so the refusal is
    // counted apart from the two above.
    ui::ScriptedAnswers refusal;
    refusal.Expect("its description width \"wide\" is not a number of centimetres", ui::vbOK);
    EXPECT_FALSE(run.TemplateLeavesRoom());
    EXPECT_EQ(refusal.Remaining(), 0);
}

TEST_F(RunStateTest, PreviewOpensOnlyTheTemplate) {
    const QString templ = MakeTemplate(dir.file("t.dvt"), {{"topmargin", "2"}});
    // This would bring up the starting page message if a preview read the dialog, and the
    // recordset released below would be missed if it read the bill. No box is scripted for either.
    run.EditOptions().Dialog.SetText("txtStartingPage", "q");
    ReportRecordset.reset();
    // Set beforehand, so that the check below shows a preview clears it.
    run.ListSubsections = true;
    ui::ScriptedAnswers answers;
    Initialise(templ, answers, "preview");
    EXPECT_EQ(LastDbResult, 0);
    EXPECT_TRUE(run.TemplateLevels && run.TemplateLevels->IsOpen());
    EXPECT_FALSE(run.ListSubsections);
    // An invalid QVariant means the margin was never read, although the template does hold a
    // topmargin.
    EXPECT_FALSE(run.Page.MarginTop.isValid());
    EXPECT_FALSE(run.CurrentPage);
    EXPECT_FALSE(run.PageStyle.FontName().isValid());
}

TEST_F(RunStateTest, ResourceCategoriesAreTheBillsFirstFiveInAlphabeticalOrder) {
    // Each name once whatever its case, its first spelling kept; blank ones left out; at most five.
    for (const QVariant& cat :
         {QVariant("Plant"), QVariant("labour"), QVariant("labour"), QVariant("Labour"), QVariant(),
          QVariant("  "), QVariant("\u00c4pfel"), QVariant("\u00e4pfel"), QVariant("Materials"),
          QVariant("plant"), QVariant("Sub"), QVariant("Zed"), QVariant("Extra")})
        Exec(
            bill.conData(),
            "INSERT INTO tblRates (BillID, ResID, Cat1, ReqQuantity, BuyRate, SupplyQuant, Composite) VALUES "
            "(2, 1, ?, 1, 10, 1, 0)",
            {cat});
    const QString templ = MakeTemplate(dir.file("t.dvt"), {});
    ui::ScriptedAnswers answers;
    Initialise(templ, answers);
    EXPECT_EQ(LastDbResult, 0);
    const QStringList names(run.ResourceNames.begin(), run.ResourceNames.end());
    // Seven names remain once case and blanks are set aside. Sorting comes before the cut to five:
    // Extra is stored last and still leads, while Zed and the name with the umlaut, which sorts
    // after Z, fall out. Names start at index 1, and the empty sixth one gives the closing bar.
    EXPECT_EQ(names.mid(1, 6).join("|"), "Extra|labour|Materials|Plant|Sub|");
}

// ---- The output sink ----

class BridgeTest : public RunStateTest {
protected:
    // Tests the output sink without Initialise: the fixture opens the template and its Levels
    // itself and starts a print document for the sink to write on.
    void SetUp() override {
        RunStateTest::SetUp();
        // The PDF writer's metrics, from the program's own Fonts folder.
        QDir(DataFolder).mkpath("Fonts");
        const QDir fonts(QFileInfo(testsupport::SeedConfig()).dir().filePath("Fonts"));
        for (const QString& f : fonts.entryList({"*.afm"}))
            QFile::copy(fonts.filePath(f), DataFolder + "Fonts/" + f);
        CurrentBillPath = path;
        templ = testsupport::Open(MakeTemplate(dir.file("t.dvt"), {}));
        ASSERT_EQ(OpenRecordset(levels, templ, "Select * from [Levels]", false), 0);
        // Stands in for opening a folder on the desktop and reports success; the former opener is
        // kept for TearDown.
        previousOpener = pdf::SetFolderOpener([](const QString&) { return true; });
        // Takes the ended document in place of the program's own handler. It captures this, so it
        // must not stay installed after the test.
        previousEnd =
            print::SetEndDocHandler([this](std::shared_ptr<print::PrintDocument> d, int) { ended = d; });
        doc = dpStartDoc(0, "t", "", 1, print::kPaperA4, 0, -1, 140);
        ASSERT_GT(doc, 0);
    }
    // The document is ended while the test's handler is still installed, and only then are the
    // former handlers put back. The Levels recordset goes before the connection it was opened on.
    void TearDown() override {
        dpEndDoc(doc, print::kEndDocPreview);
        print::SetEndDocHandler(previousEnd);
        pdf::SetFolderOpener(previousOpener);
        ExcelApp.reset();
        levels.reset();
        templ->Close();
        RunStateTest::TearDown();
    }
    // Picks the text lines out of the page's dump. Each reads x, y, alignment and the text, as in
    // "text 2.5 8 0 one".
    QStringList Texts() const {
        QStringList texts;
        for (const QString& line : print::OpenDocument(doc)->Dump())
            if (line.startsWith("text ")) texts << line;
        return texts;
    }
    // A file named as a JPEG picture that is none, which the PDF writer refuses.
    QString NotAPicture() {
        QFile file(dir.file("logo.jpg"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        return file.fileName();
    }
    // The PDF written so far, ended.
    QByteArray EndPdf() {
        // The file is complete only after this call, so it is read afterwards.
        run.Out.Pdf()->PDFEndDoc();
        QFile f(dir.file("job.pdf"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    jet::ConnectionPtr templ;
    jet::RecordsetPtr levels;
    int doc = 0;
    std::shared_ptr<print::PrintDocument> ended;
    print::EndDocHandler previousEnd;
    pdf::FolderOpener previousOpener;
};

TEST_F(BridgeTest, LevelFontsOnThePageAndInThePdf) {
    // The option decides whether what is written to the page reaches the PDF as well.
    run.EditOptions().OutputOption = "Preview + PDF File";
    run.Out.StartPDF(true);
    run.Out.Pdf()->PDFBeginDoc();
    run.Out.SetFont(levels, doc, 1);
    EXPECT_EQ(print::OpenDocument(doc)->CurrentFont(), (print::PrintFont{"Times New Roman", 12.5, 3, 0}));
    EXPECT_EQ(run.Out.Pdf()->CurrentFontName(), "Times-BoldItalic"); // italic 1 + bold 2
    // The PDF takes whole points and drops the fraction: 12.5 becomes 12 and, further down, 9.5
    // becomes 9. The page keeps the exact size.
    EXPECT_EQ(run.Out.Pdf()->CurrentFontPoints(), 12);
    run.Out.SetFont(levels, doc, 7); // missing: the table's last row
    EXPECT_EQ(print::OpenDocument(doc)->CurrentFont().name, "Arial");
    // SetFont moves the recordset, and after a level that is not found it stays on the last row.
    EXPECT_EQ(levels->Value("Level").toInt(), 4);
    run.Out.SelectFont(doc, print::kBold | print::kItalic, 9.5, 0, "Arial");
    EXPECT_EQ(print::OpenDocument(doc)->CurrentFont().style, 3);
    EXPECT_EQ(run.Out.Pdf()->CurrentFontName(), "Helvetica-BoldOblique");
    EXPECT_EQ(run.Out.Pdf()->CurrentFontPoints(), 9);
    // A level's font is read once, and again when its row was written.
    levels->MoveFirst();
    ASSERT_TRUE(levels->FindValue("Level", 1));
    EXPECT_EQ(LevelFont(levels).name, "Times New Roman");
    ASSERT_EQ(levels->SetValue("FontName", "Courier New"), 0);
    // Update is what makes the stored font out of date; the next LevelFont reads the row again.
    ASSERT_EQ(levels->Update(), 0);
    EXPECT_EQ(LevelFont(levels).name, "Courier New");
    run.Out.SetFont(levels, doc, 1);
    EXPECT_EQ(print::OpenDocument(doc)->CurrentFont().name, "Courier New");
}

TEST_F(BridgeTest, OnlyThePdfOptionWritesThePdf) {
    // The PDF option comes last, so while the other two are checked no earlier round can have left
    // this text in the file.
    for (const QString option : {"Preview", "Preview + Excel", "Preview + PDF File"}) {
        run.EditOptions().OutputOption = option;
        run.Out.StartPDF(true);
        run.Out.Pdf()->PDFBeginDoc();
        run.Out.SelectFont(doc, 0, 10, 0, "Arial");
        run.Out.WriteText(doc, 2, 3, 0, "Hello");
        run.Out.Drawline(doc, 1, 5, 19, 5, 0);
        const QByteArray pdf = EndPdf();
        const bool on = option == "Preview + PDF File";
        // Tj is the PDF operator that shows a text, so this looks for the text as drawn on the
        // page.
        EXPECT_EQ(pdf.contains("(Hello) Tj"), on) << option.toStdString();
        EXPECT_EQ(pdf.contains("%DEBUT_LN/%"), on) << option.toStdString();
    }
    EXPECT_EQ(Texts().size(), 3); // the page has them every time
}

TEST_F(BridgeTest, ALandscapeTemplatesPdfPagesAreA4Landscape) {
    run.EditOptions().OutputOption = "Preview + PDF File";
    for (const bool portrait : {true, false}) {
        run.Out.StartPDF(portrait);
        run.Out.Pdf()->PDFBeginDoc();
        const QByteArray pdf = EndPdf();
        // A4 in points is 595 by 842; landscape swaps the two sides of the page box.
        EXPECT_TRUE(pdf.contains(portrait ? "/MediaBox [ 0 0 595 842]" : "/MediaBox [ 0 0 842 595]"))
            << portrait;
    }
}

TEST_F(BridgeTest, ACentredTextIsCentredInThePdfToo) {
    run.EditOptions().OutputOption = "Preview + PDF File";
    run.Out.StartPDF(true);
    run.Out.Pdf()->PDFBeginDoc();
    run.Out.SelectFont(doc, 0, 10, 0, "Arial");
    // The string's width divided by the scale factor is in the page's own unit, and half of it is
    // how far a centred text starts to the left of its x.
    const double half =
        run.Out.Pdf()->PDFGetStringWidth("Centre", "", 10) / run.Out.Pdf()->PDFScaleFactor() / 2;
    // With a width near 0 both texts would start at the same place whatever the alignment did, and
    // the test would prove nothing.
    ASSERT_GT(half, 0.3);
    run.Out.WriteText(doc, 10, 3, print::kAlignCentre, "Centre");
    // The same text set from the left at the point where the centred one should begin, so the two
    // x positions in the PDF must agree.
    run.Out.WriteText(doc, 10 - half, 4, print::kAlignLeft, "Centre");
    const QByteArray pdf = EndPdf();
    // Td moves to the place where the text begins; the first number captured is its x.
    const QRegularExpression td("([0-9.]+) [0-9.]+ Td\\s*\\(Centre\\)");
    QStringList xs;
    for (auto it = td.globalMatch(QString::fromLatin1(pdf)); it.hasNext();)
        xs << it.next().captured(1);
    ASSERT_EQ(xs.size(), 2);
    EXPECT_EQ(xs[0], xs[1]);
}

// Records each box and whether it was asked on the program's main thread.
class ThreadNotingPrompter : public ui::Prompter {
public:
    // Installs itself and keeps the prompter it replaces. The destructor puts that one back, so
    // prompters must be destroyed in the reverse order of their making.
    ThreadNotingPrompter() : previous_(ui::SetPrompter(this)) {}
    ~ThreadNotingPrompter() override { ui::SetPrompter(previous_); }
    int MsgBox(const QString& prompt, int, const QString&) override {
        // A box may be asked from the PDF writer's thread, so the notes are guarded.
        const std::lock_guard hold(mutex_);
        said << prompt;
        // Once a box has come from another thread this stays false, whatever comes later.
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        return ui::vbOK;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }
    QStringList said;
    bool onMainThread = true;

private:
    ui::Prompter* previous_;
    std::mutex mutex_;
};

// The writer sets the run's steps on a thread of its own: in the order given across many hand-overs, and
// what it says there is said on the run's thread, once however many pages repeat it (the template's picture
// is placed on every page).
TEST_F(BridgeTest, ThePdfIsWrittenBesideTheRunInTheRunsOrder) {
    run.EditOptions().OutputOption = "Preview + PDF File";
    const QString logo = NotAPicture();
    ThreadNotingPrompter prompter;
    run.Out.BeginPdf(true);
    // The refused picture is placed here and again on each of the 90 new pages, 91 times in all,
    // and only one box may come of it.
    run.Out.PdfImage(logo, 1, 1, 2, 2);
    constexpr int kTexts = 9000; // several hand-overs
    for (int i = 0; i < kTexts; ++i) {
        if (i % 100 == 0) {
            run.Out.NewPage(true);
            run.Out.PdfImage(logo, 1, 1, 2, 2);
        }
        // The font changes at every third text, so font changes and texts have to keep their order
        // relative to each other as well.
        if (i % 3 == 0) run.Out.SelectFont(doc, i % 2 ? print::kBold : 0, 10, 0, "Arial");
        // A line in Hebrew is shaped on the writer's thread while this one looks for its faces.
        const QString text =
            i % 50 == 0 ? QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD %1").arg(i) : QString("t%1").arg(i);
        run.Out.WriteText(doc, 2, 3 + (i % 100) * 0.2, i % 7 ? print::kAlignLeft : print::kAlignCentre, text);
    }
    // Ending the document waits for the writer, so the boxes and the bytes are complete when they
    // are checked.
    const QByteArray pdf = EndPdf();
    EXPECT_EQ(prompter.said.size(), 1);
    EXPECT_TRUE(prompter.said.value(0).contains("File Image is non JPEG"));
    EXPECT_TRUE(prompter.onMainThread);
    qsizetype at = 0;
    for (int i = 1; i < kTexts; ++i) {
        if (i % 50 == 0) continue;
        // Each search starts where the last text was found, so a text out of order gives -1 and
        // fails. The closing bracket keeps t1 from matching t10. Multiples of 50 are the Hebrew
        // lines, which are not in the file in this form.
        const qsizetype next = pdf.indexOf("(t" + QByteArray::number(i) + ") Tj", at);
        ASSERT_GT(next, at) << i;
        at = next;
    }
}

// A run that stops leaves no PDF; the writer, stopped with it, still has what it said said.
TEST_F(BridgeTest, ADroppedPdfSaysWhatItsWriterHeld) {
    run.EditOptions().OutputOption = "Preview + PDF File";
    const QString logo = NotAPicture();
    ui::ScriptedAnswers s;
    s.Expect("File Image is non JPEG", ui::vbOKOnly);
    run.Out.BeginPdf(true);
    run.Out.PdfImage(logo, 1, 1, 2, 2);
    run.Out.WriteText(doc, 2, 3, print::kAlignLeft, "t");
    // The refusal was noted on the writer's thread; by the time this returns it has been shown and
    // the writer is gone.
    run.Out.DropPdf();
    EXPECT_EQ(s.Log().size(), 1);
    EXPECT_FALSE(QFile::exists(dir.file("job.pdf")));
    EXPECT_EQ(run.Out.Pdf(), nullptr);
}

TEST_F(BridgeTest, TextBoxesWriteEveryLine) {
    // The left-aligned texts start at 2 plus level 4's indent of 0.5, those with alignment 2 at 2
    // itself. A line is 0.49 high. An empty line takes its height on the page but no workbook row:
    // in "one\n\nthree" the last text is at 8 + 2 x 0.49 = 8.98 and in row 4, just below "one".
    // Outer blanks are dropped, and y and row end on the last line written, not after it.
    struct Case {
        QString text;
        int align;
        QStringList texts;
        QStringList cells;
        double y;
        qint32 row;
    } cases[] = {
        {"one\ntwo", 0, {"text 2.5 8 0 one", "text 2.5 8.49 0 two"}, {"3 one", "4 two"}, 8.49, 4},
        {"one\ntwo", 2, {"text 2 8 2 one", "text 2 8.49 2 two"}, {"3 one", "4 two"}, 8.49, 4},
        {"\ntwo", 0, {"text 2.5 8.49 0 two"}, {"3 two"}, 8.49, 3},
        {"one\n\nthree", 0, {"text 2.5 8 0 one", "text 2.5 8.98 0 three"}, {"3 one", "4 three"}, 8.98, 4},
        {"  one  ", 0, {"text 2.5 8 0 one"}, {"3 one"}, 8, 3},
        {"", 0, {}, {}, 8, 3},
    };
    run.EditOptions().OutputOption = "Preview + Excel";
    run.EditOptions().ExcelMultiLine = true;
    for (const Case& c : cases) {
        // A new workbook for each case, so that the cells found below are this case's alone.
        ExcelApp = std::make_shared<excel::ExcelApp>();
        excel::Worksheet* sheet = ExcelApp->AddWorkbook()->Sheet(1);
        // The page is shared by all the cases, so only the texts added after this count are
        // compared.
        const int before = int(Texts().size());
        ReportTextBox box;
        box.Text = c.text;
        // Wide enough that none of the texts wraps; the line breaks come from the text itself.
        box.SetWidth(10 * ReportTextBox::kTwipsPerCm);
        // y and row go in as the place of the first line and are changed by the call.
        double y = 8;
        qint32 row = 3;
        levels->MoveFirst();
        levels->FindValue("Level", 4);
        run.Out.WriteTextBox(doc, box, 2, y, c.align, levels, 4, row);
        EXPECT_EQ(Texts().mid(before), c.texts) << c.text.toStdString();
        QStringList cells;
        for (const auto& [at, cell] : sheet->CellMap())
            cells << QString::number(at.first) + " " + sheet->Text(at.first, at.second);
        EXPECT_EQ(cells, c.cells) << c.text.toStdString();
        // y is a sum of line heights in floating point, so it is compared with a tolerance.
        EXPECT_NEAR(y, c.y, 1e-9) << c.text.toStdString();
        EXPECT_EQ(row, c.row) << c.text.toStdString();
    }
}

TEST_F(BridgeTest, TextBoxesWrapAtTheirWidthAndKeepItWhenGivenANegativeOne) {
    ReportTextBox box;
    box.Text = "one two three four five six seven eight nine ten";
    box.Font = {"Arial", 10, 0, 0};
    ASSERT_TRUE(box.SetWidth(3 * ReportTextBox::kTwipsPerCm));
    const QStringList narrow = box.Lines();
    EXPECT_GT(narrow.size(), 2);
    // Joined with blanks, the lines give the text again: it was broken only between words and
    // nothing was lost.
    EXPECT_EQ(narrow.join(" "), box.Text);
    // A negative width is refused with false, and the box keeps the 3 cm and the lines it had.
    EXPECT_FALSE(box.SetWidth(-560));
    EXPECT_EQ(box.Lines(), narrow);
    // Lines count from 0. An index past the last line or below 0 gives an empty text and no error.
    EXPECT_EQ(ReportRunState::TextBoxLine(box, 1), narrow[1]);
    EXPECT_EQ(ReportRunState::TextBoxLine(box, int(narrow.size())), "");
    EXPECT_EQ(ReportRunState::TextBoxLine(box, -1), "");
}

} // namespace
