// The maintenance and program commands, clicked through the command handler.
#include "BillCommandsFixture.h"

#include "platform/ui/ScriptedAnswers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <sqlite3.h>

namespace {

using billcmdfx::BillCommandsTest;

using MaintenanceTest = BillCommandsTest;

// The quantity is stored as 99 while the dimension row gives 2 × 1.5 = 3, and 2 × 2.5 = 5 after
// the change made behind the window. The command must verify the item against its sheet, so 5
// replaces 99.
TEST_F(MaintenanceTest, UpdateClosesTheDimensionWindowAndKeepsTheCurrentItem) {
    Item("A", 0, "Heading", "", "", "");
    const qint32 item = Item("A.10", 1, "Excavate", "99", "m3", "2");
    DimAndRate(item); // 2 × 1.5 × 1 × 1
    frmBill2* w = OpenBill();
    // The second item is made current, because a re-read that fell back to the first row would
    // otherwise go unseen.
    w->cData()->MoveFirst();
    ASSERT_TRUE(w->cData()->FindValue("ItemID", item));
    Run({"UPDATE tblCalculations SET A = 2.5"}); // the sheet now totals 5
    EXPECT_EQ(w->ShowDimensions(), 0);
    ASSERT_TRUE(coldims->Item(1)->Loaded());
    ui::ScriptedAnswers answers;
    answers.Expect("Links updated", ui::vbOK);
    Click("update");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Log().value(0).buttons, ui::vbInformation);
    // The sheet keeps its place in coldims and is only unloaded, so it can still be asked here.
    EXPECT_FALSE(coldims->Item(1)->Loaded());
    EXPECT_FALSE(Tool("barProject", "dimensions")->Checked());
    EXPECT_FALSE(ui::WaitCursorShown());
    EXPECT_EQ(w->cData()->Value("ItemID").toInt(), item);
    EXPECT_EQ(w->cData()->Value("Quantity").toString(), "5"); // verified, and shown after the re-read
}

TEST_F(MaintenanceTest, ResAnalysisOfABillWithoutResourcedItemsSaysSo) {
    OpenBill();
    ui::ScriptedAnswers answers;
    answers.Expect("This bill has no resourced items", ui::vbOK);
    Click("resanalysis");
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(MaintenanceTest, ResAnalysisShowsTheWindowModallyUntilItCloses) {
    const qint32 item = Item("A.10", 1, "Excavate", "4", "m3", "2");
    Run({"CREATE TABLE tblResources ([ResID] COUNTER PRIMARY KEY, [Description] TEXT(255))",
         "INSERT INTO tblResources (ResID, Description) VALUES (3, 'Sand')",
         QString(
             "INSERT INTO tblRates (BillID, ResID, Description, ReqQuantity, SupplyQuant, BuyRate, Waste, "
             "Adjust, Discount, Composite) VALUES (%1, 3, 'Sand', 2, 1, 5, 0, 0, 0, False)")
             .arg(item)});
    OpenBill();
    QString shown;
    // The window is modal, so Click does not return while it is up. The check is queued beforehand
    // and runs from the window's own event loop; without its close() the test would hang.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        shown = w->windowTitle();
        w->close();
    });
    Click("resanalysis");
    // The title stays empty if no modal window was up when the timer fired, so this also fails
    // when nothing was shown.
    EXPECT_EQ(shown, "Resource Analysis");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MaintenanceTest, ResAnalysisShowsAFailedRebuildAndNoWindow) {
    // Composite 1 is built with 2 and composite 2 with 1, and the rate line draws on composite 1,
    // so the rebuild meets a circle.
    Run({"CREATE TABLE tblCompBuild ([ID] COUNTER PRIMARY KEY, [SID] LONG, [DID] LONG, [Squant] DOUBLE, "
         "[Composite] BIT)",
         "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (1, 2, 1, True)",
         "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (2, 1, 1, True)",
         "INSERT INTO tblRates (BillID, ResID, ReqQuantity, Composite) VALUES (1, 1, 1, True)"});
    OpenBill();
    ui::ScriptedAnswers answers;
    answers.Expect("composite 1 is built from itself (28)", ui::vbOK);
    Click("resanalysis");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0); // the analysis window's stand-in would have spoken
    // Masked, because other button flags may be set beside the critical icon.
    EXPECT_EQ(answers.Log().value(0).buttons & ui::vbCritical, ui::vbCritical);
}

