// What the lower subsystems reach through interfaces that the higher ones implement: after the program's
// installer ran, none is missing.
#include "app/Program.h"
#include "bill/BillLowerGrid.h"
#include "bill/MarkupWindows.h"
#include "core/AppWindows.h"
#include "core/ErrorReporting.h"
#include "core/MainToolbar.h"
#include "library/LibraryMainWindow.h"
#include "report/BillWorkbookSteps.h"
#include "report/RateExplosion.h"
#include "report/ReportDispatch.h"
#include "report/ReportPrinter.h"
#include "shell/CommandWindows.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallServices, EveryInterfaceHasItsImplementation) {
    InstallServices();
    EXPECT_NE(Service<StartupWindows>::Get(), nullptr);
    EXPECT_NE(Service<FeedbackWindows>::Get(), nullptr);
    EXPECT_NE(Service<DocumentWindows>::Get(), nullptr);
    EXPECT_NE(Service<MarkupWindows>::Get(), nullptr);
    EXPECT_NE(Service<ReportOutputs>::Get(), nullptr);
    EXPECT_NE(Service<BillWorkbookSteps>::Get(), nullptr);
    EXPECT_NE(Service<RateExplosion>::Get(), nullptr);
    EXPECT_NE(Service<MainToolbar>::Get(), nullptr);
    EXPECT_NE(Service<LibraryMainWindow>::Get(), nullptr);
    EXPECT_NE(Service<ReportPrinter>::Get(), nullptr);
    EXPECT_NE(Service<CommandWindows>::Get(), nullptr);
    EXPECT_NE(Service<LowerGridMaker>::Get(), nullptr);
}

// The error list window installs itself when the main window loads, so that lines of an earlier step of
// start-up are only kept; the program ends at once, as no ending is installed.
TEST(InstallServices, LeavesTheErrorListToTheMainWindowAndEndsAtOnce) {
    InstallServices();
    EXPECT_EQ(Service<ErrorListWindow>::Get(), nullptr);
    EXPECT_EQ(Service<ProgramEnding>::Get(), nullptr);
}

} // namespace
