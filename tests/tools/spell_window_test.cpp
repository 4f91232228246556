// The spell-check window over a real bill window, opened by the main window's tool: the run waits while the
// test presses the window's own buttons from a timer, as a person would.
#include "BillCommandsFixture.h"
#include "OtherWriter.h"

#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "tools/frmSpellCheck.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

using Step = std::function<void(frmSpellCheck&)>;

// Runs the spell check through its real window and looks at the results in the project, the grid
// and the word list file. Seed writes the list and the items and opens the bill; Spell clicks the
// tool, which does not return until the run is over, and meanwhile a timer carries out one step
// for each stop. Message boxes are answered by a script. The last tests let another writer hold
// the project, so that a change cannot be saved at first.
class SpellWindowTest : public billcmdfx::BillCommandsTest {
protected:
    void Seed(const QByteArray& words, const QString& second, const QString& third = {}) {
        QFile dictionary(ConfigFolder + "dictionary.txt");
        ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
        dictionary.write(words);
        dictionary.close();
        // Item 01 is the same in each test: brik is the first stop unless the list contains it.
        Item("01", 1, "brik wall", "", "", "");
        Item("02", 1, second, "", "", "");
        if (!third.isEmpty()) Item("03", 1, third, "", "", "");
        w = OpenBill();
    }
    // Clicks the spellcheck tool; each step runs when the window waits for a button. Returns the steps run.
    int Spell(const QList<Step>& steps) {
        int done = 0;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            frmSpellCheck* f = RunningSpellCheck();
            // Waits while there is no window and while the session is done, when no button is
            // expected. Once the steps are used up the timer does nothing more, so the last step
            // must lead to the end of the run, or Click does not return.
            if (!f || f->Session().blnDone || done >= steps.size()) return;
            // The count goes up before the step runs. A step may open an event loop of its own,
            // and a tick in there must not start the same step again.
            steps[done++](*f);
        });
        timer.start();
        Click("spellcheck");
        timer.stop();
        billcmdfx::DeletePosted();
        return done;
    }
    QStringList Descriptions() { return Rows("SELECT Description FROM tblMainData ORDER BY ItemID"); }

    frmBill2* w = nullptr;
};

TEST_F(SpellWindowTest, ASuggestionClickedOrAWordTypedChangesTheTextAndTheRunWritesIt) {
    Seed("brick\r\nwall\r\n", "qqq wall");
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    answers.Expect("Spell check completed", ui::vbOK);
    // Started from the last item, so that the check at the end can tell a return to it from a jump
    // to the first.
    w->cData()->MoveLast();
    const int run = Spell({
        [](frmSpellCheck& f) {
            EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_EQ(f.txtWord->text(), "brik");
            ASSERT_EQ(f.List1->count(), 1);
            EXPECT_EQ(f.List1->currentItem(), nullptr) << "no suggestion begins with \"brik\"";
            // Sent by hand, as a click by the user would send it; this copies the suggestion into
            // the word box.
            emit f.List1->itemClicked(f.List1->item(0));
            EXPECT_EQ(f.txtWord->text(), "brick");
            f.cmdInsert->click();
        },
        [](frmSpellCheck& f) {
            EXPECT_EQ(f.txtWord->text(), "qqq");
            ASSERT_EQ(f.List1->count(), 1);
            EXPECT_EQ(f.List1->item(0)->text(), "No Suggestions");
            EXPECT_FALSE(f.List1->isEnabled());
            f.txtWord->setText("quay");
            // Qt sends textEdited for typing only, not for setText, so the test adds it.
            emit f.txtWord->textEdited("quay");
            f.cmdInsert->click();
        },
    });
    EXPECT_EQ(run, 2);
    EXPECT_EQ(answers.Remaining(), 0);
    // A lone OK button has the value 0 in a message box, so only the icon is left in the number.
    EXPECT_EQ(answers.Log().back().buttons, ui::vbInformation);
    EXPECT_EQ(RunningSpellCheck(), nullptr);
    EXPECT_EQ(Descriptions(), (QStringList{"brick wall", "quay wall"}));
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "02") << "the bill is back at the item it was on";
    EXPECT_EQ(w->grdBill->Columns("Description")->Text(), "quay wall")
        << "the grid shows the written description";
}

TEST_F(SpellWindowTest, CancelMidItemKeepsItAndAddedWordsStayInTheList) {
    Seed("brick\r\nwall\r\n", "qqq wall zzz");
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    // The first step finishes item 01 without changing it. The second replaces qqq in the text of
    // item 02, and Esc at zzz then drops that item's text as a whole, so quay does not reach the
    // project.
    const int run = Spell({[](frmSpellCheck& f) { f.cmdAdd->click(); },
                           [](frmSpellCheck& f) {
                               f.txtWord->setText("quay");
                               f.cmdInsert->click();
                           },
                           [](frmSpellCheck& f) {
                               EXPECT_EQ(f.txtWord->text(), "zzz");
                               QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                               // Delivered straight to the window, so the test does not depend on
                               // which window has the keyboard focus.
                               QApplication::sendEvent(&f, &escape);
                           }});
    EXPECT_EQ(run, 3);
    EXPECT_EQ(answers.Log().size(), 0) << "a cancelled run ends without a message";
    EXPECT_EQ(Descriptions(), (QStringList{"brik wall", "qqq wall zzz"}));
    QFile dictionary(ConfigFolder + "dictionary.txt");
    ASSERT_TRUE(dictionary.open(QIODevice::ReadOnly));
    // Add writes to the file at once, so brik stays in the list although the run was cancelled.
    EXPECT_EQ(dictionary.readAll(), QByteArray("brick\r\nwall\r\nbrik\r\n"));
}

