// The "Add Item to Library" tool window beside a real bill window (offscreen): it follows the bill grid, its
// "Add Item" writes into the lower grid's library and shows the warnings; the rogue conversion's buttons.
#include "BillCommandsFixture.h"

#include "library/frmAddItemToLib.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "shell/ShellWindows.h"
#include "shell/frmWarnings.h"
#include "transfer/LowerGrid.h"
#include "transfer/frmBill2LowerGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

class AddItemWindowTest : public billcmdfx::BillCommandsTest {
protected:
    AddItemWindowTest() {
        Service<LowerGridMaker>::Install(&lowerGridMaker);
        Service<FeedbackWindows>::Install(&shell);
        library = dir.file("walls.dvl");
        clsDBManagement().CreateDescLibrary(library);
        Run({"INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('M', 0, 'Metalwork')"},
            library);
        SaveSetting("Defaults", "LastDlib", library);
        Item("M", 0, "Metalwork", "", "", "");
        Item("M20", 1, "Steel", "", "", "");
        Item("M20.030", 2, "Beams", "3", "m3", "10");
        CurrentBillPath = path;
    }
    ~AddItemWindowTest() override {
        if (frmAddItemToLib* w = frmAddItemToLib::Current()) w->close();
        frmWarnings::Unload();
        CloseBills();
        Service<LowerGridMaker>::Install(nullptr);
        Service<FeedbackWindows>::Install(nullptr);
        CurrentBillPath.clear();
    }
    static void PickItem(frmBill2* w, const QString& code) {
        // Found on a clone: moving the bill's own recordset would move the grid without a row change.
        const jet::RecordsetPtr rs = w->grdBill->DataSource()->Clone();
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code));
        w->grdBill->SetBookmark(rs->GetBookmark());
        QApplication::processEvents();
    }

    WindowLowerGridMaker lowerGridMaker;
    QString library;
    ShellWindows shell; // the warnings window
};

TEST_F(AddItemWindowTest, FollowsTheBillGridAndAddsWithItsWarnings) {
    frmBill2* bill = OpenBill();
    ASSERT_TRUE(bill);
    PickItem(bill, "M20");
    Click("additemtolib");
    frmAddItemToLib* w = frmAddItemToLib::Current();
    ASSERT_TRUE(w);
    EXPECT_TRUE(AddToLibraryOpen);
    EXPECT_EQ(w->txtCode->text(), "M20");
    EXPECT_EQ(w->frmCode->title(), "Library Code");
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    PickItem(bill, "M20.030");
    EXPECT_EQ(w->txtCode->text(), "M20.030");
    EXPECT_EQ(w->txtDescription->text(), "Beams");
    EXPECT_EQ(w->frmCode->title(), "Bill Code");

    // The warnings window comes up modally at the end, without its Cancel button.
    QStringList lines;
    bool cancelShown = true;
    QTimer::singleShot(0, [&] {
        frmWarnings& warnings = frmWarnings::Instance();
        for (int i = 0; i < warnings.List1->count(); ++i)
            lines << warnings.List1->item(i)->text();
        cancelShown = warnings.cmdCancel->isVisible();
        warnings.cmdClose->click();
    });
    w->cmdCopy->click();
    EXPECT_EQ(lines, QStringList({"M20 Steel  added to library", "M20.000 Beams m3 added to library"}));
    EXPECT_FALSE(cancelShown);
    EXPECT_FALSE(WarningsPending);
    EXPECT_EQ(w->txtCode->text(), "M20.000");
    EXPECT_EQ(w->frmCode->title(), "Library Code");
    EXPECT_EQ(Rows("SELECT [Primary Code] FROM tblMainData ORDER BY ItemID", library),
              QStringList({"M", "M20", "M20.000"}));
    // The bill stays on the item.
    EXPECT_EQ(bill->cData()->Value("Primary Code").toString(), "M20.030");

    w->cmdCancel->click();
    QApplication::processEvents();
    EXPECT_FALSE(AddToLibraryOpen);
    EXPECT_FALSE(frmAddItemToLib::Current());
}

TEST_F(AddItemWindowTest, ASavedPlaceAboveTheScreenIsCentred) {
    ASSERT_TRUE(OpenBill());
    SaveSetting("frmAddItemToLib", "Top", "-1500");
    SaveSetting("frmAddItemToLib", "Left", "0");
    frmAddItemToLib& w = frmAddItemToLib::ShowDialog();
    const QRect screen = w.screen()->geometry();
    // Within the window frame's few pixels, which the platform adds around the window.
    EXPECT_NEAR(w.x(), (screen.width() - w.width()) / 2, 4);
    EXPECT_NEAR(w.y(), (screen.height() - w.height()) / 2 - vb::TwipsToPixels(500), 4);
}

TEST_F(AddItemWindowTest, RogueButtonsConvertByTheirIndex) {
    frmBill2* bill = OpenBill();
    ASSERT_TRUE(bill);
    PickItem(bill, "M20.030");
    frmRogueConversion rogue;
    rogue.cmdConvertRogue9->click();
    EXPECT_EQ(Rows("SELECT [Primary Code], [Secondary Code] FROM tblMainData WHERE [Level] = 2"),
              QStringList({"M20.090|M290"}));
    rogue.cmdConvertRogue0->click();
    EXPECT_EQ(Rows("SELECT [Primary Code], [Secondary Code] FROM tblMainData WHERE [Level] = 2"),
              QStringList({"M20.000|M200"}));
}

} // namespace
