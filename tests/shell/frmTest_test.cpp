// The developers' test window works on a sample project of its own; the open bill's connection stays put.
#include "../calc/upgrade_fixture.h"
#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/bars/ActiveBar.h"
#include "platform/ui/ScriptedAnswers.h"
#include "shell/frmTest.h"

#include <QDir>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Two files with the same single table, tblMainData: the sample the window works on and the bill
// held open in BillConnection. Since they start alike, a table that turns up in the wrong one
// shows at once.
struct frmTestTest : ::testing::Test {
    testsupport::TempDir dir;
    QString sample;
    QString bill;

    frmTestTest() {
        // Set before SampleProjectPath() is asked, so that the sample belongs to this test's
        // temporary folder.
        SetProgramFolder(dir.path());
        QDir(dir.path()).mkpath("Sample Projects");
        sample = frmTest::SampleProjectPath();
        bill = dir.file("open.dvp");
        for (const QString& path : {sample, bill}) {
            EXPECT_EQ(jet::CreateDatabase(path), 0);
            jet::ConnectionPtr con = jet::Connection::Create();
            EXPECT_EQ(con->Open(path), 0);
            EXPECT_EQ(con->Execute("CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, Description MEMO, "
                                   "Units TEXT(10), [Level] INTEGER)"),
                      0);
        }
        BillConnection = jet::Connection::Create();
        EXPECT_EQ(BillConnection->Open(bill), 0);
    }
    // Members are destroyed only after this body, so the window and BillConnection let go of their
    // files while dir still exists. The globals are put back for the next test.
    ~frmTestTest() override {
        frmTest::Unload();
        BillConnection.reset();
        SetProgramFolder({});
        LastDbResult = 0;
    }
    static QStringList Tables(const QString& path) {
        // Reads the file through a connection of its own, so the answer does not depend on the
        // window's or the bill's.
        jet::ConnectionPtr con = jet::Connection::Create();
        EXPECT_EQ(con->Open(path), 0);
        return upgradefx::Sorted(jet::Catalog(con).Tables());
    }
};

TEST_F(frmTestTest, CreateTableMakesTheDimensionTableInTheSampleOnly) {
    frmTest& f = frmTest::Instance(nullptr, nullptr);
    EXPECT_EQ(f.windowTitle(), "Form1");
    f.cmdSetCon->click();
    EXPECT_EQ(
        upgradefx::Columns(f.conTest, "tblCalculations"),
        (QStringList{"DimID COUNTER", "ItemID LONG", "OrderNo DOUBLE", "A TEXT 15", "B TEXT 15", "C TEXT 15",
                     "TimesIn TEXT 50", "TimesInVal DOUBLE", "User TEXT 50", "Comments TEXT 255"}));
    EXPECT_EQ(BillConnection->Path(), bill);
    EXPECT_EQ(Tables(bill), QStringList{"tblMainData"});

    // Pressed again, the table and its columns are there: every step fails quietly.
    ui::ScriptedAnswers answers;
    f.cmdSetCon->click();
    EXPECT_EQ(upgradefx::Columns(f.conTest, "tblCalculations").size(), 10);

    // Runs on conTest, which the cmdSetCon clicks above have opened; without them the button does
    // nothing, as a later test shows.
    f.cmdRelate->click();
    EXPECT_EQ(LastDbResult, 0) << "the grouped join runs on the sample";
}

TEST_F(frmTestTest, AddFieldWithoutItsTableLeavesAnErrorNumberAndShowsNothing) {
    ui::ScriptedAnswers answers;
    frmTest& f = frmTest::Instance(nullptr, nullptr);
    // cmdSetCon was not clicked first, so the sample has no tblCalculations to add a field to. The
    // failure shows only in LastDbResult, and the table must not come into being on the way.
    f.cmdAddField->click();
    EXPECT_NE(LastDbResult, 0);
    EXPECT_EQ(Tables(sample), QStringList{"tblMainData"});
    EXPECT_EQ(BillConnection->Path(), bill);
}

TEST_F(frmTestTest, RelateWithoutItsOwnConnectionLeavesTheOpenBillAlone) {
    frmTest& f = frmTest::Instance(nullptr, nullptr);
    // A marker no successful statement leaves: a query that ran would put its own result here, 0
    // on success, so a 7 that survives means none was run.
    LastDbResult = 7;
    f.cmdRelate->click();
    EXPECT_EQ(LastDbResult, 7);
    EXPECT_FALSE(f.conTest);
}

TEST_F(frmTestTest, ProgressTestFillsTheBarInTheStatusBandAndLeavesComplete) {
    QMainWindow main;
    bars::ActiveBar bar(&main);
    bars::Band* status = bar.AddBand("mainStatus", "Status", bars::BandKind::Status);
    status->AddTool(bar.NextToolID(), "lStatus", bars::ToolKind::Label);
    status->AddTool(bar.NextToolID(), "Progress", bars::ToolKind::Host)->SetVisible(false);
    QProgressBar progress;
    progress.hide();

    frmTest& f = frmTest::Instance(&bar, &progress);
    // No waiting between the steps, so the click runs through the whole test at once.
    f.ProgressStepSeconds = 0;
    QList<int> seen;
    // valueChanged comes only when the value differs. A new QProgressBar stands at -1, so setting
    // 0 counts as a change and the list begins with 0.
    QObject::connect(&progress, &QProgressBar::valueChanged, [&](int v) { seen << v; });
    f.Command2->click();
    EXPECT_EQ(seen, (QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(bar.FindTool("mainStatus", "lStatus")->Caption(), "Complete");
    EXPECT_FALSE(bar.FindTool("mainStatus", "Progress")->Visible());
    // The tool is hidden again at the end but still hosts the bar.
    EXPECT_EQ(bar.FindTool("mainStatus", "Progress")->Custom(), &progress);

    // Unloaded here and not left to the fixture: bar and progress are locals, gone before the
    // fixture's destructor runs, and unloading still clears the caption in the band.
    frmTest::Unload();
    EXPECT_EQ(bar.FindTool("mainStatus", "lStatus")->Caption(), "");
}

TEST_F(frmTestTest, CompressionTestOnlyAsksForAFile) {
    // The whole file as bytes, taken before the click; the QFile closes as the lambda returns, so
    // it is not open while the button works.
    const QByteArray before = [&] {
        QFile file(sample);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(sample, "*.mdb");
    frmTest::Instance(nullptr, nullptr).Command1->click();
    QFile file(sample);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

} // namespace
