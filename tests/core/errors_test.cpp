/*
 * Checks how errors are shown and kept. ReportError puts one question to the user, empties the
 * last-error globals when it returns, and ends the program on Yes, which CatchEndProgram turns
 * into an exception. ScriptedAnswers supplies the replies in the order they are expected and logs
 * each prompt for closer checks. The globals and the kept error lines outlast a single test, so
 * each test sets or clears those it depends on.
 */
#include "FakeServices.h"
#include "core/mdlGlobal.h"
#include "platform/ui/ScriptedAnswers.h"

#include <gtest/gtest.h>

namespace {

struct EndProgramCalled {
    int code;
};

// Turns the program's end into an exception the test can see.
class CatchEndProgram {
    // Must be declared before installed_, which holds its address. Members are destroyed in
    // reverse order, so the replacement is taken out before it disappears.
    testsupport::ThrowingProgramEnding<EndProgramCalled> ending_;
    testsupport::Installed<ProgramEnding> installed_{&ending_};
};

} // namespace

TEST(ReportError, AsksTheQuestionAndNoReturnsToTheCaller) {
    // Here the guard is a precaution: if No were handled as Yes, the test would fail with an
    // exception instead of the test program ending.
    CatchEndProgram guard;
    LastErrorText = "x";
    LastErrorModule = "frmBill";
    LastErrorProcedure = "Form Activate";
    ui::ScriptedAnswers s;
    s.Expect("Do you want to Quit?", ui::vbNo).Expect("Error number 3021", ui::vbNo);
    ReportError(-2147217900, "x", "P", "M", "Recordset failed SELECT 1");
    ReportError(3021, "No current record.", "LoadData", "frmDimensions");
    ASSERT_EQ(s.Log().size(), 2);
    EXPECT_EQ(s.Log()[0].prompt, "An Error occured. x Error number -2147217900 in procedure P in module M. "
                                 "Recordset failed SELECT 1 At line number: 0 Do you want to Quit?");
    EXPECT_EQ(s.Log()[0].buttons, ui::vbCritical + ui::vbYesNo);
    EXPECT_EQ(s.Log()[0].title, "Dunvary");
    // The two spaces after the module are where the additional text goes; with none given, only
    // its separators remain.
    EXPECT_TRUE(
        s.Log()[1].prompt.contains("in module frmDimensions.  At line number: 0 Do you want to Quit?"));
    EXPECT_TRUE(LastErrorText.isEmpty());
    EXPECT_TRUE(LastErrorModule.isEmpty());
    EXPECT_TRUE(LastErrorProcedure.isEmpty());
}

TEST(ReportError, NumberZeroShowsNothingAndEmptiesTheKeptTexts) {
    LastErrorText = "old";
    LastErrorModule = "m";
    LastErrorProcedure = "p";
    ui::ScriptedAnswers s; // any question would fail the test
    ReportError(0, "ignored", "P", "M");
    EXPECT_TRUE(s.Log().isEmpty());
    EXPECT_TRUE(LastErrorText.isEmpty());
    EXPECT_TRUE(LastErrorModule.isEmpty());
    EXPECT_TRUE(LastErrorProcedure.isEmpty());
}

TEST(ReportError, YesEndsTheProgram) {
    CatchEndProgram guard;
    ui::ScriptedAnswers s;
    s.Expect("Error number 5 in procedure Main in module mdGlobal.", ui::vbYes);
    EXPECT_THROW(ReportError(5, "Invalid procedure call", "Main", "mdGlobal", "", 12), EndProgramCalled);
    EXPECT_TRUE(s.Log()[0].prompt.contains("At line number: 12 "));
}

TEST(ShowErrBox, DescriptionAndNumberInBrackets) {
    ui::ScriptedAnswers s;
    // An empty description still leaves the space before the bracket.
    s.Expect("Disk full (61)", ui::vbOK).Expect(" (-2147467259)", ui::vbOK);
    ShowErrBox(61, "Disk full");
    ShowErrBox(jet::Error{jet::kErrUnspecified, ""});
    EXPECT_EQ(s.Log()[0].buttons, ui::vbCritical + ui::vbOKOnly);
    EXPECT_EQ(s.Log()[1].prompt, " (-2147467259)");
}

TEST(AddErrorLine, KeepsLinesInOrderUntilCleared) {
    // Lines kept by earlier tests would otherwise appear in the final comparison.
    ClearErrorLines();
    struct SeenLines : ErrorListWindow {
        QStringList lines;
        void ShowErrorLine(const QString& line) override { lines << line; }
    } seen;
    {
        // The inner scope removes the window again, so the line added after it reaches
        // ErrorLines() but not seen.
        testsupport::Installed<ErrorListWindow> installed(&seen);
        AddErrorLine("Unable to open resource library", "Resource Library");
        AddErrorLine("second", "src");
    }
    AddErrorLine("after", "src");
    const QStringList expected = {"Unable to open resource library Resource Library", "second src"};
    EXPECT_EQ(seen.lines, expected) << "a line added without an error list window is only kept";
    EXPECT_EQ(ErrorLines(), expected + QStringList{"after src"});
    ClearErrorLines();
    EXPECT_TRUE(ErrorLines().isEmpty());
}

TEST(ReportError, TheLastErrorTextPassedInIsShown) {
    CatchEndProgram guard;
    LastErrorText = "No such table: tblRates";
    ui::ScriptedAnswers s;
    s.Expect("No such table: tblRates Error number", ui::vbNo);
    // The argument is the very global that ReportError empties. If it were emptied before the
    // prompt is built, the text would be missing and the expected question would not match.
    ReportError(-2147217865, LastErrorText, "LoadData", "frmBill");
    EXPECT_TRUE(LastErrorText.isEmpty());
}
