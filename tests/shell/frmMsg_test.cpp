#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "shell/frmMsg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(frmMsg, ShowsTheWorkAndAbortOnlyAsksToStop) {
    AbortRequested = false;
    ShowProgressWindow("Fetching your printer template. Please wait", 50);
    ASSERT_TRUE(frmMsg::IsLoaded());
    frmMsg& f = frmMsg::Instance();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Message");
    EXPECT_EQ(f.lblMsg->text(), "Fetching your printer template. Please wait");
    EXPECT_EQ(f.ProgressBar1->value(), 50);
    EXPECT_EQ(f.ProgressBar1->maximum(), 100);

    f.cmdAbort->click();
    EXPECT_TRUE(AbortRequested);
    EXPECT_TRUE(frmMsg::IsLoaded()) << "the operation unloads it, not the button";

    UnloadProgressWindow();
    EXPECT_FALSE(frmMsg::IsLoaded());
    EXPECT_FALSE(IsFormLoaded("frmMsg"));
    UnloadProgressWindow(); // unloading it again does nothing
    AbortRequested = false;
}

} // namespace