TEST_F(SpellWindowTest, TheCloseBoxASecondCommandAndClosingTheBillWhileARunWaits) {
    Seed("brick\r\nwall\r\n", "qqq wall");
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    EXPECT_EQ(Spell({[this](frmSpellCheck& f) {
                         // A second command during a run comes back at once instead of starting
                         // another run inside this step.
                         Click("spellcheck");
                         EXPECT_EQ(RunningSpellCheck(), &f) << "the waiting window is brought to the front";
                         f.cmdInsert->click(); // "brik" stays as it is
                     },
                     [](frmSpellCheck& f) { f.close(); }}),
              2);
    EXPECT_EQ(RunningSpellCheck(), nullptr);

    // The bill window is closed from within the run it started. The run has to end by itself here,
    // as there is no further step to press a button.
    EXPECT_EQ(Spell({[this](frmSpellCheck&) { Click("close"); }}), 1);
    EXPECT_EQ(RunningSpellCheck(), nullptr) << "closing the bill ended the run";
    EXPECT_EQ(answers.Log().size(), 0);
    EXPECT_EQ(Descriptions(), (QStringList{"brik wall", "qqq wall"}));
}

// Answers as the script says; the first box about a change not saved is first let through by the other
// program, which commits and lets go of the bill, as a person would close it there before pressing Retry.
class ReleasingAnswers : public ui::ScriptedAnswers {
public:
    // The writer is borrowed, not owned, and has to outlive the answers; the test declares it
    // first.
    explicit ReleasingAnswers(testsupport::OtherWriter* other) : other_(other) {}
    int MsgBox(const QString& prompt, int buttons, const QString& title) override {
        // exchange clears the pointer, so the commit happens only at the first such box. It comes
        // before the answer is given, so that Retry finds the project free.
        if (other_ && prompt.contains("was not saved")) std::exchange(other_, nullptr)->Commit();
        return ScriptedAnswers::MsgBox(prompt, buttons, title);
    }

private:
    testsupport::OtherWriter* other_;
};

// Shared by the two tests with a held project. mm2 begins with a letter, so it is tested like
// other words, and mm is in their word list.
const Step kChangeMm2 = [](frmSpellCheck& f) {
    EXPECT_EQ(f.txtWord->text(), "mm2");
    f.txtWord->setText("mm");
    emit f.txtWord->textEdited("mm");
    f.cmdInsert->click();
};

TEST_F(SpellWindowTest, AChangeTheHeldBillRefusedIsSaidAndTheTypedWordWrittenOnRetry) {
    // brik is in the list this time, so item 01 makes no stop and the first change belongs to item
    // 02.
    Seed("brik\r\nmm\r\nwall\r\n", "mm2 wall", "qqq");
    testsupport::OtherWriter other(path);
    // Without the lock the save would succeed and no box would appear, so the test does not go on
    // until it is held.
    ASSERT_TRUE(other.Held());
    ReleasingAnswers answers(&other);
    answers.Expect("another program is using the file", ui::vbRetry);
    answers.Expect("Spell check completed", ui::vbOK);
    const int run = Spell({kChangeMm2, [](frmSpellCheck& f) {
                               EXPECT_EQ(f.txtWord->text(), "qqq") << "the run went on after the retry";
                               f.cmdInsert->click();
                           }});
    EXPECT_EQ(run, 2);
    EXPECT_EQ(answers.Remaining(), 0);
    const QString said = answers.Log().value(0).prompt;
    // The message has to name the item, the file and the key that gives up, since the user decides
    // from it alone.
    EXPECT_TRUE(said.contains("item 02") && said.contains(path) && said.contains("Esc"))
        << said.toStdString();
    // The low three bits of the value choose the buttons; the icon lies above them and is masked
    // out.
    EXPECT_EQ(answers.Log().value(0).buttons & 7, ui::vbRetryCancel);
    EXPECT_EQ(Descriptions(), (QStringList{"brik wall", "mm wall", "qqq"}));
    EXPECT_EQ(w->grdBill->Columns("Description")->Text(), "brik wall") << "back at the item it began on";
}

TEST_F(SpellWindowTest, AChangeLeftOnEscKeepsTheFileAndEndsTheRunWithoutCompleted) {
    Seed("brik\r\nmm\r\nwall\r\n", "mm2 wall", "qqq");
    testsupport::OtherWriter other(path);
    ASSERT_TRUE(other.Held());
    // Plain answers this time: the other program keeps its hold, and the box is left with Cancel.
    ui::ScriptedAnswers answers;
    answers.Expect("was not saved", ui::vbCancel);
    // One step is enough. Leaving the change unsaved ends the run, so qqq in item 03 is never
    // offered.
    EXPECT_EQ(Spell({kChangeMm2}), 1);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Log().size(), 1) << "no closing message after a change left unsaved";
    EXPECT_EQ(RunningSpellCheck(), nullptr);
    // The other writer lets go before the descriptions are read back. Item 02 still has mm2, as
    // the typed word never reached the file.
    ASSERT_TRUE(other.Commit());
    EXPECT_EQ(Descriptions(), (QStringList{"brik wall", "mm2 wall", "qqq"}));
}

} // namespace
