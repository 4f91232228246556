// The "Copy Items" dialog offscreen: its lists, its preset boxes, "Copy Rates" hidden for an item without
// units, and the three options it keeps.
#include "BillFixture.h"
#include "transfer/frmCopyMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

class CopyDialogTest : public billfx::BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        CopyRogueSetting = 1;
        CopyDimsFlag = 0;
        CopyRatesFlag = 0;
        delete &frmCopyMessage::Instance(); // loaded afresh, as at the first copy after a start
        Run({"DELETE FROM tblElements", "DELETE FROM tblPlots", "DELETE FROM tblGroups",
             "INSERT INTO tblElements (Reference, Description) VALUES ('E2', 'Walls')",
             "INSERT INTO tblElements (Reference, Description) VALUES ('E1', 'Frame')",
             "INSERT INTO tblPlots (Reference, Description) VALUES ('P1', Null)"});
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
    }
    void TearDown() override {
        delete &frmCopyMessage::Instance();
        con->Close();
        CopyRogueSetting = 0;
        CopyDimsFlag = 0;
        CopyRatesFlag = 0;
        BillTest::TearDown();
    }
    static QStringList Entries(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Shows the dialog; `whileShown` runs once it is up, then `press` ends it.
    bool Ask(CopyTargets& targets, const QVariant& units,
             const std::function<void(frmCopyMessage&)>& whileShown, QPushButton* frmCopyMessage::*press) {
        QTimer::singleShot(0, [&] {
            frmCopyMessage& d = frmCopyMessage::Instance();
            EXPECT_TRUE(d.isVisible());
            whileShown(d);
            (d.*press)->click();
        });
        return frmCopyMessage::Instance().Ask("Do you want to copy \r\nWall", targets, units, con);
    }

    jet::ConnectionPtr con;
};

TEST_F(CopyDialogTest, ListsAreReadAtEachShowingAndTheBoxesComeBack) {
    CopyTargets targets{"E9~Typed", "", "", "", ""};
    const bool ok = Ask(
        targets, "m2",
        [](frmCopyMessage& d) {
            EXPECT_EQ(Entries(d.cboElement), QStringList({"As original", "E1~Frame", "E2~Walls"}));
            EXPECT_EQ(Entries(d.cboPlot), QStringList({"As original", "P1~"}));
            EXPECT_EQ(Entries(d.cboGroup), QStringList{"As original"});
            EXPECT_EQ(d.cboElement->currentText(), "E9~Typed"); // the item's own value, not a row's
            EXPECT_EQ(d.lblMessage->text(), "Do you want to copy \r\nWall");
            EXPECT_TRUE(d.chkIncludeRates->isVisibleTo(&d));
            d.cboLocation->setCurrentText("L7~Typed");
            d.cboPlot->setCurrentIndex(0);
        },
        &frmCopyMessage::cmdOK);
    EXPECT_TRUE(ok);
    EXPECT_EQ(targets.Element, "E9~Typed");
    EXPECT_EQ(targets.Location, "L7~Typed");
    EXPECT_EQ(targets.Plot, kAsOriginal);

    // A row added since shows at the next showing; Cancel hands nothing back.
    con->Execute("INSERT INTO tblElements (Reference, Description) VALUES ('E3', 'Roof')");
    CopyTargets again{"E1~Frame", "", "", "", ""};
    EXPECT_FALSE(Ask(
        again, QString(),
        [](frmCopyMessage& d) {
            EXPECT_EQ(Entries(d.cboElement).last(), "E3~Roof");
            d.cboElement->setCurrentIndex(0);
        },
        &frmCopyMessage::cmdCancel));
    EXPECT_EQ(again.Element, "E1~Frame");
}

TEST_F(CopyDialogTest, OptionsStartAsStoredAndOnlyRogueIsKept) {
    CopyTargets targets;
    Ask(
        targets, QString(), // an item whose Units is empty text
        [](frmCopyMessage& d) {
            EXPECT_FALSE(d.chkIncludeDims->isChecked());
            EXPECT_FALSE(d.chkIncludeRates->isChecked());
            EXPECT_TRUE(d.chkRogue->isChecked());
            EXPECT_FALSE(d.chkIncludeRates->isVisibleTo(&d));
            d.chkIncludeDims->click();
            d.chkIncludeRates->setVisible(true);
            d.chkIncludeRates->click();
            d.chkIncludeRates->setVisible(false);
            d.chkRogue->click();
        },
        &frmCopyMessage::cmdOK);
    EXPECT_EQ(CopyDimsFlag, 1);
    EXPECT_EQ(CopyRatesFlag, 1);
    EXPECT_EQ(CopyRogueSetting, 0);
    EXPECT_EQ(GetSetting("Defaults", "copyrogue"), "0");

    // Shown again for an item with units: "Copy Rates" back, still ticked.
    Ask(
        targets, QVariant(),
        [](frmCopyMessage& d) {
            EXPECT_TRUE(d.chkIncludeRates->isVisibleTo(&d));
            EXPECT_TRUE(d.chkIncludeRates->isChecked());
        },
        &frmCopyMessage::cmdCancel);

    // After a restart the flags are 0 again and the rogue box shows the stored setting.
    delete &frmCopyMessage::Instance();
    CopyDimsFlag = 0;
    CopyRatesFlag = 0;
    CopyRogueSetting = qint16(GetSetting("Defaults", "copyrogue", "1").toInt());
    frmCopyMessage& d = frmCopyMessage::Instance();
    EXPECT_FALSE(d.chkRogue->isChecked());
    EXPECT_FALSE(d.chkIncludeDims->isChecked());
    EXPECT_FALSE(d.chkIncludeRates->isChecked());
}

} // namespace
