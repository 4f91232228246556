/*
 * Checks the start window, which offers the recent files and the choices for new or existing
 * documents. A chosen row goes by its extension to the DocumentWindows service, replaced here by a
 * fake that records the paths, and the path also lands in the matching global and at the head of
 * MRUList. Closing the window stores its position and the recent list in the settings. The fixture
 * therefore gives each test its own settings folder and empties the shared globals before and
 * after it.
 */
#include "FakeServices.h"
#include "TestSupport.h"
#include "core/FormHelpers.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ScriptedAnswers.h"
#include "shell/frmProjMngr.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

struct frmProjMngrTest : ::testing::Test {
    testsupport::TempDir dir;
    QStringList opened;
    QPointer<frmProjMngr> form;
    // Runs inside the fake bill window's loading: the place where a second click would arrive.
    std::function<void()> duringOpen;
    // Stands in for the real document windows. It only stores the reference to the fixture while
    // that is still being built, and uses it once a test runs.
    struct Windows : testsupport::FakeDocumentWindows {
        frmProjMngrTest& t;
        explicit Windows(frmProjMngrTest& test) : t(test) {}
        WindowFailure AddBill(const QString& p) override {
            t.opened << p;
            // The hook runs before AddBill returns, so the form is still in the middle of its Open
            // when the hook acts on it.
            if (t.duringOpen) t.duringOpen();
            return {};
        }
        WindowFailure ShowLibrary(const QString& p) override {
            t.opened << p;
            return {};
        }
    } windows{*this};

    frmProjMngrTest() {
        settings::SetStoreFolder(dir.file("settings"));
        MRUList.fill(QString());
        CurrentBillPath.clear();
        CurrentDescLibPath.clear();
        CurrentTemplatePath.clear();
        PriceBookPath.clear();
        LastErrorText.clear();
        Service<DocumentWindows>::Install(&windows);
    }
    ~frmProjMngrTest() override {
        // The form goes first, while the settings still point to the test's folder, so nothing it
        // stores on the way out lands elsewhere.
        delete form.data();
        testsupport::RemoveAppWindows();
        settings::SetStoreFolder({});
        MRUList.fill(QString());
        CurrentBillPath.clear();
        CurrentDescLibPath.clear();
        CurrentTemplatePath.clear();
        PriceBookPath.clear();
    }

    // A document file that exists.
    QString File(const QString& name) {
        // Opening for writing creates an empty file, which is enough here because the form checks
        // that a file exists and the fake never reads it.
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return dir.file(name);
    }
    frmProjMngr& Load() {
        form = frmProjMngr::Load(nullptr);
        form->show();
        return *form;
    }
    static QStringList Rows(const frmProjMngr& f) {
        QStringList out;
        for (int i = 0; i < f.lstRecent->count(); ++i)
            out << f.lstRecent->item(i)->text();
        return out;
    }
    // Row 0 is "More Files...", so row n stands for MRUList[n - 1]: row 1 picks slot 0.
    static void Pick(frmProjMngr& f, int row) { f.lstRecent->setCurrentRow(row); }
};

TEST_F(frmProjMngrTest, ListsTheRecentFilesUpToTheFirstEmptySlot) {
    MRUList[0] = "/b/one.dvp";
    MRUList[1] = "/b/two.dvl";
    MRUList[2] = "/b/three.dvt";
    // Slot 3 is left empty, so the listing stops there and this entry must not appear.
    MRUList[4] = "/b/hidden.dvp";
    frmProjMngr& f = Load();
    EXPECT_EQ(Rows(f), (QStringList{"More Files...", "/b/one.dvp", "/b/two.dvl", "/b/three.dvt"}));
    EXPECT_EQ(f.lstRecent->currentRow(), 0);
    EXPECT_EQ(f.windowTitle(), "Dunvary");
    EXPECT_TRUE(f.optOpen[frmProjMngr::kOpenExisting]->isChecked());
    EXPECT_FALSE(f.optOpen[frmProjMngr::kNewResLib]->isVisibleTo(&f));
    EXPECT_TRUE(f.lstRecent->isEnabled());

    f.optOpen[frmProjMngr::kNewBill]->click();
    EXPECT_FALSE(f.lstRecent->isEnabled());
    f.optOpen[frmProjMngr::kOpenExisting]->click();
    EXPECT_TRUE(f.lstRecent->isEnabled());
}