// The rebuild writes into the bill: a bill another program is writing is said in words, with no error number
// and no window.
TEST_F(MaintenanceTest, ResAnalysisOnABillAnotherProgramHoldsSaysSoInWords) {
    OpenBill();
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, and the open transaction keeps it until
    // the ROLLBACK, which also drops the new table.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; CREATE TABLE theirs (a)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("The resource analysis was not made: the bill " + CurrentBill()->conData()->Path() +
                           " could not be written: another program is using the file. Close it there and "
                           "try again.",
                       ui::vbOK);
        Click("resanalysis");
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join('\n').toStdString();
        EXPECT_EQ(answers.Log().value(0).buttons, ui::vbExclamation + ui::vbOKOnly);
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    // Once it lets go the analysis runs again.
    ui::ScriptedAnswers answers;
    // The ordinary answer for this bill shows that the failed attempt left nothing in the way of
    // the next.
    answers.Expect("This bill has no resourced items", ui::vbOK);
    Click("resanalysis");
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(MaintenanceTest, UpgradeRunsOnTheCurrentBill) {
    OpenBill();
    ui::ScriptedAnswers answers;
    answers.Expect("Bill upgraded", ui::vbOK);
    Click("tUpgrade");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(MaintenanceTest, UpdatesSaysWhenNoAddressIsSetAndNoUpdatesWhenThePageCannotBeFetched) {
    SaveSetting("Defaults", "updatever", "116500");
    SaveSetting("Defaults", "updateurl", "");
    ui::ScriptedAnswers answers;
    answers.Expect("No address for updates is set, so updates cannot be checked.", ui::vbOK);
    Click("tUpdates");
    EXPECT_EQ(answers.Remaining(), 0);
    // The stored version goes back to 0 even though no check could be made.
    EXPECT_EQ(GetSetting("Defaults", "updatever"), "0");

    // A file address in a folder that does not exist makes the fetch fail without using a network.
    SaveSetting("Defaults", "updateurl", QUrl::fromLocalFile(dir.file("gone/dunvary.html")).toString());
    answers.Expect("An error has occured in the file transfer or write", ui::vbOK)
        .Expect("No updates available", ui::vbOK);
    Click("tUpdates");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(MaintenanceTest, RegisterTabNeverClaimsSuccess) {
    ui::ScriptedAnswers answers;
    answers.Expect("Not Registered", ui::vbOK);
    Click("registertab");
    EXPECT_EQ(answers.Remaining(), 0);
    // Expect also accepts a prompt that goes on after the given words, so the whole text is
    // compared here.
    EXPECT_EQ(answers.Log().value(0).prompt, "Not Registered");
    EXPECT_EQ(answers.Log().value(0).buttons, ui::vbOKOnly);
}

TEST_F(MaintenanceTest, CrogueStoresItsStateOnlyWithABillOpen) {
    bars::Tool* tool = Tool("popView", "tCrogue");
    // Starts from a known value: without a bill the tool switches on but the stored False must
    // stay.
    SaveSetting("Defaults", "Crogue", "False");
    Click("tCrogue");
    EXPECT_TRUE(tool->Checked());
    EXPECT_EQ(GetSetting("Defaults", "Crogue"), "False");
    // Switches the tool off again, so that the next click, with a bill open, turns it on.
    Click("tCrogue");

    OpenBill();
    Click("tCrogue");
    EXPECT_TRUE(tool->Checked());
    EXPECT_EQ(GetSetting("Defaults", "Crogue"), "True");
    Click("tCrogue");
    EXPECT_FALSE(tool->Checked());
    EXPECT_EQ(GetSetting("Defaults", "Crogue"), "False");
}

// Takes the place of the browser. QDesktopServices calls the handler by its slot name, which needs
// Q_OBJECT and the moc file included at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

TEST_F(MaintenanceTest, ContentsOpensTheUserGuideOrSaysItIsMissingAndTheMMHWVariableToolDoesNothing) {
    HelpFile = dir.file("guide.html");
    UrlRecorder browser;
    // From here on addresses with the file scheme go to the recorder and no program is started.
    QDesktopServices::setUrlHandler("file", &browser, "Open");
    {
        ui::ScriptedAnswers answers;
        answers.Expect("The user guide " + QDir::toNativeSeparators(HelpFile) + " is missing.", ui::vbOK);
        Click("tContents");
        Click("MMHW");
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    QFile guide(HelpFile);
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    ui::ScriptedAnswers answers;
    Click("tContents");
    EXPECT_EQ(answers.Unexpected(), 0);
    // The recorder is a local object, so its handler must be taken back before the test ends.
    QDesktopServices::unsetUrlHandler("file");
    HelpFile.clear();
    // Exactly one address: the click on the missing guide and the MMHW click opened nothing.
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl::fromLocalFile(dir.file("guide.html"))});
}

} // namespace

#include "MaintenanceCommands_test.moc"
