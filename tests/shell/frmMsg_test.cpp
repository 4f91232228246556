/*
 * Checks the progress window through the helpers that long operations call. ShowProgressWindow
 * loads the window, or takes over the one already there, with a message, a percentage and an
 * optional stop; Abort merely marks that stop as requested, and the operation itself has to unload
 * the window. The last test checks FitProgressLine, which chooses the font size and the shortened
 * text for a message.
 */
#include "core/FormHelpers.h"
#include "shell/frmMsg.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(frmMsg, ShowsTheWorkAndAbortOnlyAsksItsOwnRunToStop) {
    // The second stop is never handed to the window and serves to show that Abort touches no other
    // run.
    const os::RunStop stop, other;
    ShowProgressWindow("Converting your bill of Quantities - Please wait", 50, &stop);
    ASSERT_TRUE(frmMsg::IsLoaded());
    frmMsg& f = frmMsg::Instance();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Message");
    EXPECT_EQ(f.lblMsg->text(), "Converting your bill of Quantities - Please wait");
    EXPECT_EQ(f.ProgressBar1->value(), 50);
    EXPECT_EQ(f.ProgressBar1->maximum(), 100);
    EXPECT_TRUE(f.cmdAbort->isVisible());

    f.cmdAbort->click();
    EXPECT_TRUE(stop.Requested());
    EXPECT_FALSE(other.Requested()) << "a stop belongs to the run that handed it";
    EXPECT_TRUE(frmMsg::IsLoaded()) << "the operation unloads it, not the button";

    UnloadProgressWindow();
    EXPECT_FALSE(frmMsg::IsLoaded());
    EXPECT_FALSE(IsFormLoaded("frmMsg"));
    UnloadProgressWindow(); // unloading it again does nothing

    // The next run starts with its own stop, unrequested.
    const os::RunStop next;
    ShowProgressWindow("Reading Old.mdb - Please wait (1 s)", 0, &next);
    EXPECT_FALSE(next.Requested());
    UnloadProgressWindow();
}

// Work that cannot be stopped hands no stop, and its window offers no Abort.
TEST(frmMsg, WorkThatCannotBeStoppedShowsNoAbort) {
    const os::RunStop earlier;
    ShowProgressWindow("Reading Old.mdb - Please wait (1 s)", 0, &earlier);
    // Shown again with no unload between: the null stop must replace the earlier one as well as
    // hide the button.
    ShowProgressWindow("Fetching your printer template. Please wait", 50, nullptr);
    frmMsg& f = frmMsg::Instance();
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.cmdAbort->isVisible());
    // The button is hidden, so its handler is called directly; with no stop held it has to do
    // nothing.
    f.cmdAbort_Click();
    EXPECT_FALSE(earlier.Requested()) << "the window no longer holds the earlier run's stop";
    UnloadProgressWindow();
}

// The message stays one line across the label: set smaller when long, shortened in the middle when longer
// still, never wrapped; the label keeps the whole text.
TEST(frmMsg, TheMessageIsOneLineThatFitsTheLabel) {
    // Four repeats of 29 characters bring the message to 156, too long for the label even in the
    // smallest font.
    const QString longName = "Reading " + QString("Quantity surveyors' projects ").repeated(4) +
                             "archive.mdb - Please wait (12 s)";
    ShowProgressWindow(longName, 0, nullptr);
    QLabel* label = frmMsg::Instance().lblMsg;
    EXPECT_EQ(label->text(), longName);
    const int width = label->contentsRect().width();
    const QFont font = label->font();
    // Each case names the expected outcome: whether the font shrinks, and whether the text stays
    // complete. Shrinking comes first, and the text is cut only when 7 points is still too wide.
    const struct {
        QString message;
        bool smaller, whole;
    } cases[] = {{"Please wait", false, true},
                 {"Converting your bill of Quantities - Please wait", true, true},
                 {longName, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const ProgressLine line = FitProgressLine(c.message, font, width);
        EXPECT_LE(QFontMetricsF(line.font).horizontalAdvance(line.text), width);
        EXPECT_GE(line.font.pointSizeF(), 7);
        EXPECT_EQ(line.font.pointSizeF() < font.pointSizeF(), c.smaller);
        EXPECT_EQ(line.text == c.message, c.whole);
        if (!c.whole) {
            // A cut in the middle keeps both the start of the name and the elapsed time at the end
            // readable.
            EXPECT_TRUE(line.text.startsWith("Reading Quantity")) << line.text.toStdString();
            EXPECT_TRUE(line.text.endsWith("(12 s)")) << line.text.toStdString();
        }
    }
    UnloadProgressWindow();
}

} // namespace
