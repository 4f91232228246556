// The code-insertion dialog in the program: opened by the main window's codeinsert tool over an open bill,
// its boxes filled from the bill, and the rogue dialogs of a walk answered through their own controls.
#include "BillCommandsFixture.h"

#include "library/frmCodeInsert.h"
#include "library/frmRogueDetails.h"
#include "transfer/LowerGrid.h"
#include "transfer/frmBill2LowerGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Runs the code-insertion dialog from the main window's tool to the rows it leaves in the bill.
// The fixture prepares a small library, classification lists and one classified item before any
// window opens, since the dialog fills its boxes from them. One test checks those boxes; the other
// inserts a code the library lacks and answers the modal dialogs from a timer while the insertion
// waits.
class CodeInsertWindowTest : public billcmdfx::BillCommandsTest {
protected:
    CodeInsertWindowTest() {
        // The service keeps a pointer to a member of this fixture, so the destructor has to
        // withdraw it before the member goes.
        Service<LowerGridMaker>::Install(&lowerGridMaker);
        library = dir.file("L.dvl");
        // A constructor cannot use the ASSERT macros, which return from the function, so a failure
        // here is recorded and the setup goes on.
        EXPECT_EQ(clsDBManagement().CreateDescLibrary(library), 0);
        // The library stops at level 2 with K20.010; codes below it are therefore unknown and have
        // to be asked for.
        Run({"INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('K', 0, 'Concrete "
             "work')",
             "INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('K20', 1, 'In situ')",
             "INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('K20.010', 2, 'Slabs')"},
            library);
        SaveSetting("Defaults", "LastDlib", library);
        // The lists are emptied first so that the boxes hold just these rows. E2 goes in before E1
        // to show that the boxes sort by reference.
        Run({"DELETE FROM tblElements", "DELETE FROM tblLocations", "DELETE FROM tblGroups",
             "INSERT INTO tblElements (Reference, Description) VALUES ('E2', 'Floors')",
             "INSERT INTO tblElements (Reference, Description) VALUES ('E1', 'Walls')",
             "INSERT INTO tblLocations (Reference, Description) VALUES ('L1', 'Ground')"});
        Item("A1", 5, "First item", "", "m", "");
        Run({"UPDATE tblMainData SET Element = 'E2~Floors', Location = 'L1~Ground', [Group] = Null"});
        CurrentBillPath = path;
    }
    ~CodeInsertWindowTest() override {
        // The dialog is unloaded and its deferred deletion carried out while the lower-grid
        // service is still installed.
        frmCodeInsert_Unload();
        billcmdfx::DeletePosted();
        Service<LowerGridMaker>::Install(nullptr);
        CurrentBillPath.clear();
        CurrentDescLibPath.clear();
        // These globals outlive the fixture, and a classification left in them could reach the
        // items of a later test.
        NewItemElement.clear();
        NewItemLocation.clear();
        NewItemGroup.clear();
    }
    static QStringList Entries(const QComboBox* box) {
        QStringList entries;
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        return entries;
    }

    WindowLowerGridMaker lowerGridMaker;
    QString library;
};

TEST_F(CodeInsertWindowTest, TheToolOpensTheDialogOnTopWithTheCurrentItemsClassification) {
    ASSERT_TRUE(OpenBill());
    Click("codeinsert");
    frmCodeInsert* form = CodeInsertWindow();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Automatic Code insertion");
    EXPECT_TRUE(form->Label1->text().contains("Press " + form->cmdClose->text() + " when finished"))
        << "the instruction names the button there is";
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    using billcmdfx::Std;
    // Each box starts with a blank entry, so a classification can be left out; the group box has
    // nothing else.
    EXPECT_EQ(Std(Entries(form->cboElement)), Std({"", "E1~Walls", "E2~Floors"}));
    EXPECT_EQ(Std(Entries(form->cboLocation)), Std({"", "L1~Ground"}));
    EXPECT_EQ(Std(Entries(form->cboGroup)), Std({""}));
    EXPECT_EQ(form->cboElement->currentText(), "E2~Floors");
    EXPECT_EQ(form->cboLocation->currentText(), "L1~Ground");
    EXPECT_EQ(form->cboGroup->currentText(), "");
    EXPECT_EQ(form->txtQty->text(), "1");
    // The alignment also carries vertical flags, so it is masked before the comparison.
    EXPECT_EQ(form->txtQty->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    Click("codeinsert");
    EXPECT_EQ(CodeInsertWindow(), form) << "one dialog, reused";
}

TEST_F(CodeInsertWindowTest, TheRogueDialogOffersUnitsOnlyAtLevelFour) {
    ASSERT_TRUE(OpenBill());
    Click("codeinsert");
    frmCodeInsert* form = CodeInsertWindow();
    ASSERT_TRUE(form);
    // The code is typed with a small k, and the codes seen and stored below have a capital K.
    form->txtCode->setText("k20.010.040.10");
    // Index 0 is the blank entry, which is why the new rows below have no Element although the
    // current item has one.
    form->cboElement->setCurrentIndex(0);
    form->cboLocation->setCurrentIndex(0);

    // Each rogue dialog is answered through its controls: a description, a unit where one is offered.
    QStringList seen;
    // The click on cmdInsertCode does not return while a rogue dialog is up, so the answers have
    // to come from a timer running inside the dialog's own event loop.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* rogue = qobject_cast<frmRogueDetails*>(QApplication::activeModalWidget());
        // Ticks that fall before a dialog is up, or between two of them, do nothing.
        if (!rogue || !rogue->isVisible()) return;
        const bool units = rogue->frmUnits->isVisible();
        // The word beside is added if the insertion dialog is still showing; its absence from the
        // expected list proves that it hides meanwhile.
        seen << rogue->txtCode->text() + (units ? " units" : "") + (form->isVisible() ? " beside" : "");
        rogue->txtDescription->setText(units ? "Own item" : "Own heading");
        if (units) rogue->cboUnits->setCurrentText("m2");
        rogue->cmdInsert->click();
    });
    answer.start();
    form->cmdInsertCode->click();
    answer.stop();

    // One dialog comes for each missing level, parent first: 040 at level 3 without units, then 10
    // at level 4 with them.
    EXPECT_EQ(seen, QStringList({"K20.010.040", "K20.010.040.10 units"}));
    EXPECT_TRUE(form->isVisible()) << "the dialog comes back after the rogue dialog";
    // The heading keeps a null quantity, while the item takes the 1 that the quantity box starts
    // with.
    EXPECT_EQ(billcmdfx::Std(
                  Rows("SELECT [Primary Code], Level, Description, Units, Element, Quantity FROM tblMainData "
                       "WHERE [Primary Code] LIKE 'K20.010.04%' ORDER BY ItemID")),
              billcmdfx::Std({"K20.010.040|3|Own heading|||<null>", "K20.010.040.10|4|Own item|m2||1"}));
    // The bill's own recordset ends on the item just inserted, not on its new heading.
    EXPECT_EQ(colbills->Item(1)->cData()->Value("Primary Code").toString(), "K20.010.040.10");
}

} // namespace