TEST_F(frmProjMngrTest, AnEmptyListHoldsOnlyMoreFiles) {
    EXPECT_EQ(Rows(Load()), QStringList{"More Files..."});
}

TEST_F(frmProjMngrTest, ARowOpensByItsExtensionAndTheWindowCloses) {
    const QString bill = File("Job1.dvp");
    const QString lib = File("Civils.dvl");
    MRUList[0] = bill;
    MRUList[1] = lib;
    Pick(Load(), 1);
    form->lstRecent_DblClick();
    EXPECT_EQ(CurrentBillPath, bill);
    EXPECT_EQ(opened, QStringList{bill});
    EXPECT_FALSE(IsFormLoaded("frmProjMngr"));
    EXPECT_FALSE(ui::WaitCursorShown());
    EXPECT_EQ(GetSetting("MRUFiles", "0"), bill) << "the list is stored at unload";

    // The closed form may or may not have been destroyed yet. The QPointer gives null once it has,
    // and deleting null does nothing.
    delete form.data();
    Pick(Load(), 2); // the library is second again: opening the bill put it first
    form->cmdOpen->click();
    EXPECT_EQ(CurrentDescLibPath, lib);
    // The record runs on over both windows: the bill is entry 0, the library entry 1.
    EXPECT_EQ(opened.value(1), lib);
}

// Open must not start a second time, neither while the first press is still at work nor after it
// has finished; one recorded path proves both.
TEST_F(frmProjMngrTest, OpenRunsOnceWhenPressedTwice) {
    MRUList[0] = File("Job1.dvp");
    Pick(Load(), 1);
    bool pressedAgain = false;
    duringOpen = [&] { // the second press, handled while the first one opens
        // Without this flag, a form that did open again would come back into this hook through
        // AddBill and never stop.
        if (pressedAgain) return;
        pressedAgain = true;
        form->cmdOpen_Click();
    };
    form->cmdOpen_Click();
    duringOpen = nullptr;
    // The form may already be destroyed after a successful open, so the pointer is checked first.
    if (form) form->cmdOpen_Click(); // and once more after it finished
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(frmProjMngrTest, AnUnknownExtensionIsRefusedAndOpenWorksAgain) {
    const QString good = File("Job1.dvp");
    // The extension is compared with its case: ".DVP" is unknown although ".dvp" is a bill.
    MRUList[0] = "/b/old.DVP";
    MRUList[1] = good;
    Pick(Load(), 1);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Invalid file name selected", ui::vbOK);
        form->lstRecent_DblClick();
        ASSERT_EQ(answers.Log().size(), 1);
        EXPECT_EQ(answers.Log()[0].buttons, ui::vbExclamation + ui::vbOKOnly);
        EXPECT_EQ(answers.Log()[0].title, "Dunvary");
    }
    EXPECT_TRUE(IsFormLoaded("frmProjMngr")) << "the window stays";
    // A refusal has to reset the busy state and the wait cursor, or the second attempt below would
    // be ignored.
    EXPECT_FALSE(form->Busy());
    EXPECT_FALSE(ui::WaitCursorShown());
    EXPECT_TRUE(opened.isEmpty());

    Pick(*form, 2);
    form->cmdOpen->click();
    EXPECT_EQ(opened, QStringList{good});
}

