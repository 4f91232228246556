// Window positions in the settings and a name/value store, centring, the topmost band, the title bar, help,
// the timed wait and toolbar ids.

#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/settings/Settings.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Points the settings at a temporary folder, so the tests neither read nor change the user's own.
// TearDown runs before the members are destroyed, so the store lets go of the folder before it is
// deleted.
struct Settings : ::testing::Test {
    testsupport::TempDir dir;
    QWidget form;
    void SetUp() override {
        settings::SetStoreFolder(dir.path());
        form.setObjectName("frmDimensions");
        form.setGeometry(100, 80, 400, 300);
        form.show();
        // Lets the window system handle the show before a test reads or changes the geometry.
        QApplication::processEvents();
    }
    void TearDown() override { settings::SetStoreFolder({}); }
};

TEST_F(Settings, SavedPositionsRoundTripInTwipsAndAMaximisedWindowKeepsTheNormalOne) {
    form.move(40, 30);
    form.resize(320, 200);
    SaveFormPosition(&form);
    // Positions are stored in twips, 15 to a pixel: 320 pixels become 4800 and 200 become 3000.
    // Left is computed from the actual x because the window system may not place the form exactly
    // where asked.
    EXPECT_EQ(GetSetting("frmDimensions", "Left"), QString::number(form.x() * 15));
    EXPECT_EQ(GetSetting("frmDimensions", "Width"), "4800");
    EXPECT_EQ(GetSetting("frmDimensions", "Height"), "3000");

    form.showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(form.isMaximized());
    SaveFormPosition(&form);
    EXPECT_EQ(GetSetting("frmDimensions", "Width"), "4800");

    form.showNormal();
    // Moves the form away from the saved values, so that the checks below can only pass if the
    // restore applies them.
    form.move(0, 0);
    form.resize(100, 100);
    SaveSetting("frmDimensions", "Left", "abc"); // not a number: Left stays, the others apply
    SaveSetting("frmDimensions", "Top", "1500");
    RestoreFormPosition(&form);
    EXPECT_EQ(form.x(), 0);
    // 1500 twips / 15 = 100 pixels.
    EXPECT_EQ(form.y(), 100);
    EXPECT_EQ(form.width(), 320);
    EXPECT_EQ(form.height(), 200);
}

TEST_F(Settings, PositionGoesIntoANameValueStoreWhateverTheState) {
    const QString path = dir.file("bill.dvp");
    jet::CreateDatabase(path);
    auto con = jet::Connection::Create();
    con->Open(path);
    con->Execute("CREATE TABLE tblOptions (ItemID COUNTER PRIMARY KEY, Name TEXT(50), [Value] TEXT(255))");
    auto store = jet::Recordset::Create();
    store->Open("SELECT * FROM tblOptions", con);
    form.resize(300, 150);
    form.showMaximized();
    QApplication::processEvents();
    // Unlike SaveFormPosition, this writes the current size even when maximised, which the width
    // check at the end confirms.
    SaveFormPositionToOptions(store, &form);
    auto check = jet::Recordset::Create();
    // Sorting by the counter column shows the order in which the rows were added.
    check->Open("SELECT Name, [Value] FROM tblOptions ORDER BY ItemID", con, true);
    QStringList names;
    for (; !check->Eof(); check->MoveNext())
        names << check->Value("Name").toString();
    EXPECT_EQ(names, QStringList({"left", "top", "width", "height"}));
    EXPECT_EQ(GetInfoValue(store, "width").toInt(), form.width() * 15);
}

