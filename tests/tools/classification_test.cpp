// The classification list: its writes into the items through the test driver, and the window offscreen over
// a real bill window (the tool opening it, a list row dropped on selected bill rows, Exit).
#include "BillCommandsFixture.h"
#include "DvtoolBillTest.h"

#include "bill/BillCurrentRow.h"
#include "bill/BillEvents.h"
#include "bill/frmBill2.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"
#include "platform/ui/ScriptedAnswers.h"
#include "tools/frmElement.h"

#include "OtherWriter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class ClassifyDvtoolTest : public testsupport::DvtoolBillTest {
protected:
    void SetUp() override {
        DvtoolBillTest::SetUp();
        for (int i = 1; i <= 5; ++i)
            Run({"sql", bill,
                 QString("INSERT INTO tblMainData ([Primary Code], Description, Level) VALUES ('B.%1', 'Item "
                         "%1', 4)")
                     .arg(i)});
    }
};

TEST_F(ClassifyDvtoolTest, AboveAndBelowWriteTheTrimmedFormFromTheCurrentItemAndKeepItCurrent) {
    EXPECT_EQ(Lines({"classify", bill, "Location", "below", "B.3", "L2", "Level 2"}),
              QStringList({"message\tSet all below to L2~Level 2", "B.1\t", "B.2\t", "B.3\tL2~Level 2",
                           "B.4\tL2~Level 2", "B.5\tL2~Level 2", "current\tB.3", "default\t"}));
    const QStringList above = Lines({"classify", bill, "Location", "above", "B.1", "", " Basement "});
    EXPECT_EQ(above.mid(1, 2), QStringList({"B.1\tBasement", "B.2\t"})) << "only the first item, trimmed";
    EXPECT_EQ(above.at(6), "current\tB.1");
}

TEST_F(ClassifyDvtoolTest, DoubleClickAndSetWriteTheFullFormAndSetMakesTheNewItemDefault) {
    EXPECT_EQ(Lines({"classify", bill, "Location", "dblclick", "B.2", "", "Basement"}).at(1),
              "B.2\t~Basement");
    EXPECT_EQ(Lines({"classify", bill, "Location", "set", "-", "", "Basement"}),
              QStringList({"message\tLocation set to Basement", "B.1\t", "B.2\t~Basement", "B.3\t", "B.4\t",
                           "B.5\t", "current\tB.1", "default\t~Basement"}))
        << "no selection: no item changes";
    const QStringList set = Lines({"classify", bill, "Plot", "set", "B.4,B.1", "P1", "Ground"});
    EXPECT_EQ(set.mid(0, 7),
              QStringList({"message\tDo you want to set all selected?", "message\tPlot set to Ground",
                           "B.1\tP1~Ground", "B.2\t", "B.3\t", "B.4\tP1~Ground", "B.5\t"}));
    EXPECT_EQ(set.at(8), "default\tP1~Ground");
}

TEST_F(ClassifyDvtoolTest, ValuesMissingFromTheListAreListedAndCopied) {
    Run({"sql", bill, "UPDATE tblMainData SET Element = 'G1~Garage' WHERE [Primary Code] = 'B.1'"});
    Run({"sql", bill, "UPDATE tblMainData SET Element = 'Garage' WHERE [Primary Code] = 'B.2'"});
    Run({"sql", bill, "UPDATE tblMainData SET Element = 'X~O''Hara''s' WHERE [Primary Code] = 'B.3'"});
    Run({"sql", bill, "INSERT INTO tblElements (Reference, Description) VALUES ('X', 'O''Hara''s')"});
    EXPECT_EQ(Lines({"class-missing", bill, "Element"}), QStringList({"G1\tGarage", "\tGarage"}))
        << "a description with quotes is found in the list";
    const QStringList copied = Lines({"class-missing", bill, "Element", "copy"});
    EXPECT_TRUE(copied.contains("G1\tGarage") && copied.contains("\tGarage") && copied.indexOf("table") == 2)
        << copied.join('|').toStdString();
    EXPECT_TRUE(Lines({"class-missing", bill, "Element"}).isEmpty());
}

class ClassificationWindowTest : public billcmdfx::BillCommandsTest {};

TEST_F(ClassificationWindowTest, AListRowDroppedOnSelectedBillRowsGoesIntoEachAndExitClosesTheList) {
    Item("A.10", 4, "One", "1", "m", "1");
    Item("A.20", 4, "Two", "1", "m", "1");
    Item("A.30", 4, "Three", "1", "m", "1");
    Run({"INSERT INTO tblGroups (Reference, Description) VALUES ('G7', 'Drainage')"});
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    Click("group");
    frmElement* list = frmElement_Instance();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Groups");
    ASSERT_TRUE(list->rsList && list->rsList->Find("Reference = 'G7'"));
    w->grdBill->ClearSelBookmarks();
    for (const grid::Bookmark b : {w->grdBill->RowBookmark(0), w->grdBill->RowBookmark(2)})
        w->grdBill->AddSelBookmark(b);
    w->grdBill_DragDrop("TDBGElement");
    EXPECT_EQ(Rows("SELECT [Primary Code], [Group] FROM tblMainData ORDER BY [Primary Code]"),
              QStringList({"A.10|Drainage", "A.20|<null>", "A.30|Drainage"}));
    list->ActiveBar21_ToolClick("exit");
    billcmdfx::DeletePosted();
    EXPECT_FALSE(frmElement_Instance());
    QString description;
    EXPECT_FALSE(BillCurrentRow::Instance().ClassificationDescription(&description))
        << "no list, nothing to drop";
}

