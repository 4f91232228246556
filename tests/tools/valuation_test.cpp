// Valuation and the highway-works groups: the figures and texts through the test driver, and the two windows
// offscreen over a real bill window.
#include "BillCommandsFixture.h"
#include "DvtoolBillTest.h"

#include "OlderDbFixture.h"
#include "bill/frmBill2.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "tools/MMHWGroups.h"
#include "tools/frmMMHW.h"
#include "tools/frmValuation.h"

#include <QApplication>
#include <QComboBox>

namespace {

// Checks how a bill is valued and how the highway-works groups are read and applied. The first
// fixture writes rows straight into the bill with the driver's sql command and compares the
// printed lines, or the exit code and error text where a valuation is refused. The second does the
// same work through a real bill window, where a click opens the valuation or the groups window and
// scripted answers take the message boxes. Rates are mostly put in as plain numbers, so each
// expected amount is quantity times rate, added up per heading or location.
class ValuationDvtoolTest : public testsupport::DvtoolBillTest {
protected:
    // code, level, location, actual quantity, net rate
    void Item(const QString& code, int level, const QString& location, double quantity, double rate) {
        // A null location becomes SQL NULL, while an empty one is stored as empty text; quotes are
        // doubled so that O'Hara stays one literal. The values go in one after another, so a
        // location with a percent sign followed by a digit would be taken for a place marker by
        // the next arg. L% passes because a quote follows it.
        Run({"sql", bill,
             QString(
                 "INSERT INTO tblMainData ([Primary Code], Level, Description, Location, [Actual Quantity], "
                 "NetRateVal) VALUES ('%1', %2, 'Text %1', %3, %4, %5)")
                 .arg(code)
                 .arg(level)
                 .arg(location.isNull() ? "NULL" : "'" + QString(location).replace("'", "''") + "'")
                 .arg(quantity)
                 .arg(rate)});
    }
};

TEST_F(ValuationDvtoolTest, HeadingsSumTheirOwnItemsAndCostPlanCountsLevelZeroOnly) {
    // A heading's own amount counts with its items: 3 gives 1 x 10 + 2 x 5 = 20, and 30 gives 100
    // + 3 x 1 = 103. The code 3 is also the start of 30 and 30.1, so matching on the bare text
    // would wrongly add 103 to the first section.
    Item("3", 0, "", 1, 10);
    Item("3.1", 4, "", 2, 5);
    Item("30", 0, "", 1, 100);
    Item("30.1", 4, "", 3, 1);
    EXPECT_EQ(Run({"valuation", bill}), "3 - Text 3\t20.00\n30 - Text 30\t103.00\n");
    // With costplan the level-4 rows drop out, which leaves the headings' own 10 and 100.
    EXPECT_EQ(Run({"valuation", bill, "costplan"}), "3 - Text 3\t10.00\n30 - Text 30\t100.00\n");
}

// A section's value is its items' amounts added in whole pence, shown from them: its double reads .75 here,
// and a rate's double past 2^53 pence 104.00 for the 103.51 its text holds. Past what pence count the
// valuation is refused as a report is, and shows no figure.
TEST_F(ValuationDvtoolTest, SectionsKeepEveryPennyOrAreRefusedPastWhatPenceCount) {
    // The rate goes in twice, as text in Net Rate and as a number in NetRateVal. It is passed as
    // characters so that no digit is lost before it reaches the SQL.
    const auto item = [&](const char* code, int level, const char* rate) {
        Run({"sql", bill,
             QString("INSERT INTO tblMainData ([Primary Code], Level, Description, [Actual Quantity], "
                     "[Net Rate], NetRateVal) VALUES ('%1', %2, 'Works', '1', '%3', %3)")
                 .arg(code)
                 .arg(level)
                 .arg(rate)});
    };
    item("1", 0, "0");
    // Doubles of this size lie 0.125 apart, so a sum kept in one would turn 251.73 into 251.75.
    item("1.1", 4, "700000000000000");
    item("1.2", 4, "251.73");
    EXPECT_EQ(Run({"valuation", bill}), "1 - Works\t700000000000251.73\n");
    item("2", 0, "0");
    // Here doubles are 8 apart and 103.51 lands on 104, so only the text in Net Rate still holds
    // the pence.
    item("2.1", 4, "58968125000000103.51");
    EXPECT_EQ(Run({"valuation", bill}), "1 - Works\t700000000000251.73\n2 - Works\t58968125000000103.51\n");
    // Each section counts, the bill's total (past 2^63 pence) does not: refused as every output refuses it.
    item("3", 0, "0");
    // The three sections add up to about 93,668,125,000,000,355, above the limit of
    // 92,233,720,368,547,758.07, though each one alone is below it.
    item("3.1", 4, "34000000000000000");
    const testsupport::DvtoolResult total = testsupport::RunDvtool({"valuation", bill}, dir.path());
    EXPECT_EQ(total.exitCode, 1);
    EXPECT_EQ(total.out, "");
    EXPECT_TRUE(total.err.contains("The valuation was not made: the bill's total is too large to add to the "
                                   "penny (more than 92,233,720,368,547,758.07)."))
        << total.err.toStdString();
    // With only section 1 left, the next refusal has to name a section and not the bill's total.
    Run({"sql", bill, "DELETE FROM tblMainData WHERE [Primary Code] LIKE '2%' OR [Primary Code] LIKE '3%'"});

    // Only the number changes; the texts still add up to 700000000000251.73, so the refusal shows
    // that the number counts where the two disagree. One row of 50,000,000,000,000,000 would fit,
    // but the two together make 100,000,000,000,000,000 and do not.
    Run({"sql", bill, "UPDATE tblMainData SET NetRateVal = 50000000000000000 WHERE Level = 4"});
    const testsupport::DvtoolResult r = testsupport::RunDvtool({"valuation", bill}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.contains("The valuation was not made: the value of the section \"1 - Works\" is too "
                               "large to add to the penny (more than 92,233,720,368,547,758.07)."))
        << r.err.toStdString();
}

TEST_F(ValuationDvtoolTest, ABillWithoutHeadingsOrItemsSaysSo) {
    // A refusal has to end with exit code 1 and print nothing on the normal output, so that its
    // text cannot be taken for a figure.
    const auto says = [&](const char* text) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool({"valuation", bill}, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.contains(text)) << r.err.toStdString();
    };
    // No sort1 option is set yet, and the bill is then valued by Primary Code, which needs a
    // level-0 heading to collect the item.
    Item("3.1", 4, "", 2, 5);
    says("The bill has no level-0 headings, so there is nothing to value by Primary Code.");
    // The sort key changes before the rows go, because by location no headings are needed and the
    // only reason left to refuse is the empty bill.
    Run({"sql", bill, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Location')"});
    Run({"sql", bill, "DELETE FROM tblMainData"});
    says("The bill has no items to value.");
    Item("3.1", 4, "", 2, 5);
    // An item with an empty location still counts, under a group with an empty name: 2 x 5 = 10.
    EXPECT_EQ(Run({"valuation", bill}), "\t10.00\n");
}

TEST_F(ValuationDvtoolTest, LocationsAreGroupedByTheWholeValueAndOtherKeysAreRefused) {
    Run({"sql", bill, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Location')"});
    // A.1 and A.3 differ only in case and share one group: 2 x 3 + 1 x 1 = 7. The printed name is
    // the part after the tilde, but the order follows the whole value, so Ground (L1) comes before
    // First (L2).
    Item("A.1", 4, "L1~Ground", 2, 3);
    Item("A.2", 4, "L2~First", 1, 4);
    Item("A.3", 4, "l1~ground", 1, 1);
    Item("A.4", 4, "O'Hara", 1, 7);
    // Used as a LIKE pattern, L% would also take in the L1 and L2 rows and give 1011 in place of
    // 1000.
    Item("A.5", 4, "L%", 1, 1000);
    // A null QString stores NULL here, which must still appear as a group of its own and not be
    // lost in a comparison.
    Item("A.6", 4, QString(), 1, 2);
    EXPECT_EQ(Run({"valuation", bill}), "\t2.00\nL%\t1000.00\nGround\t7.00\nFirst\t4.00\nO'Hara\t7.00\n")
        << "in the order of the values, no value first; case does not split a group; a wildcard is a "
           "character";
    Run({"sql", bill, "UPDATE tblOptions SET [Value] = 'Plot' WHERE Name = 'sort1'"});
    const testsupport::DvtoolResult r = testsupport::RunDvtool({"valuation", bill}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Unable to calculate valuation. Sort by Primary code, element or location"));
}

TEST_F(ValuationDvtoolTest, GroupsFilePathSeriesAndVariants) {
    // The groups file is sought in the library's own folder under a fixed name; only the folder
    // part of the library path is kept.
    EXPECT_EQ(Run({"mmhw-path", "Libs/MMHW.dvl"}), "Libs/mmhwgroups.mhg\n");
    // The number before the first point is multiplied by 100: 12.3 gives 1200 and 400.1 gives
    // 40000. A code without a point, such as 721, leaves the series as it was.
    EXPECT_EQ(Run({"mmhw-series", "12.3"}), "1200\n");
    EXPECT_EQ(Run({"mmhw-series", "400.1"}), "40000\n");
    EXPECT_EQ(Run({"mmhw-series", "721"}), "unchanged\n");
    // A variant replaces the marker made of a star and the group number. The number must match
    // whole, so group 1 passes over *12 and takes *1; only the first match is replaced, and a
    // marker at the very end of the text counts too. Without a match, or with an empty
    // description, the answer is Group not found.
    const struct {
        const char *description, *group, *variant, *result;
    } cases[] = {{"Pipe *12 and *1", "1", "x", "Pipe *12 and x"},
                 {"Gully *2", "3", "grate", "Group not found"},
                 {"Pipe *3 diameter", "3", "450 mm", "Pipe 450 mm diameter"},
                 {"Pipe *3", "3", "450 mm", "Pipe 450 mm"},
                 {"*3 and *3", "3", "A", "A and *3"},
                 {"", "3", "A", "Group not found"}};
    for (const auto& c : cases)
        EXPECT_EQ(Run({"mmhw-insert", c.description, c.group, c.variant}), QString(c.result) + "\n")
            << c.description;
}

TEST_F(ValuationDvtoolTest, AGroupsDocumentListsASeriesOrderedByGroup) {
    const QString groups = dir.file("mmhwgroups.mhg");
    Run({"new-bill", groups, config});
    Run({"sql", groups, "CREATE TABLE tblSeriesGroups (Series INTEGER, [Group] INTEGER, variable TEXT)"});
    // The rows go in out of order, with one from another series and one without a group, so that
    // filtering, sorting and the place of NULL all show in the result.
    Run({"sql", groups,
         "INSERT INTO tblSeriesGroups (Series, [Group], variable) VALUES (1200, 2, 'b'), (500, 1, 'z'), "
         "(1200, 1, 'a'), (1200, NULL, 'none')"});
    EXPECT_EQ(Run({"mmhw", groups, "1200"}), "1200\t\tnone\n1200\t1\ta\n1200\t2\tb\n");
    // A second number narrows the list to that one group of the series.
    EXPECT_EQ(Run({"mmhw", groups, "1200", "2"}), "1200\t2\tb\n");
}

TEST_F(ValuationDvtoolTest, AnOlderGroupsFileReadsTheSameRowsThroughTheOlderReader) {
    const QString rowsSql = "INSERT INTO tblSeriesGroups (Series, [Group], variable) VALUES (1200, 2, 'b'), "
                            "(500, 1, 'z'), (1200, 1, 'a'), (1200, NULL, 'none')";
    const QString document = dir.file("doc.mhg");
    Run({"new-bill", document, config});
    Run({"sql", document, "CREATE TABLE tblSeriesGroups (Series INTEGER, [Group] INTEGER, variable TEXT)"});
    Run({"sql", document, rowsSql});
    const QString older = dir.file("older.mhg");
    QString why;
    // The same rows go into a table declared with the older column types, LONG and TEXT(50), so
    // any difference in the lists must come from the readers.
    ASSERT_TRUE(testsupport::MakeOlderDb(
        older, "CREATE TABLE tblSeriesGroups (Series LONG, [Group] LONG, variable TEXT(50));" + rowsSql,
        &why))
        << why.toStdString();
    const std::unique_ptr<mdb::Database> db = testsupport::OpenSqliteOlderDb(older, &why);
    ASSERT_TRUE(db) << why.toStdString();
    QList<MMHWRow> fromDocument, fromOlder;
    ASSERT_EQ(ReadMMHWGroups(document, &fromDocument), 0);
    ASSERT_TRUE(ReadOlderMMHWGroups(*db, &fromOlder));
    // Fields are compared as text, so the readers may hand back different number types; a missing
    // group becomes empty text.
    const auto rows = [](const QList<MMHWRow>& list) {
        QStringList out;
        for (const MMHWRow& r : MMHWRowsOfSeries(list, 1200))
            out << r.series.toString() + "|" + r.group.toString() + "|" + r.variable;
        return out;
    };
    EXPECT_EQ(rows(fromOlder), rows(fromDocument));
    // The literal rows are checked as well, since two empty lists would also be equal to each
    // other.
    EXPECT_EQ(rows(fromOlder), QStringList({"1200||none", "1200|1|a", "1200|2|b"}));
}

class ValuationWindowTest : public billcmdfx::BillCommandsTest {};

TEST_F(ValuationWindowTest, TheWindowsFollowTheBill) {
    // The two codes belong to series 700 and 800, one groups row each. Neither item is a level-0
    // heading, which the first message below depends on.
    Item("7.2.5", 4, "Pipe *3 diameter", "1", "m", "1");
    Item("8.1", 4, "Gully", "1", "m", "1");
    const QString groups = NewBill("mmhwgroups.mhg");
    jet::ConnectionPtr con;
    ASSERT_EQ(OpenConnection(con, groups, QString()), 0);
    ASSERT_EQ(con->Execute("CREATE TABLE tblSeriesGroups (Series INTEGER, [Group] INTEGER, variable TEXT)"),
              0);
    ASSERT_EQ(
        con->Execute("INSERT INTO tblSeriesGroups (Series, [Group], variable) VALUES (700, 3, '450 mm'), "
                     "(800, 3, 'x')"),
        0);
    con->Close();
    // The groups window finds its file beside the current description library, so this path must
    // be set before the mmhw click. Only its folder matters here.
    CurrentDescLibPath = dir.file("MMHW.dvl");
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    {
        ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
        answers.Expect("The bill has no level-0 headings, so there is nothing to value by Primary Code.",
                       ui::vbOK);
        Click("valuation");
        EXPECT_EQ(answers.Remaining(), 0);
    }
    Click("mmhw");
    frmMMHW* groupsWindow = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmMMHW*>(top)) groupsWindow = f;
    ASSERT_TRUE(groupsWindow && MMHWOpen);
    {
        // Loaded, the grid shows every row while no series is chosen: a row of series 700 is another series.
        ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
        answers.Expect("Incorrect series selected", ui::vbOK);
        ASSERT_EQ(groupsWindow->Shown().size(), 2);
        groupsWindow->TDBGrid1->SetBookmark(0);
        groupsWindow->InsertVariable();
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = '7.2.5'"),
                  QStringList({"Pipe *3 diameter"}));
    }
    // Going to row 1 first makes the return to row 0 a real change of row, and it is the change of
    // row that sets the series.
    w->grdBill->SetBookmark(w->grdBill->RowBookmark(1));
    w->grdBill->SetBookmark(w->grdBill->RowBookmark(0)); // 7.2.5: series 700
    EXPECT_EQ(MMHWSeries, 700);
    ASSERT_EQ(groupsWindow->Shown().size(), 1);
    groupsWindow->TDBGrid1->SetBookmark(0);
    // Now the row's series matches the item's: no message is scripted, and *3 in the description
    // becomes 450 mm.
    groupsWindow->InsertVariable();
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = '7.2.5'"),
              QStringList({"Pipe 450 mm diameter"}));
    groupsWindow->ActiveBar31_ToolClick("Close");
    // Deferred deletions are carried out before the flag is read, so that the closed window is
    // really gone.
    billcmdfx::DeletePosted();
    EXPECT_FALSE(MMHWOpen);
    // The path is a global and would otherwise carry over into the next test.
    CurrentDescLibPath.clear();
}

// The window's costs keep every penny; a section too large to count is refused in words, with no figures.
TEST_F(ValuationWindowTest, CostsKeepEveryPennyOrAreRefused) {
    // The heading has no quantity or rate, so the section's value comes from its two items alone.
    Item("1", 0, "Works", "", "", "");
    Item("1.1", 4, "Frame", "1", "nr", "700000000000000");
    Item("1.2", 4, "Deck", "1", "nr", "251.73");
    ASSERT_TRUE(OpenBill());
    // Reads the cost column of every visible valuation window and closes it. Deferred deletions
    // wait until the loop is over, because the list being walked holds plain pointers to the
    // windows.
    const auto shownCosts = [] {
        QStringList costs;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmValuation*>(top); f && f->isVisible()) {
                for (int row = 0; row < f->TDBGrid1->ApproxCount(); ++row)
                    costs << f->TDBGrid1->Columns(1)->CellText(f->TDBGrid1->BookmarkAt(row));
                f->close();
            }
        billcmdfx::DeletePosted();
        return costs;
    };
    Click("valuation");
    EXPECT_EQ(shownCosts(), QStringList({BillCurrency + "700,000,000,000,251.73"}));

    // The bill stays open during the update, so the second click must value the rows afresh. Two
    // items at 50,000,000,000,000,000 exceed the limit together.
    Run({"UPDATE tblMainData SET NetRateVal = 50000000000000000 WHERE Level = 4"});
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    answers.Expect(
        "The valuation was not made: the value of the section \"1 - Works\" is too large to add to "
        "the penny (more than 92,233,720,368,547,758.07).",
        ui::vbOK);
    Click("valuation");
    EXPECT_EQ(answers.Remaining(), 0);
    // An empty list means that no valuation window was left showing after the refusal.
    EXPECT_EQ(shownCosts(), QStringList());
}

} // namespace
