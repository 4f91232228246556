#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "shell/frmMsg.h"

#include <QFontMetricsF>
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

// The message stays one line across the label: set smaller when long, shortened in the middle when longer
// still, never wrapped; the label keeps the whole text.
TEST(frmMsg, TheMessageIsOneLineThatFitsTheLabel) {
    const QString longName = "Reading " + QString("Quantity surveyors' projects ").repeated(4) +
                             "archive.mdb - Please wait (12 s)";
    ShowProgressWindow(longName, 0);
    QLabel* label = frmMsg::Instance().lblMsg;
    EXPECT_EQ(label->text(), longName);
    const int width = label->contentsRect().width();
    const QFont font = label->font();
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
            EXPECT_TRUE(line.text.startsWith("Reading Quantity")) << line.text.toStdString();
            EXPECT_TRUE(line.text.endsWith("(12 s)")) << line.text.toStdString();
        }
    }
    UnloadProgressWindow();
}

} // namespace
