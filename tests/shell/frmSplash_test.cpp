/*
 * Checks what the splash window says and what closes it. The first two tests call the text
 * functions alone and need no window. The others go through a fixture that sets the global
 * VersionNumber before each test and, after it, unloads the splash and puts the number back to 0.
 * Mouse and key events are sent straight to a widget and handled before the sender returns, so the
 * next line can already ask LoadedSplash() for the outcome.
 */
#include "core/mdlGlobal.h"
#include "platform/os/Os.h"
#include "shell/frmSplash.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

TEST(frmSplash, VersionLinesCarryBetaOnlyOnTheSplashAndOnlyForARevision) {
    struct Case {
        int major, minor, revision;
        const char* splash;
        const char* about;
    };
    const Case cases[] = {
        {11, 60, 0, "Version 116000", "Version 116000"},
        {11, 60, 1, "BETA - Version 116001", "Version 116001"},
        {12, 5, 10, "BETA - Version 120510", "Version 120510"},
    };
    for (const Case& c : cases) {
        // The parts become one decimal number, two digits each for minor and revision: 12, 5, 10
        // gives 120000 + 500 + 10 = 120510.
        const int number = os::ComposeVersionNumber(c.major, c.minor, c.revision);
        EXPECT_EQ(SplashVersionLine(number, c.revision), c.splash);
        EXPECT_EQ(AboutVersionLine(number), c.about);
    }
}

TEST(frmSplash, DisclaimerIsTwoSentencesOnTwoLines) {
    const QStringList parts = DisclaimerText().split("\r\n");
    // Stops here unless there are two parts, since parts[1] is read below.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].contains("protected")) << parts[0].toStdString();
    EXPECT_TRUE(parts[1].contains("penalties")) << parts[1].toStdString();
}

// A click as the window system delivers it: press and release at a point of the widget.
void Click(QWidget* w, QPoint at = QPoint(2, 2)) {
    const QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, {});
    // The last button argument is the state after the event: left held during the press, nothing
    // held after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, {}, {});
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

void Key(QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, {}, text);
    QApplication::sendEvent(w, &press);
}

struct frmSplashTest : ::testing::Test {
    frmSplashTest() { VersionNumber = os::VersionNumber(); }
    ~frmSplashTest() override {
        UnloadSplash();
        VersionNumber = 0;
    }
    static frmSplash& Shown() {
        ShowSplash(nullptr);
        EXPECT_NE(LoadedSplash(), nullptr);
        return *LoadedSplash();
    }
};

TEST_F(frmSplashTest, LoadFillsTheLabels) {
    frmSplash& s = Shown();
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.lblProductName->text(), "Dunvary");
    EXPECT_EQ(s.lblProductName->font().pointSize(), 20);
    // The system it runs on, not another's versions.
    EXPECT_EQ(s.Version->text(), "For Linux");
    EXPECT_EQ(s.lblPlatform->text(), QSysInfo::prettyProductName());
    EXPECT_FALSE(s.lblPlatform->text().contains("Win"));
    EXPECT_EQ(s.lblVersion->text(), SplashVersionLine(os::VersionNumber(), os::VersionRevision()));
    EXPECT_EQ(s.lblWarning->text(), DisclaimerText());
    EXPECT_EQ(s.lblWarning->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(s.Image1->pixmap().isNull());
    EXPECT_FALSE(s.imgLogo->pixmap().isNull());
}

// Qt hands a mouse event that a widget ignores on to its parent, so a click on a label could reach
// the frame; the splash must stay loaded all the same. Shown() is called anew for each event
// because an earlier one may have closed the window.
TEST_F(frmSplashTest, AKeyOrAClickOnTheBareFrameClosesItButNotAClickOnALabel) {
    Click(Shown().lblVersion);
    EXPECT_NE(LoadedSplash(), nullptr) << "labels and pictures do not react";
    Click(Shown().Image1);
    EXPECT_NE(LoadedSplash(), nullptr);

    Click(Shown().Frame1, QPoint(5, 200));
    EXPECT_EQ(LoadedSplash(), nullptr);
    UnloadSplash(); // start-up later finds no splash to unload

    Key(&Shown(), Qt::Key_Shift, QString());
    EXPECT_NE(LoadedSplash(), nullptr) << "a key that types nothing";
    Key(&Shown(), Qt::Key_A, "a");
    EXPECT_EQ(LoadedSplash(), nullptr);
}

} // namespace
