// The commands that follow the Create Report dialog closed without a run, clicked through the command
// handler: they run as if the dialog had never been open.
#include "BillCommandsFixture.h"

#include "platform/ui/ScriptedAnswers.h"
#include "report/frmReportPrint2.h"

#include <QPushButton>

namespace {

using billcmdfx::BillCommandsTest;

struct AfterReportCloseTest : BillCommandsTest {
    // Create Report on the open bill, closed with its Close button before anything was printed.
    void CloseCreateReport() {
        frmReportPrint2 f(path);
        f.show();
        f.cmdClose->click();
        ASSERT_TRUE(f.isHidden());
    }

    // A document at `file` holding one item coded OLD: a bill or a library by its extension.
    void OldDocument(const QString& file) {
        if (file.endsWith(".dvp"))
            clsDBManagement().CreateBill(file);
        else
            clsDBManagement().CreateDescLibrary(file);
        Run({"INSERT INTO tblMainData ([Primary Code]) VALUES ('OLD')"}, file);
    }
};

// File > New over an existing document, answered Yes: the old one gives way to a new, empty one, which opens.
TEST_F(AfterReportCloseTest, NewBillOrLibraryOverAnExistingOneMakesTheNewOne) {
    const struct {
        const char* tool;
        const char* file;
    } cases[] = {{"tDescriptionLibrary", "Civils.dvl"}, {"tBill", "other.dvp"}};
    for (const auto& c : cases) {
        OpenBill();
        const QString file = dir.file(c.file);
        OldDocument(file);
        CloseCreateReport();
        ui::ScriptedAnswers answers;
        answers.ExpectSave(file).Expect("This file already exists. Overwrite?", ui::vbYes);
        Click(c.tool);
        EXPECT_EQ(answers.Remaining(), 0) << c.tool;
        EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join(" | ").toStdString();
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData", file), QStringList{"0"}) << c.tool;
        EXPECT_EQ(file.endsWith(".dvl") ? CurrentDescLibPath : CurrentBillPath, file) << c.tool;
        CloseBills();
    }
}

// The analysis runs on the first click; so does the lower grid's copy of an item with its rates (its own
// test folder covers that with a stop left behind).
TEST_F(AfterReportCloseTest, ResourceAnalysisRunsOnTheFirstClick) {
    OpenBill();
    CloseCreateReport();
    ui::ScriptedAnswers answers;
    answers.Expect("This bill has no resourced items", ui::vbOK);
    Click("resanalysis");
    EXPECT_EQ(answers.Remaining(), 0);
}

} // namespace
