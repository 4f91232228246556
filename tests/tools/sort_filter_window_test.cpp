// The "Sort by" and "Apply Filter" dialogs over a real bill window, opened by the main window's tools and
// answered through their own controls.
#include "BillCommandsFixture.h"

#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "tools/frmFilter.h"
#include "tools/frmSort.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

using billcmdfx::Std;

// Drives the two modal dialogs through the main window's tools and checks what they leave behind
// in the sort keys, the stored options and the grid. Seed writes three items and opens the bill
// window; WithDialog then clicks a tool and answers the dialog from a timer, because the click
// does not return while the dialog is up. The sort keys are globals shared with other tests, so
// the destructor resets them.
class SortFilterWindowTest : public billcmdfx::BillCommandsTest {
protected:
    ~SortFilterWindowTest() override {
        SortField1 = "Primary Code";
        SortField2 = SortField3 = "None";
    }
    void Seed() {
        Item("A", 0, "Substructure", "", "", "");
        Item("A.10", 1, "Excavate", "5", "m3", "2");
        Item("B", 0, "Frame", "", "", "");
        // A.10 gets the later location, so sorting by Location moves it behind B and differs
        // visibly from the order by code.
        Run({"UPDATE tblMainData SET Location = 'L2' WHERE [Primary Code] = 'A.10'",
             "UPDATE tblMainData SET Location = 'L1' WHERE [Primary Code] <> 'A.10'"});
        w = OpenBill();
    }
    // Clicks `key` and, once its modal dialog of type D is up, runs `answer` on it.
    template <typename D> void WithDialog(const QString& key, const std::function<void(D&)>& answer) {
        bool seen = false;
        QTimer timer;
        timer.setInterval(10);
        // The timer fires inside the dialog's own event loop. Until a dialog of type D is active
        // the cast gives null and the next tick tries again. The answer has to close the dialog,
        // or Click below does not come back.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || seen) return;
            // Set before the answer runs: a message box opened by the answer may let the timer
            // fire again, and the answer must not run twice.
            seen = true;
            answer(*d);
        });
        timer.start();
        Click(key);
        timer.stop();
        EXPECT_TRUE(seen) << key.toStdString();
    }
    QStringList Shown() {
        QStringList codes;
        const jet::RecordsetPtr rows = w->cData()->Clone();
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
            codes << rows->Value("Primary Code").toString();
        return codes;
    }

    frmBill2* w = nullptr;
};

TEST_F(SortFilterWindowTest, SortOpensWhereItWasCouplesTheSecondKeyAndRefusesOtherColumns) {
    Seed();
    SaveSetting("frmSort", "Left", QString::number(vb::PixelsToTwips(40)));
    SaveSetting("frmSort", "Top", QString::number(vb::PixelsToTwips(50)));
    // A stored width far from the dialog's own, to show that the position is restored but the size
    // is not.
    SaveSetting("frmSort", "Width", "9000");
    WithDialog<frmSort>("sort", [](frmSort& d) {
        EXPECT_EQ(d.pos(), QPoint(40, 50));
        // The dialog's own size, grown only where the system's font needs more room.
        EXPECT_EQ(d.size(),
                  QSize(vb::TwipsToPixels(3390), vb::TwipsToPixels(4035)).expandedTo(d.minimumSizeHint()));
        EXPECT_EQ(d.cboFirst->currentText(), "Primary Code");
        d.cboSecond->setEditText("Element");
        d.cboThird->setEditText("Group");
        d.cboFirst->setCurrentIndex(d.cboFirst->findText("Location"));
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // test sends it.
        emit d.cboFirst->activated(d.cboFirst->currentIndex());
        EXPECT_EQ(d.cboSecond->currentText(), "Element");
        d.cboFirst->setCurrentIndex(d.cboFirst->findText("Primary Code"));
        emit d.cboFirst->activated(d.cboFirst->currentIndex());
        // Primary Code as first key clears the second, while the third keeps Group.
        EXPECT_EQ(d.cboSecond->currentText(), "None");
        EXPECT_EQ(d.cboThird->currentText(), "Group");
        d.cboFirst->setEditText("Description");
        ui::ScriptedAnswers answers;
        answers.Expect("Description is not a column the bill can be sorted by", ui::vbOK);
        d.cmdSort->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays for another choice";
        d.cboFirst->setEditText("Location");
        d.cmdSort->click();
    });
    EXPECT_EQ(Std({SortField1, SortField2, SortField3}), Std({"Location", "None", "Group"}));
    EXPECT_EQ(Option("sort1"), "Location");
    // A and B tie at L1 and A.10 follows at L2.
    EXPECT_EQ(Std(Shown()), Std({"A", "B", "A.10"}));
    // Closing has replaced the stored 9000 with the dialog's own width, rounded to whole pixels on
    // the way.
    EXPECT_EQ(GetSetting("frmSort", "Width", ""),
              QString::number(vb::PixelsToTwips(vb::TwipsToPixels(3390))));
}

TEST_F(SortFilterWindowTest, ApplyNarrowsTheGridAndCancelInSortEndsTheFilter) {
    Seed();
    WithDialog<frmFilter>("filter", [](frmFilter& d) {
        EXPECT_EQ(d.Boxes[kFilterLocation]->currentText(), "*");
        d.Boxes[kFilterLocation]->setCurrentIndex(d.Boxes[kFilterLocation]->findText("L1"));
        d.cmdApply->click();
    });
    EXPECT_EQ(Std(Shown()), Std({"A", "B"}));
    // A filter gives the bill another set of rows, so the grid must be bound to that one and count
    // 2, not 3.
    EXPECT_EQ(w->grdBill->DataSource(), w->cData());
    EXPECT_EQ(w->grdBill->ApproxCount(), 2);

    // Cancel changes no key but still reads the bill again in its sort order, without the filter,
    // so A.10 returns.
    WithDialog<frmSort>("sort", [](frmSort& d) { d.cmdCancel->click(); });
    EXPECT_EQ(Std(Shown()), Std({"A", "A.10", "B"}));
    EXPECT_EQ(Option("sort1"), "Primary Code") << "the keys are stored again";
}

} // namespace