TEST_F(Settings, CentreTopmostAndTitleBar) {
    form.resize(300, 200);
    CenterForm(&form);
    const QRect screen = form.screen()->geometry();
    // Centring uses the whole screen, not just the area left free by panels: at a width of 1920
    // the left edge is (1920 - 300) / 2 = 810.
    EXPECT_EQ(form.x(), (screen.width() - 300) / 2);
    EXPECT_EQ(form.y(), (screen.height() - 200) / 2);
    EXPECT_EQ(form.size(), QSize(300, 200));

    const QRect before = form.geometry();
    // -1 sets the topmost flag and -2 removes it. Qt hides a window when its flags change, so the
    // helper has to show it again at the same place, which the next checks cover.
    EXPECT_NE(SetTopMost(&form, -1), 0);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), before);
    SetTopMost(&form, -2);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    form.setWindowTitle("Dimensions");
    // The full set of flags is kept, so that turning the title bar back on can be checked to
    // restore all of them and not just remove the frameless one.
    const Qt::WindowFlags flags = form.windowFlags() | Qt::WindowMinMaxButtonsHint;
    form.setWindowFlags(flags);
    ShowTitleBar(&form, false);
    EXPECT_TRUE(form.windowTitle().isEmpty());
    // The hidden title waits in the "Tag" property, from which the second call brings it back.
    EXPECT_EQ(form.property("Tag").toString(), "Dimensions");
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    ShowTitleBar(&form, true);
    EXPECT_EQ(form.windowTitle(), "Dimensions");
    EXPECT_EQ(form.windowFlags(), flags);
    EXPECT_EQ(form.geometry(), before);
}

// Qt calls a URL handler by its slot name, so this has to be a QObject with a real slot.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

} // namespace

TEST(Help, MissingFileShowsNothingAndAnExistingOneOpensWithTheDesktop) {
    testsupport::TempDir dir;
    UrlRecorder recorder;
    // Catches file URLs so that no desktop program starts. The handler must be unset while
    // recorder still exists.
    QDesktopServices::setUrlHandler("file", &recorder, "Open");
    EXPECT_FALSE(ShowHelp(dir.file("dvp.chm"), nullptr, 0));
    EXPECT_FALSE(ShowHelp(QString(), nullptr, 0));
    QFile help(dir.file("dvp.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    EXPECT_TRUE(ShowHelp(dir.file("dvp.chm"), nullptr, 0));
    QDesktopServices::unsetUrlHandler("file");
    // A single entry also proves that the two refused calls opened nothing.
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0].toLocalFile(), dir.file("dvp.chm"));
}

TEST(Wait, RunsTheEventPumpAndLastsAtLeastTheTimeAsked) {
    // The variable is removed for the timed part, since it would cut the wait short, and its old
    // value is restored at the end.
    const QByteArray noPauses = qgetenv("DV_NO_PAUSES");
    qunsetenv("DV_NO_PAUSES");
    bool pumped = false;
    // A timer of 0 ms fires only when events are processed, so the flag proves that the pump ran.
    QTimer::singleShot(0, [&] { pumped = true; });
    WaitSeconds(0);
    EXPECT_TRUE(pumped); // the pump runs at least once

    QElapsedTimer clock;
    clock.start();
    WaitSeconds(0.05);
    EXPECT_GE(clock.elapsed(), 50);

    // The test programs run without the pauses: the pump still runs once.
    qputenv("DV_NO_PAUSES", "1");
    pumped = false;
    QTimer::singleShot(0, [&] { pumped = true; });
    clock.restart();
    WaitSeconds(5);
    EXPECT_TRUE(pumped);
    // Five seconds were asked for, so finishing sooner shows that the pause was skipped.
    EXPECT_LT(clock.elapsed(), 5000);
    // A null value means the variable was not set, so it is removed again rather than left behind
    // empty.
    if (noPauses.isNull())
        qunsetenv("DV_NO_PAUSES");
    else
        qputenv("DV_NO_PAUSES", noPauses);
}

TEST(Toolbar, NextToolIdIsOneAboveTheHighest) {
    EXPECT_EQ(NextToolID({}), 1);
    // The highest number stands in the middle, so taking the last one or counting the entries
    // would fail.
    EXPECT_EQ(NextToolID({3, 250, 17}), 251);
}

#include "formpos_test.moc"