// A description typed in the list while another program holds the bill stays in its row (said in words): Exit
// keeps the list open with it, and so does the program's own File > Exit; Esc undoes it, and Exit then
// closes.
TEST_F(ClassificationWindowTest, AnEntryTheHeldBillRefusesKeepsTheListOpenUntilUndone) {
    ASSERT_TRUE(OpenBill());
    Click("group");
    frmElement* list = frmElement_Instance();
    ASSERT_TRUE(list);
    grid::Grid* g = list->TDBGElement;
    grid::Column* description = g->Columns("Description");
    ASSERT_TRUE(description);
    const QStringList stored = Rows("SELECT Description FROM tblGroups ORDER BY ItemID");
    const QString first = description->Text();
    description->SetValue("Drains");
    {
        testsupport::OtherWriter other(path);
        ASSERT_TRUE(other.Held());
        ui::ScriptedAnswers answers;
        const QString said = "was not saved: the bill " + path + " could not be written: another program";
        answers.Expect(said, ui::vbOK).Expect(said, ui::vbOK);
        list->ActiveBar21_ToolClick("exit");
        billcmdfx::DeletePosted();
        ASSERT_EQ(frmElement_Instance(), list);
        EXPECT_FALSE(grid::SettleAllEdits(grid::EditEnd::Exit));
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(description->Text(), "Drains");
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(g, &esc);
        EXPECT_EQ(description->Text(), first);
        list->ActiveBar21_ToolClick("exit");
        billcmdfx::DeletePosted();
        EXPECT_FALSE(frmElement_Instance());
    }
    EXPECT_EQ(Rows("SELECT Description FROM tblGroups ORDER BY ItemID"), stored);
}

// An entry typed while the bill is held is what every later step takes, or nothing is done: All Above asks
// about no stored value behind it, the title-bar X keeps the list, another column's command keeps the list
// and the column its tools write into; once the bill is free All Above writes the entry as typed.
TEST_F(ClassificationWindowTest, AHeldEntryIsWrittenBeforeTheListsToolsUseItOrNothingIsDone) {
    Item("A.10", 4, "One", "1", "m", "1");
    Run({"INSERT INTO tblGroups (Reference, Description) VALUES ('G7', 'Drainage')"});
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    Click("group");
    frmElement* list = frmElement_Instance();
    ASSERT_TRUE(list);
    grid::Grid* g = list->TDBGElement;
    ASSERT_TRUE(list->rsList && list->rsList->Find("Reference = 'G7'"));
    g->SetBookmark(list->rsList->GetBookmark());
    g->Columns("Description")->SetValue("Drains");
    {
        testsupport::OtherWriter other(path);
        ASSERT_TRUE(other.Held());
        ui::ScriptedAnswers answers;
        const QString said = "typed in the Groups was not saved: the bill " + path;
        answers.Expect(said, ui::vbOK).Expect(said, ui::vbOK).Expect(said, ui::vbOK);
        list->ActiveBar21_ToolClick("allabove");
        list->close(); // the title-bar X
        billcmdfx::DeletePosted();
        ASSERT_EQ(frmElement_Instance(), list);
        Click("element");
        EXPECT_EQ(list->windowTitle(), "Groups");
        EXPECT_EQ(ClassificationColumn, "Group");
        EXPECT_EQ(answers.Remaining(), 0);
    }
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Set all above to G7~Drains", ui::vbYes);
        list->ActiveBar21_ToolClick("allabove");
        EXPECT_EQ(answers.Remaining(), 0);
    }
    EXPECT_EQ(Rows("SELECT Description FROM tblGroups WHERE Reference = 'G7'"), QStringList{"Drains"});
    EXPECT_EQ(Rows("SELECT [Group] FROM tblMainData"), QStringList{"G7~Drains"});
}

// Enter on the list's new-row line while another program holds the bill says in the list's own words which
// row was not saved and why, and the line keeps what was typed; once the bill is free Enter adds it.
TEST_F(ClassificationWindowTest, ANewRowTheHeldBillRefusesIsSaidInWordsAndKeptForEnterAgain) {
    ASSERT_TRUE(OpenBill());
    Click("group");
    frmElement* list = frmElement_Instance();
    ASSERT_TRUE(list);
    auto* line = list->findChild<grid::Grid*>("TDBGElementNewRowLine");
    ASSERT_TRUE(line);
    const auto type = [line](const QString& caption, const QString& text) {
        line->setFocus();
        line->SetCol(line->Columns(caption)->Index());
        ASSERT_TRUE(line->EditCurrentCell());
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : line->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_TRUE(editor);
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();
    };
    const auto enter = [line] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(line, &key);
        QApplication::processEvents(); // the row is finished once the key's own handling is over
    };
    type("Reference", "G9");
    type("Description", "Drains");
    const QString stored = "SELECT Description FROM tblGroups WHERE Reference = 'G9'";
    {
        testsupport::OtherWriter other(path);
        ASSERT_TRUE(other.Held());
        ui::ScriptedAnswers answers;
        answers.Expect("The row typed as a new entry in the Groups was not saved: the bill", ui::vbOK);
        enter();
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(line->Columns("Description")->CellText(line->BookmarkAt(0)), "Drains");
        EXPECT_EQ(Rows(stored), QStringList());
    }
    enter();
    EXPECT_EQ(Rows(stored), QStringList{"Drains"});
    EXPECT_EQ(line->Columns("Description")->CellText(line->BookmarkAt(0)), "");
}

} // namespace