TEST_F(frmProjMngrTest, MoreFilesOpensTheChosenFileOrClosesSilentlyOnCancel) {
    MRUList[0] = "/b/one.dvp";
    {
        ui::ScriptedAnswers answers;
        // Cancelling the dialog closes the window without a message and leaves the recent list as
        // it was.
        answers.ExpectOpen(std::nullopt, "All Dunvary Files (*.dvp; *.dvl)|*.dvp; *.dvl|Dunvary Projects");
        Load().cmdOpen->click(); // row 0 is selected at load
    }
    EXPECT_FALSE(IsFormLoaded("frmProjMngr"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(MRUList[0], "/b/one.dvp");
    EXPECT_FALSE(ui::WaitCursorShown());

    delete form.data();
    const QString chosen = File("Other.dvp");
    {
        ui::ScriptedAnswers answers;
        answers.ExpectOpen(chosen);
        Load().lstRecent_DblClick();
    }
    EXPECT_EQ(opened, QStringList{chosen});
    // The chosen file takes slot 0 and the earlier entry moves down to slot 1.
    EXPECT_EQ(MRUList[0], chosen);
    EXPECT_EQ(MRUList[1], "/b/one.dvp");
}

TEST_F(frmProjMngrTest, AMissingFileIsReportedAndTheWindowCloses) {
    MRUList[0] = dir.file("gone.dvp");
    Pick(Load(), 1);
    ui::ScriptedAnswers answers;
    answers.Expect("File no longer exists", ui::vbOK);
    form->lstRecent_DblClick();
    EXPECT_FALSE(IsFormLoaded("frmProjMngr"));
}

TEST_F(frmProjMngrTest, UnloadStoresThePlaceAndTheListAndDiscardsAPendingErrorText) {
    Load();
    // Added after loading, so finding it in the settings shows that unload stores the list as it
    // stands then, not as it was shown.
    MRUList[0] = "/b/added.dvp";
    form->move(30, 40);
    LastErrorText = "Cancel was selected.";
    LastErrorProcedure = "NewBill";
    ui::ScriptedAnswers answers; // nothing is shown
    form->cmdCancel->click();
    EXPECT_FALSE(IsFormLoaded("frmProjMngr"));
    EXPECT_TRUE(LastErrorText.isEmpty());
    EXPECT_TRUE(LastErrorProcedure.isEmpty());
    // Positions are stored in twips, 15 to a pixel: 30 pixels give 450 and 40 give 600.
    EXPECT_EQ(GetSetting("frmProjMngr", "Left"), "450");
    EXPECT_EQ(GetSetting("frmProjMngr", "Top"), "600");
    EXPECT_EQ(GetSetting("MRUFiles", "0"), "/b/added.dvp");
}

TEST_F(frmProjMngrTest, ANegativeStoredTopCentresTheWindowAboveTheMiddle) {
    // A negative top is not used as a position; the window is centred instead, 33 pixels above the
    // exact middle.
    SaveSetting("frmProjMngr", "Top", "-300");
    frmProjMngr& f = Load();
    const QSize screen = f.screen()->size();
    EXPECT_EQ(f.x(), (screen.width() - f.width()) / 2);
    EXPECT_EQ(f.y(), (screen.height() - f.height()) / 2 - 33);
}

TEST_F(frmProjMngrTest, ResizingFollowsTheWindowButNotBelow4000Twips) {
    frmProjMngr& f = Load();
    f.resize(400, 400); // 6000 x 6000 twips
    // Open keeps its distance from the lower right corner: 400 - 313 - 73 leaves 14 pixels on the
    // right, 400 - 333 - 25 leaves 42 below. Cancel stands 80 pixels to its left.
    EXPECT_EQ(f.cmdOpen->geometry(), QRect(313, 333, 73, 25));
    EXPECT_EQ(f.cmdCancel->pos(), QPoint(233, 333));
    // The frame is 32 pixels narrower and 80 lower than the window, and the list 16 narrower than
    // the frame: 400, 368, 352.
    EXPECT_EQ(f.Frame1->size(), QSize(368, 320));
    EXPECT_EQ(f.lstRecent->size(), QSize(352, 153));

    // 260 pixels are 3900 twips, under the limit, so the controls keep the places they had at 400
    // by 400.
    f.resize(300, 260); // below 4000 twips high
    EXPECT_EQ(f.cmdOpen->geometry(), QRect(313, 333, 73, 25));
}

TEST_F(frmProjMngrTest, ShownInTheMainWindowsMdiArea) {
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(900, 700);
    main.show();
    form = frmProjMngr::ShowIn(area);
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(area->subWindowList()[0]->widget(), form.data());
    EXPECT_TRUE(form->isVisible());
    // Cancel stands to the left of Open once the window has its size.
    EXPECT_LT(form->cmdCancel->x(), form->cmdOpen->x());
    // The first time it opens centred in the area.
    const QRect placed = area->subWindowList()[0]->geometry();
    // Two pixels are allowed because halving odd sizes rounds.
    EXPECT_LE((placed.center() - area->viewport()->rect().center()).manhattanLength(), 2);
    // Escape cancels it, as in a dialog.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the list, not to the form, so Escape has to work while a child control has
    // the focus.
    QApplication::sendEvent(form->lstRecent, &escape);
    EXPECT_FALSE(IsFormLoaded("frmProjMngr"));
}

} // namespace
