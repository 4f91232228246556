// The column layout dialog and the folder browser, driven offscreen.

#include "core/frmBrowse.h"
#include "core/frmLayout.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A caller's grid with the columns ItemID, Units, Description, Quantity.
struct Caller : ::testing::Test {
    // Declared before the dialog, so it is destroyed after it and dlg.agrid doesn't outlive the
    // grid it points to.
    grid::Grid g;
    frmLayout dlg;
    // The array bounds are inclusive: three rows and four columns. The dialog is only given the
    // grid here; each test calls Initialise itself once it has set the grid up.
    void SetUp() override {
        g.SetArray(std::make_shared<grid::XArrayDB>(0, 2, 0, 3));
        const QStringList captions = {"ItemID", "units", "Description", "Quantity"};
        for (int i = 0; i < 4; ++i)
            g.Columns(i)->SetCaption(captions[i]);
        dlg.agrid = &g;
        dlg.setWindowTitle("Layout - Bill Table");
    }
    QStringList ListedCaptions() {
        QStringList out;
        for (int r = 0; r < dlg.GridCol->ApproxCount(); ++r)
            out << dlg.GridCol->Columns(0)->CellText(r);
        return out;
    }
    // Clears or ticks the "Visible" box of a listed column, as a click does.
    void ToggleVisible(const QString& caption) {
        // Captions are compared exactly, letter case included. A caption that isn't listed clicks
        // nothing, and the checks after the call then fail.
        for (int r = 0; r < dlg.GridCol->ApproxCount(); ++r) {
            if (dlg.GridCol->Columns(0)->CellText(r) != caption) continue;
            // The grid has to be shown and its events handled before visualRect can give the place
            // where the box is really drawn.
            dlg.GridCol->show();
            QApplication::processEvents();
            const QPoint p = dlg.GridCol->visualRect(dlg.GridCol->model()->index(r, 1)).center();
            // A click needs both events. The button is reported as held during the press and no
            // longer held at the release.
            for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(type, p, dlg.GridCol->viewport()->mapToGlobal(p), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
                QApplication::sendEvent(dlg.GridCol->viewport(), &e);
            }
        }
    }
};

