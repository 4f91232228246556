// Side casts without their windows: the window's steps on side casts and lines, Update Bill, the side cast
// made from an item's total, and side casts put into dimension rows.
#include "MeasureFixture.h"

#include "measure/AndOnSidecast.h"
#include "measure/SideCasts.h"
#include "platform/ui/ScriptedAnswers.h"

using measurefx::MeasureTest;
using measurefx::Row;

namespace {

// Gives the tests a way to plant side casts and to read back what became of them and of the links
// in the dimension rows. The side casts and their lines live in two tables, which Casts reads as
// one list. Tests act through SideCasts, AndOnSidecast or CreateSidecastFromDim and then compare
// the stored rows, so no window is needed.
class SideCastTest : public MeasureTest {
protected:
    // Description|Value of every side cast, then Calculation|Result of each line, in order.
    QStringList Casts() {
        return Rows(
            "SELECT 'cast', Description, [Value] FROM tblWasteNames UNION ALL SELECT 'calc', Calculation, "
            "Result FROM tblWasteCalcs ORDER BY 1 DESC");
    }
    // Writes the table directly, so the side cast has a value but no lines, and a null value is
    // possible. The returned ID is what the link columns hold.
    qint32 NewSideCast(const QString& name, const QVariant& value) {
        EXPECT_EQ(bill->conData()->Execute("INSERT INTO tblWasteNames (Description, [Value]) VALUES (?, ?)",
                                           {name, value}),
                  0);
        return static_cast<qint32>(bill->conData()->LastInsertId());
    }
    // LinkType|LinkA|LinkB|LinkC|LinkD|LinkCode|Notes1 of A1's rows.
    QStringList Links() {
        return Rows(
            "SELECT LinkType, LinkA, LinkB, LinkC, LinkD, LinkCode, Notes1 FROM tblCalculations ORDER BY "
            "OrderNo");
    }
};

// The value of a side cast is the sum of its lines' results and is stored again after each change.
// Opening an empty table creates New Calc with no value; its first line turns that into 0.
TEST_F(SideCastTest, LinesAddUpToTheValue) {
    Item("A1", "m");
    Open();
    SideCasts casts(bill->conData());
    ASSERT_TRUE(casts.Open());
    EXPECT_EQ(Casts(), QStringList{"cast|New Calc|"});
    casts.AddLine();
    EXPECT_EQ(Casts(), QStringList({"cast|New Calc|0", "calc|0|0"}));
    // The calculation goes to the current line, which is the one just added.
    casts.SetCalculation("4*5");
    casts.AddLine();
    casts.SetCalculation("2/3");
    EXPECT_EQ(Casts(),
              QStringList({"cast|New Calc|20.6666666666667", "calc|4*5|20", "calc|2/3|0.666666666666667"}));
    {
        ui::ScriptedAnswers answers;
        answers.Expect("An error occured ", ui::vbOK);
        casts.SetCalculation("((");
    }
    // Text that cannot be evaluated is kept, but its result becomes 0, so the sum falls back from
    // 20.667 to 20.
    EXPECT_EQ(Casts(), QStringList({"cast|New Calc|20", "calc|4*5|20", "calc|((|0"}));
    casts.lines->MoveFirst();
    casts.DeleteLine();
    casts.lines->MoveFirst();
    casts.DeleteLine();
    // Without lines the value is empty again, not 0.
    EXPECT_EQ(Casts(), QStringList{"cast|New Calc|"});
    casts.AddSideCast("Beams");
    casts.AddLine();
    casts.SetCalculation("3");
    casts.names->MoveFirst();
    ASSERT_TRUE(casts.names->FindValue("Description", "New Calc"));
    // Moving the names cursor is not enough: Choose makes the found side cast the current one, so
    // that New Calc is deleted and not Beams, which was added last.
    casts.Choose();
    casts.DeleteSideCast();
    EXPECT_EQ(Casts(), QStringList({"cast|Beams|3", "calc|3|3"}));
}

TEST_F(SideCastTest, MadeFromAnItemsTotal) {
    Item("A1", "m3", "", {{1, "2", 2, 1.5, 2, 1}});
    Open();
    Arrive("A1");
    NewSideCast("Wall", 4);
    {
        // The script covers two calls. The first gives a name that differs from Wall only in case
        // and is refused, the second is cancelled. Both return 0 and add nothing.
        ui::ScriptedAnswers answers;
        answers.ExpectInput("Please enter the name of the new sidecast", QString("WALL"))
            .Expect("This sidecast already exists. Please try again", ui::vbOK)
            .ExpectInput("Please enter", std::nullopt);
        EXPECT_EQ(CreateSidecastFromDim(*sheet, bill->conData()), 0);
        EXPECT_EQ(CreateSidecastFromDim(*sheet, bill->conData()), 0);
        EXPECT_EQ(answers.Log().value(0).title, "New Sidecast");
    }
    EXPECT_EQ(Casts(), QStringList{"cast|Wall|4"});
    ui::ScriptedAnswers answers;
    answers.ExpectInput("Please enter", QString("Pat's beam"));
    const qint32 id = CreateSidecastFromDim(*sheet, bill->conData());
    EXPECT_GT(id, 0);
    EXPECT_EQ(Rows("SELECT Description, [Value] FROM tblWasteNames WHERE ItemID = " + QString::number(id)),
              QStringList{"Pat's beam|6"});
    // The item's total, 2 x 1.5 x 2 x 1 = 6, becomes the single line of the new side cast, so its
    // value still equals the sum of its lines.
    EXPECT_EQ(Rows("SELECT Calculation, Result FROM tblWasteCalcs WHERE LinkID = " + QString::number(id)),
              QStringList{"6|6"});
}

TEST_F(SideCastTest, AValueIntoAColumnLinkedOrNot) {
    Item("A1", "m3", "", {{1, "1", 1, 2, 2, 2}});
    Open();
    Arrive("A1");
    const qint32 id = NewSideCast("Cover", 0.05);
    Current(1);
    AndOnSidecast andOn(*sheet, bill->conData());
    andOn.column = kDimC;
    // Without a link the value is copied and the side cast's name goes into the note, while the
    // link columns stay empty.
    andOn.link = false;
    andOn.Run({id});
    EXPECT_EQ(DimRows("A1"), QStringList{"1|1|1|2|2|0.05"});
    EXPECT_EQ(Links(), QStringList{"||||||Cover"});
    andOn.link = true;
    andOn.column = kDimTimesIn;
    andOn.Run({id});
    EXPECT_EQ(DimRows("A1"), QStringList{"1|0.05|0.05|2|2|0.05"});
    // LinkType has one place each for A, B, C and Times In, and an O marks a column that follows a
    // side cast. For Times In that is the fourth place, with the ID in LinkD.
    EXPECT_EQ(Links(), QStringList{"XXXO||||" + QString::number(id) + "|Sidecast|Cover"});
    EXPECT_TRUE(DimsChanged);
}

// Run puts the first side cast into the current row and each further one into the row after,
// adding unit rows when the item has no more. A side cast that is declined or has no value still
// uses up its row.
TEST_F(SideCastTest, SeveralSideCastsGoDownTheRows) {
    Item("A1", "m3", "", {{1, "1", 1, 1, 1, 1}, {2, "1", 1, 1, 1, 1}});
    Open();
    Arrive("A1");
    Run("UPDATE tblCalculations SET LinkType = 'XXBX', Link = 5 WHERE OrderNo = 2");
    const qint32 a = NewSideCast("A", 2), b = NewSideCast("B", 3), none = NewSideCast("None", QVariant());
    // The link was written by SQL behind the open recordset, so the rows are read again before one
    // is made current.
    sheet->cCalcs->Requery();
    Current(2);
    AndOnSidecast andOn(*sheet, bill->conData());
    andOn.column = kDimB;
    {
        // No for the first (its B follows a link): its row stays; the second still goes to the next row.
        ui::ScriptedAnswers answers;
        answers.Expect("This calculation is already linked.  Do you want to break this link?", ui::vbNo);
        andOn.Run({a, b});
    }
    // Row 2 keeps its B after the No, and the second side cast's 3 goes into the added row 3.
    EXPECT_EQ(DimRows("A1"), QStringList({"1|1|1|1|1|1", "2|1|1|1|1|1", "3|1|1|1|3|1"}));
    {
        // A side cast without a value is skipped, its row left as it was; an "O" at the column asks nothing.
        ui::ScriptedAnswers answers;
        answers.Expect("Invalid value in sidecast", ui::vbOK);
        Current(3);
        andOn.Run({a, none, b});
    }
    // Row 3 takes 2, row 4 is added for the side cast without a value and keeps its 1s, and row 5
    // takes 3.
    EXPECT_EQ(DimRows("A1"),
              QStringList({"1|1|1|1|1|1", "2|1|1|1|1|1", "3|1|1|1|2|1", "4|1|1|1|1|1", "5|1|1|1|3|1"}));
}

// UpdateBill works through the whole bill: no item has been arrived at, yet the linked rows of
// both are changed and their quantities written.
TEST_F(SideCastTest, UpdateBillCarriesValuesIntoLinkedColumnsAndQuantities) {
    Item("A1", "m3", "", {{1, "1", 1, 2, 2, 2}});
    Item("A2", "m", "", {{1, "1", 1, 5, 1, 1}});
    Open();
    const qint32 empty = NewSideCast("Empty", QVariant()), three = NewSideCast("Three", 3);
    // The rows are picked by their A values, 2 and 5, which differ between the two items.
    Run("UPDATE tblCalculations SET LinkType = 'XOXX', LinkB = " + QString::number(empty) + " WHERE A = 2");
    Run("UPDATE tblCalculations SET LinkType = 'OXXX', LinkA = " + QString::number(three) + " WHERE A = 5");
    ui::ScriptedAnswers answers;
    answers.Expect("Sidecasts updated", ui::vbOK);
    EXPECT_EQ(SideCasts::UpdateBill(*bill), 0);
    // The mask 0x70 picks the icon out of the message box flags, leaving the buttons aside.
    EXPECT_EQ(answers.Log().value(0).buttons & 0x70, ui::vbInformation);
    // A linked side cast without a value sets its column to 1, which leaves the product to the
    // other factors: 1 x 2 x 1 x 2 = 4. In A2 the linked A goes from 5 to 3, and so does the
    // quantity.
    EXPECT_EQ(DimRows("A1"), QStringList{"1|1|1|2|1|2"});
    EXPECT_EQ(DimRows("A2"), QStringList{"1|1|1|3|1|1"});
    EXPECT_EQ(Quantities("A1"), "4|4");
    EXPECT_EQ(Quantities("A2"), "3|3");
}

} // namespace
