// The column grid's editing rules without the window: refused edits, the link question and the link's
// breaking, the row change's commit, the keys and the right button's paste.
#include "MeasureFixture.h"

#include "measure/ColumnGridEditing.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"

using measurefx::MeasureTest;
using measurefx::Row;

namespace {

// Several tests expect this question, and it is given in full so that no other prompt can pass for
// it.
const QString kLinkQuestion = "This calculation is linked to others. Do you want to break the link?";

// A test stores rows with Rows() or Item(), links them if need be, calls Load(), and then calls
// the editing object as the grid would. The grid's state is set by hand: window.gridCol is the
// current column, window.selection the selected rows, and Current() moves the row. Results are
// read back from the database, so a value that only the sheet knows does not pass.
class GridEditingTest : public MeasureTest {
protected:
    // An "m3" item A1 with rows 1 to n (Times In i, A i, B = C = 1), loaded with row `current` current.
    void Rows(int n) {
        QList<Row> rows;
        for (int i = 1; i <= n; ++i)
            rows << Row{double(i), QString::number(i), i, i, 1, 1};
        Item("A1", "m3", "", rows);
    }
    // The editing object is made anew for the loaded sheet, so a flag such as blnBreakLink does
    // not carry over from an earlier Load.
    void Load(double current = 1) {
        Open();
        Arrive("A1");
        editing = std::make_unique<ColumnGridEditing>(*sheet, window);
        Current(current);
    }
    // Links every row of A1 as given.
    void Link(const QString& linkType, const QString& more = "Link = 7, LinkCode = 'B.20'") {
        // The second argument becomes part of the statement as it stands, so it must be valid SET
        // assignments. Only the link type is bound as a parameter.
        Run("UPDATE tblCalculations SET LinkType = ?, " + more, {linkType});
    }
    // Types `text` into column `col` of the current row as the grid would: false when refused.
    bool Type(int col, const QString& text) {
        // The handlers that ask about the current column look at the window, so it is set before
        // the first of them runs.
        window.gridCol = col;
        QVariant value = text;
        // True from either handler means that the edit is cancelled. The second is asked only when
        // the first lets the edit start, and after a refusal AfterColUpdate does not run.
        if (editing->BeforeColEdit(col) || editing->BeforeColUpdate(col, value)) return false;
        // What is stored is the value as BeforeColUpdate leaves it, not the text as typed.
        sheet->cCalcs->SetValue(DimGridField(col), value);
        editing->AfterColUpdate(col);
        return true;
    }
    // Several fields may be given with commas and come back joined by "|", such as "ABXD|4". A row
    // that does not exist gives an empty string. The item is not looked at, so only one item may
    // have a row of that number.
    QString Field(double orderNo, const QString& field) {
        return Rows_("SELECT " + field + " FROM tblCalculations WHERE OrderNo = " + QString::number(orderNo))
            .value(0);
    }
    // Rows(int) above hides the base class's Rows(sql), so the call has to name the base class.
    QStringList Rows_(const QString& sql) { return MeasureTest::Rows(sql); }