// Initialise copies the grid's state into the dialog, and nothing goes back until OK or Apply.
TEST_F(Caller, ListsColumnsByCaptionAndHidesTheOnesClearedOnOk) {
    g.Columns(0)->SetWrapText(true); // the first column decides "Line Wrap"
    // A style other than the 2 that OK writes, so the check below can tell that the ticked box was
    // applied.
    g.SetRowDividerStyle(6);
    dlg.Initialise();
    EXPECT_EQ(ListedCaptions(), QStringList({"Description", "ItemID", "Quantity", "units"}));
    EXPECT_TRUE(dlg.chkLineWrap->isChecked());
    EXPECT_TRUE(dlg.chkHorizontalLines->isChecked());
    // Apply stays disabled until something in the dialog differs from what was loaded, and is
    // disabled again once applied.
    EXPECT_FALSE(dlg.cmdApply->isEnabled());

    ToggleVisible("Quantity");
    EXPECT_TRUE(dlg.cmdApply->isEnabled());
    dlg.cmdOK->click();
    EXPECT_FALSE(g.Columns("Quantity")->Visible());
    EXPECT_TRUE(g.Columns("Description")->Visible());
    // Only column 0 wrapped at the start; the one box stands for the whole grid, so OK spreads its
    // setting to all columns.
    for (int i = 0; i < g.ColumnCount(); ++i)
        EXPECT_TRUE(g.Columns(i)->WrapText());
    // A ticked box always writes 2, so the former style 6 is not kept.
    EXPECT_EQ(g.RowDividerStyle(), 2);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Apply writes to the grid at once and Cancel takes nothing back; only the line wrap ticked after
// Apply is lost.
TEST_F(Caller, CancelAfterApplyKeepsWhatApplyChanged) {
    dlg.Initialise();
    EXPECT_FALSE(dlg.chkLineWrap->isChecked());
    EXPECT_TRUE(dlg.chkHorizontalLines->isChecked()); // a new grid draws row lines
    ToggleVisible("units");
    dlg.chkHorizontalLines->setChecked(false);
    dlg.cmdApply->click();
    EXPECT_FALSE(dlg.cmdApply->isEnabled());
    // The caption is "units", so finding a column by caption ignores letter case.
    EXPECT_FALSE(g.Columns("Units")->Visible());
    EXPECT_EQ(g.RowDividerStyle(), 0);
    dlg.chkLineWrap->setChecked(true);
    EXPECT_TRUE(dlg.cmdApply->isEnabled());
    dlg.cmdCancel->click();
    EXPECT_FALSE(g.Columns("Units")->Visible());
    EXPECT_FALSE(g.Columns(0)->WrapText());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// The dialog finds a column again by its caption, and a caption lookup stops at the first match,
// here column 1. The "units" row shows that column and the "Units" row then hides it.
TEST_F(Caller, TwoColumnsOfOneCaptionBothReachTheFirst) {
    g.Columns(3)->SetCaption("Units");
    g.Columns(3)->SetVisible(false);
    dlg.Initialise(); // rows: units (visible), Units (hidden)
    dlg.cmdOK->click();
    // The last of the two rows wins, and both act on the first column.
    EXPECT_FALSE(g.Columns(1)->Visible());
    // Still hidden from the set-up above, not by the dialog, whose rows never reach this column.
    EXPECT_FALSE(g.Columns(3)->Visible());
}

TEST_F(Caller, WithoutAGridInitialiseReportsTheError) {
    dlg.agrid = nullptr;
    // Has to exist before Initialise, because it answers the message box that would otherwise wait
    // for a user.
    ui::ScriptedAnswers answers;
    answers.Expect("(91)", ui::vbOK);
    dlg.Initialise();
}

TEST(FolderBrowser, CloseAnswersTheOpenFolderWithOneTrailingSeparator) {
    testsupport::TempDir dir;
    QDir(dir.path()).mkdir("Bills");
    // An earlier answer, so that Cancel can be seen to leave the global as it was.
    BrowsedFolder = "/earlier/";
    {
        frmBrowse browse;
        EXPECT_EQ(browse.windowTitle(), "Browse Directories");
        // A new dialog starts at the program's current folder and not at the last answer.
        EXPECT_EQ(browse.Dir1->Path(), QDir::cleanPath(QDir::currentPath()));
        ASSERT_TRUE(browse.Dir1->SetPath(dir.file("Bills")));
        browse.cmdCancel->click();
        EXPECT_EQ(BrowsedFolder, "/earlier/");
    }
    {
        frmBrowse browse;
        browse.Dir1->SetPath(dir.file("Bills"));
        browse.cmdClose->click();
        EXPECT_EQ(BrowsedFolder, dir.file("Bills") + "/");
    }
    {
        frmBrowse browse;
        // The root already ends in a separator, so none is added.
        browse.Dir1->SetPath("/");
        browse.cmdClose->click();
        EXPECT_EQ(BrowsedFolder, "/");
    }
    {
        frmBrowse browse;
        browse.Dir1->SetPath(dir.path());
        // Opening an entry of the list opens that folder.
        for (int i = 0; i < browse.Dir1->count(); ++i)
            if (browse.Dir1->item(i)->text().trimmed() == "Bills")
                emit browse.Dir1->itemActivated(browse.Dir1->item(i));
        EXPECT_EQ(browse.Dir1->Path(), dir.file("Bills"));
        ui::ScriptedAnswers answers;
        answers.Expect("Device unavailable", ui::vbOK);
        // A drive that can't be opened gives the message and must not move the folder list.
        browse.Drive1_Change(dir.file("no-such-drive"));
        EXPECT_EQ(browse.Dir1->Path(), dir.file("Bills")); // the list stays where it was
    }
    // The answer is a global, so it is emptied for the tests that follow.
    BrowsedFolder.clear();
}

} // namespace
