// The check window on a project made by the program's own creator (the calculation tests' fixture).
#include "../calc/check_fixture.h"
#include "core/FormHelpers.h"
#include "platform/ui/ScriptedAnswers.h"
#include "shell/frmVerifyCalcs.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// Adds the global CurrentBillPath, from which Load() learns the project to check. It is cleared
// before the base fixture takes its project down.
struct frmVerifyCalcsTest : checkfx::BillTest {
    void TearDown() override {
        CurrentBillPath.clear();
        checkfx::BillTest::TearDown();
    }
    static QStringList Lines(const frmVerifyCalcs& f) {
        QStringList out;
        for (int i = 0; i < f.List1->count(); ++i)
            out << f.List1->item(i)->text();
        return out;
    }
};

// The row says 2+4 but stores 5. The check works the expression out to 6, writes that back to
// TimesInVal and logs the item between the start and finish lines, which makes four lines in all.
TEST_F(frmVerifyCalcsTest, LogsTheCorrectedItemOfABadRow) {
    const qint32 item = Item("B1", "Blockwork", "m2", "7", "7");
    Dim(item, "2+4", 5, 2, 1); // stored 5 for 2+4
    CurrentBillPath = path_;

    ui::ScriptedAnswers answers;
    std::unique_ptr<frmVerifyCalcs> f = frmVerifyCalcs::Load();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "Dimension Calculation Check");
    ASSERT_TRUE(f->conVerify && f->conVerify->IsOpen()) << "its own connection, open while it is";
    const QStringList log = Lines(*f);
    // Stops the test on any other count, as the lines are read by index below.
    ASSERT_EQ(log.size(), 4) << log.join("\n").toStdString();
    EXPECT_TRUE(log[0].startsWith("Start of calculation check at "));
    EXPECT_EQ(log[1], "B1 Blockwork");
    EXPECT_EQ(log[2], "Errors detected and corrected");
    EXPECT_TRUE(log[3].startsWith("Finished checking at "));
    EXPECT_EQ(Row("SELECT TimesInVal FROM tblCalculations"), "6");

    // A second reference to the connection, so that its state can still be asked once the window
    // has closed.
    jet::ConnectionPtr own = f->conVerify;
    f->cmdClose->click();
    EXPECT_FALSE(own->IsOpen());
    EXPECT_TRUE(BillConnection->IsOpen()) << "the bill's connection is not the window's";
}

TEST_F(frmVerifyCalcsTest, ACleanBillLogsTwoLines) {
    const qint32 item = Item("A1", "Walls", "m2", "12", "12", "5.50", 5.5);
    // Everything agrees here: "2" is stored as 2, and 2 x 2 x 3 = 12 is the quantity the item
    // carries. Nothing is corrected, so only the start and finish lines remain.
    Dim(item, "2", 2, 2, 3);
    CurrentBillPath = path_;
    std::unique_ptr<frmVerifyCalcs> f = frmVerifyCalcs::Load();
    ASSERT_TRUE(f);
    EXPECT_EQ(Lines(*f).size(), 2) << Lines(*f).join("\n").toStdString();
}

TEST_F(frmVerifyCalcsTest, AProjectThatCannotBeOpenedIsSaidAndTheWindowNeverShows) {
    // Two ways to fail: no path at all, and a path where no file exists. The path goes into the
    // message as it is, so the empty one leaves two blanks in a row after "to".
    for (const QString& bad : {QString(), dir_.file("gone.dvp")}) {
        CurrentBillPath = bad;
        // Filled beforehand so that the check below proves the text is cleared, not merely never
        // set.
        LastErrorText = "left over";
        ui::ScriptedAnswers answers;
        answers.Expect("Unable to connect to " + bad + " Please try again", ui::vbOK);
        EXPECT_FALSE(frmVerifyCalcs::Load());
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Log().value(0).title, "Dunvary");
        EXPECT_EQ(answers.Log().value(0).buttons, ui::vbExclamation + ui::vbOKOnly);
        EXPECT_TRUE(LastErrorText.isEmpty());
        EXPECT_FALSE(IsFormLoaded("frmVerifyCalcs"));
    }
    // The command ends there, without a further word.
    CurrentBillPath.clear();
    ui::ScriptedAnswers answers;
    answers.Expect("Unable to connect to  Please try again", ui::vbOK);
    frmVerifyCalcs::ShowCheck(nullptr);
    // One entry means the message from loading was the only one; ShowCheck adds none of its own.
    EXPECT_EQ(answers.Log().size(), 1);
}

} // namespace