    std::unique_ptr<ColumnGridEditing> editing;
};

TEST_F(GridEditingTest, AnItemWithoutAUnitTakesNoEdit) {
    Rows(1);
    Item("H1", "");
    Load();
    // Only the bill's current record moves to H1. The sheet still shows A1's rows, which an edit
    // would change if the check were left out.
    const jet::RecordsetPtr cData = bill->cData();
    cData->MoveFirst();
    ASSERT_TRUE(cData->FindValue("Primary Code", "H1"));
    for (int col : {kDimTimesIn, kDimA, kDimNotes}) {
        ui::ScriptedAnswers answers;
        answers.Expect("Invalid item selected - edit cancelled", ui::vbOK);
        EXPECT_TRUE(editing->BeforeColEdit(col)) << col;
        // The mask leaves out which buttons are shown and compares the icon alone.
        EXPECT_EQ(answers.Log().value(0).buttons & 0x30, ui::vbExclamation);
    }
    // Nor do the right button and F3 change the rows shown.
    ui::ScriptedAnswers answers;
    answers.Expect("Invalid item selected", ui::vbOK).Expect("Invalid item selected", ui::vbOK);
    window.gridCol = kDimA;
    editing->MouseUp(Qt::RightButton, "4");
    // Row 2 gets an A of 9 so that a copy from row 1, whose A is 1, would show. It is written past
    // the sheet, which needs the Requery to see it.
    Run("INSERT INTO tblCalculations (ItemID, OrderNo, TimesIn, TimesInVal, A, B, C) SELECT ItemID, 2, '1', "
        "1, "
        "9, 1, 1 FROM tblMainData WHERE [Primary Code] = 'A1'");
    sheet->cCalcs->Requery();
    Current(2);
    editing->KeyDown(Qt::Key_F3);
    EXPECT_EQ(DimRows("A1"), QStringList({"1|1|1|1|1|1", "2|1|1|9|1|1"}));
}

TEST_F(GridEditingTest, DimensionsMustBeNumbers) {
    Rows(1);
    Load();
    const struct {
        int col;
        const char* text;
        bool accepted;
    } cases[] = {{kDimB, "7y", false}, {kDimC, "", false},     {kDimA, " ", false},
                 {kDimA, "2.5", true}, {kDimUser, "7y", true}, {kDimNotes, "", true}};
    for (const auto& c : cases) {
        ui::ScriptedAnswers answers;
        // For an accepted text nothing is scripted, as no message should come. User and the notes
        // take free text, the notes even an empty one, while a blank dimension is refused.
        if (!c.accepted) answers.Expect("Invalid value entered", ui::vbOK);
        EXPECT_EQ(Type(c.col, c.text), c.accepted) << c.col << " " << c.text;
    }
    EXPECT_EQ(DimRows("A1"), QStringList{"1|1|1|2.5|1|1"});
    EXPECT_EQ(Field(1, "User"), "7y");
}

TEST_F(GridEditingTest, DimensionsAreStoredAsTheNumbersTheUserMeant) {
    // Under either format: the user's own, "." always, and a comma that cannot group is a decimal one.
    const struct {
        char decimal;
        const char* a;
        const char* b;
        // Times In and C are 1, so each sum is A * B. With a decimal comma 12.5 * 8.25 = 103.125,
        // and "1.500" is read as 1500, which times 0.5 is 750. With a decimal point "0,75" and
        // "1,50" cannot be grouped thousands and give 1.125, while "1,500" can, so 1500 * 12.5 =
        // 18750.
        const char* sum; // a plain SQL sum of the row: numbers, not texts
    } cases[] = {{',', "12,5", "8,25", "103.125"},
                 {',', "1.500", "0.5", "750"},
                 {'.', "0,75", "1,50", "1.125"},
                 {'.', "1,500", "12,5", "18750"}};
    Rows(1);
    Load();
    for (const auto& c : cases) {
        // The separators hold for this pass of the loop only, and the scope has to be in place
        // before the texts are typed.
        vb::NumberSeparatorsScope user(QChar(c.decimal), QChar());
        ui::ScriptedAnswers none;
        EXPECT_TRUE(Type(kDimA, c.a)) << c.a;
        EXPECT_TRUE(Type(kDimB, c.b)) << c.b;
        EXPECT_EQ(Rows_("SELECT SUM(TimesInVal * A * B * C) FROM tblCalculations").value(0), c.sum) << c.a;
    }
}

TEST_F(GridEditingTest, ValuesNoQuantityCanHoldAreRefused) {
    Rows(1);
    Load();
    const struct {
        int col;
        const char* text;
        const char* message;
    } cases[] = {
        {kDimA, "1e15", "Invalid value entered"},     {kDimB, "-2e15", "Invalid value entered"},
        {kDimA, "inf", "Invalid value entered"},      {kDimC, "1e400", "Invalid value entered"},
        {kDimTimesIn, "1/0", "Error evaluating 1/0"}, {kDimTimesIn, "1e308*10", "Error evaluating"},
        {kDimTimesIn, "0/0", "Error evaluating 0/0"}, {kDimTimesIn, "2^1024", "Error evaluating"},
        {kDimTimesIn, "--", "Error evaluating --"},   {kDimTimesIn, "1e15", "Invalid value entered"}};
    for (const auto& c : cases) {
        ui::ScriptedAnswers answers;
        answers.Expect(c.message, ui::vbOK);
        // The limit lies at 1E+15 itself, in either direction. A Times In is checked twice: "1/0"
        // fails in the evaluation, while "1e15" evaluates and is then refused for its size.
        EXPECT_FALSE(Type(c.col, c.text)) << c.text;
        // Without this a value refused in silence would pass as well.
        EXPECT_EQ(answers.Remaining(), 0) << c.text;
    }
    EXPECT_EQ(DimRows("A1"), QStringList{"1|1|1|1|1|1"}) << "the row keeps its values";
    // Just below the limit, and "3-" as the evaluator reads it (an empty right part counts as 1).
    ui::ScriptedAnswers none;
    EXPECT_TRUE(Type(kDimA, "999999999999999"));
    // The text is kept as typed and only its value is worked out: 3 - 1 = 2.
    EXPECT_TRUE(Type(kDimTimesIn, "3-"));
    EXPECT_EQ(DimRows("A1"), QStringList{"1|3-|2|999999999999999|1|1"});
}

TEST_F(GridEditingTest, ALinkedValueIsChangedOnlyWhenTheLinkIsBroken) {
    Rows(1);
    Link("ABCD");
    Load();
    {
        ui::ScriptedAnswers answers;
        answers.Expect(kLinkQuestion, ui::vbNo);
        EXPECT_FALSE(Type(kDimC, "4"));
        EXPECT_EQ(answers.Log().value(0).buttons & 0x30, ui::vbQuestion);
    }
    EXPECT_EQ(Field(1, "LinkType, C"), "ABCD|1");
    {
        ui::ScriptedAnswers answers;
        answers.Expect(kLinkQuestion, ui::vbYes);
        EXPECT_TRUE(Type(kDimC, "4"));
    }
    // The third place of LinkType belongs to C and becomes X. Link and LinkCode stay, as A, B and
    // Times In are still linked.
    EXPECT_EQ(Field(1, "LinkType, C, Link, LinkCode"), "ABXD|4|7|B.20");
    ui::ScriptedAnswers answers;
    answers.Expect(kLinkQuestion, ui::vbYes)
        .Expect(kLinkQuestion, ui::vbYes)
        .Expect(kLinkQuestion, ui::vbYes);
    EXPECT_TRUE(Type(kDimA, "2"));
    EXPECT_TRUE(Type(kDimB, "3"));
    EXPECT_TRUE(Type(kDimTimesIn, "2*2"));
    // With the last of the four places broken nothing is linked any more, and LinkCode is emptied.
    // Link keeps its 7.
    EXPECT_EQ(Field(1, "LinkType, LinkCode, Link"), "XXXX||7");
    EXPECT_EQ(DimRows("A1"), QStringList{"1|2*2|4|2|3|4"});
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(GridEditingTest, OnlyTheColumnsLetterOrItsSideCastAsks) {
    // The places of LinkType stand for A, B, C and Times In, in that order, and the Times In
    // letter is D. A letter asks only when Link is not 0, and an O only in the column's own place
    // and when that column's own link, such as LinkD, is not 0.
    const struct {
        const char* linkType;
        const char* more;
        int col;
        bool asks;
        const char* broken; // LinkType after a Yes
    } cases[] = {
        {"XXBX", "Link = 7", kDimA, false, "XXBX"},
        {"XXBX", "Link = 7", kDimB, true, "XXBX"}, // the letter anywhere; only the column's own place breaks
        {"XXBX", "Link = 7", kDimC, false, "XXBX"},
        {"ABCD", "Link = 0", kDimA, false, "ABCD"},
        {"XXXO", "Link = 0, LinkD = 3", kDimTimesIn, true, "XXXX"},
        {"XXXO", "Link = 0, LinkD = 0", kDimTimesIn, false, "XXXO"},
        {"OXXX", "Link = 0, LinkA = 3", kDimB, false, "OXXX"},
        {"A", "Link = 7", kDimA, true, "XXXX"}, // older projects' short LinkType is filled up with X
        {"S", "Link = 7", kDimTimesIn, false, "S"},
        {"AXXQ", "Link = 7", kDimTimesIn, false, "AXXQ"}, // "D" is the Times In letter, not "Q"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.linkType) + " " + c.more + " col " + std::to_string(c.col));
        // Both tables are emptied because each case stores item A1 again with a different link.
        Run("DELETE FROM tblCalculations");
        Run("DELETE FROM tblMainData");
        Rows(1);
        Link(c.linkType, QString(c.more) + ", LinkCode = 'B.20'");
        Load();
        ui::ScriptedAnswers answers;
        if (c.asks) answers.Expect(kLinkQuestion, ui::vbYes);
        EXPECT_TRUE(Type(c.col, "5"));
        EXPECT_EQ(Field(1, "LinkType"), c.broken);
        // LinkCode goes only when no place is linked any more. A LinkType that was left alone
        // keeps it.
        EXPECT_EQ(Field(1, "LinkCode"), QString(c.broken) == "XXXX" ? "" : "B.20");
    }
}

TEST_F(GridEditingTest, ARefusedValueAfterAYesBreaksNothingLater) {
    Rows(1);
    Link("AXXQ");
    Load();
    ui::ScriptedAnswers answers;
    // The Yes comes when the edit starts and the refusal when the value is checked, so the answer
    // has already been noted when "q" is turned down.
    answers.Expect(kLinkQuestion, ui::vbYes).Expect("Invalid value entered", ui::vbOK);
    EXPECT_FALSE(Type(kDimA, "q"));
    // AfterColUpdate does not run for a refused value, so the flag has to be cleared before that.
    // Left set, it would make the next edit, in Times In, turn the Q of AXXQ into X.
    EXPECT_FALSE(editing->blnBreakLink);
    EXPECT_TRUE(Type(kDimTimesIn, "3")); // no question: no "D" in AXXQ
    EXPECT_EQ(Field(1, "LinkType, TimesInVal, A"), "AXXQ|3|1");
}

TEST_F(GridEditingTest, TabOrEnterInNotesGoesToTheNextRowAndAddsOneAfterTheLast) {
    // The gap between 1 and 4 shows that the next row is found by order and not by adding 1 to the
    // number.
    Item("A1", "m3", "", {{1, "1", 1, 2, 1, 1}, {4, "1", 1, 3, 1, 1}});
    Load(1);
    window.gridCol = kDimNotes;
    // True means that the key has been dealt with and the grid must not act on it. The move to the
    // first column is finished only by the RowColChange that follows, so the column is checked
    // after both calls.
    EXPECT_TRUE(editing->KeyDown(Qt::Key_Return));
    editing->RowColChange(); // the grid's own move that follows
    EXPECT_EQ(sheet->cCalcs->Value("OrderNo").toDouble(), 4);
    EXPECT_EQ(window.gridCol, kDimTimesIn);
    EXPECT_EQ(DimRows("A1").size(), 2);

    window.gridCol = kDimNotes;
    EXPECT_TRUE(editing->KeyDown(Qt::Key_Tab));
    editing->RowColChange();
    // After the last row a unit row is added, numbered 4 + 1 = 5.
    EXPECT_EQ(DimRows("A1"), QStringList({"1|1|1|2|1|1", "4|1|1|3|1|1", "5|1|1|1|1|1"}));
    EXPECT_EQ(sheet->cCalcs->Value("OrderNo").toDouble(), 5);
    EXPECT_EQ(window.gridCol, kDimTimesIn);
    // Both flags must be down again: the first would pull a later move to the first column, and
    // the second keeps RowColChange from evaluating rows.
    EXPECT_FALSE(editing->blnToFirstColumn);
    EXPECT_FALSE(sheet->blnProcessing);

    // Elsewhere Tab is the grid's own.
    window.gridCol = kDimA;
    EXPECT_FALSE(editing->KeyDown(Qt::Key_Tab));
    EXPECT_EQ(DimRows("A1").size(), 3);
}

TEST_F(GridEditingTest, F3CopiesTheCellAbove) {
    Rows(3);
    // Each row gets its own note, so a copied one would show. The cast keeps a row number held as
    // a real from giving "n3.0".
    Run("UPDATE tblCalculations SET Notes1 = 'n' || CAST(OrderNo AS INTEGER)");
    Load(3);
    // The cases build on each other: the second starts from the A that the first copied, and the
    // last two must change nothing. Times In is copied together with its value, so row 3 goes from
    // "3|3" to "2|2".
    const struct {
        double row;
        int col;
        const char* rows;
    } cases[] = {
        {3, kDimA, "1|1|1|1|1|1,2|2|2|2|1|1,3|3|3|2|1|1"},
        {3, kDimTimesIn, "1|1|1|1|1|1,2|2|2|2|1|1,3|2|2|2|1|1"},
        {1, kDimA, "1|1|1|1|1|1,2|2|2|2|1|1,3|2|2|2|1|1"},     // no row above
        {3, kDimNotes, "1|1|1|1|1|1,2|2|2|2|1|1,3|2|2|2|1|1"}, // not a copied column
    };
    for (const auto& c : cases) {
        Current(c.row);
        window.gridCol = c.col;
        editing->KeyDown(Qt::Key_F3);
        EXPECT_EQ(DimRows("A1").join(','), c.rows) << c.row << " " << c.col;
        EXPECT_EQ(sheet->cCalcs->Value("OrderNo").toDouble(), c.row) << "the cursor stays on its row";
    }
    EXPECT_EQ(Field(3, "Notes1"), "n3");
    // The rows are worth 1 * 1, 2 * 2 and 2 * 2, together 9.
    EXPECT_EQ(sheet->StatusText1, "Item Total = 9.000");
}

TEST_F(GridEditingTest, TheRightButtonPastesTheClipboardsNumber) {
    Item("A1", "m3", "", {{1, "1", 1, 1, 3, 1}});
    Load();
    // The cases run on the same row. A, C and Times In still hold 1 and are not asked about; B
    // holds 3, so it is, and the No keeps the 3. "x1" does not start with a number and is ignored
    // without a question. The notes take the text whole.
    const struct {
        int col;
        const char* clip;
        int answer; // 0: not asked
        const char* stored;
    } cases[] = {
        {kDimA, "2.25", 0, "2.25"},         {kDimB, " 2.25 m", ui::vbNo, "3"},
        {kDimB, "2.25", ui::vbYes, "2.25"}, {kDimC, "x1", 0, "1"},
        {kDimTimesIn, "2+2", 0, "2+2"},     {kDimNotes, "12 bars", ui::vbYes, "12 bars"},
    };
    for (const auto& c : cases) {
        ui::ScriptedAnswers answers;
        if (c.answer) answers.Expect("Are you sure you want to paste here?", c.answer);
        window.gridCol = c.col;
        editing->MouseUp(Qt::RightButton, c.clip);
        EXPECT_EQ(Field(1, DimGridField(c.col)), c.stored) << c.col << " " << c.clip;
    }
    // A pasted Times In is evaluated like a typed one.
    EXPECT_EQ(Field(1, "TimesInVal"), "4");
    window.gridCol = kDimA;
    editing->MouseUp(Qt::LeftButton, "7");
    EXPECT_EQ(Field(1, "A"), "2.25");
    // Where a blank groups digits, a pasted "2.350" keeps "." as its decimal point.
    const vb::NumberSeparatorsScope french(',', QChar(0x202F));
    ui::ScriptedAnswers answers;
    // A holds 2.25 by now and no longer 1, so this paste has to ask.
    answers.Expect("Are you sure you want to paste here?", ui::vbYes);
    editing->MouseUp(Qt::RightButton, "2.350");
    EXPECT_EQ(sheet->cCalcs->Value("A").toDouble(), 2.35);
}

TEST_F(GridEditingTest, DeleteKeyNeedsExactlyOneSelectedRow) {
    Rows(3);
    Load(2);
    {
        ui::ScriptedAnswers answers; // nothing selected, then two rows: no question
        editing->KeyDown(Qt::Key_Delete);
        // One row selected and a second added to it, so the key meets two selected rows. The
        // scripts in this block hold no answers.
        window.selection = {sheet->cCalcs->GetBookmark()};
        Current(3);
        window.selection << sheet->cCalcs->GetBookmark();
        editing->KeyDown(Qt::Key_Delete);
    }
    EXPECT_EQ(DimRows("A1").size(), 3);
    window.selection = {sheet->cCalcs->GetBookmark()};
    ui::ScriptedAnswers answers;
    answers.Expect("Are you sure you want to delete this entry?", ui::vbYes);
    editing->KeyDown(Qt::Key_Delete);
    EXPECT_EQ(DimRows("A1").size(), 2);
}

TEST_F(GridEditingTest, ARowBecomingCurrentIsEvaluatedAgain) {
    Rows(2);
    Load(2);
    // Stored unevaluated (opening the bill evaluates every row).
    sheet->cCalcs->SetValue("TimesIn", "2..5*2");
    sheet->cCalcs->SetValue("TimesInVal", 1);
    // The text and its value are written straight to the recordset, past the handlers, which
    // leaves a value that does not fit the text for RowColChange to find.
    ASSERT_EQ(sheet->cCalcs->Update(), 0);
    window.selection = {sheet->cCalcs->GetBookmark()};
    editing->RowColChange();
    EXPECT_EQ(Field(2, "TimesInVal"), "1") << "not while rows are selected";
    window.selection.clear();
    sheet->blnProcessing = true;
    editing->RowColChange();
    EXPECT_EQ(Field(2, "TimesInVal"), "1") << "nor while code rewrites rows";
    sheet->blnProcessing = false;
    // Cleared just before the call, so that a true afterwards can only come from RowColChange.
    DimsChanged = false;
    editing->RowColChange();
    // The doubled point is tidied as the row is evaluated: "2..5*2" becomes "2.5*2", which is 5.
    // With A = 2 the row total is 10.
    EXPECT_EQ(Field(2, "TimesIn, TimesInVal"), "2.5*2|5");
    EXPECT_TRUE(DimsChanged);
    EXPECT_EQ(editing->RowTotal(sheet->cCalcs->GetBookmark()).toDouble(), 10);
}

TEST_F(GridEditingTest, ATimesInThatDoesNotEvaluateIsSaidOnceNamingItsRow) {
    Rows(2);
    Load(2);
    // Said over the window, which beeps: the sheet itself opens no box.
    ui::ScriptedAnswers none;
    window.beeps = 0;
    // Unlike "1/0", which is refused, this text is accepted: Type() returns true and the fault is
    // only reported.
    EXPECT_TRUE(Type(kDimTimesIn, "2*("));
    ASSERT_EQ(window.said.size(), 1);
    EXPECT_EQ(window.beeps, 1);
    const QString said = window.said.value(0);
    EXPECT_TRUE(said.startsWith("Error evaluating (")) << said.toStdString();
    EXPECT_TRUE(said.contains("The Times In of row 2 is kept as typed, \"2*(\"")) << said.toStdString();
    EXPECT_TRUE(said.contains("counts as 0 until it is corrected")) << said.toStdString();
    // The Tab's column move, a click back on the row and the closing commit it again, and say nothing.
    editing->RowColChange();
    EXPECT_EQ(sheet->StatusText2, "Error evaluating (") << "the status bar still names the fault";
    Current(1);
    editing->RowColChange();
    Current(2);
    editing->RowColChange();
    // A faulty Times In does not keep the sheet from closing.
    EXPECT_TRUE(sheet->Unload(true));
    EXPECT_EQ(window.said.size(), 1) << window.said.join('\n').toStdString();
    EXPECT_EQ(Field(2, "TimesIn, TimesInVal"), "2*(|0") << "kept as typed, counting 0";
    // Where a part of the text evaluates, the row counts as that part, and says so.
    Load(1);
    // Row 2 still holds "2*(" when the bill is opened again, so the list is cleared after Load to
    // leave only what the next edit says.
    window.said.clear();
    EXPECT_TRUE(Type(kDimTimesIn, "10-2*zz"));
    ASSERT_EQ(window.said.size(), 1);
    EXPECT_TRUE(window.said[0].contains(
        "The Times In of row 1 is kept as typed, \"10-2*zz\"; row 1 counts as 10 until"))
        << window.said[0].toStdString();
    EXPECT_EQ(none.Log().size(), 0) << none.Prompts().join('\n').toStdString();
    // Only the 10 before the minus can be worked out, so the row counts as 10 and the text stays
    // whole.
    EXPECT_EQ(Field(1, "TimesIn, TimesInVal"), "10-2*zz|10");
}

} // namespace
