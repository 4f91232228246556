#include "platform/prompt/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/ui/Ui.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Collects failure reports instead of failing the test, to check that they happen.
class CaptureFailures {
public:
    CaptureFailures() {
        ui::SetFailureHandler([this](const QString& m) { messages << m; });
    }
    ~CaptureFailures() {
        ui::SetFailureHandler([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    }
    QStringList messages;
};

} // namespace

TEST(ScriptedAnswers, AnswersYesNoQuestionsInOrderAndLogsThem) {
    ui::ScriptedAnswers s;
    s.Expect("Do you want to Quit?", ui::vbNo).Expect("Overwrite?", ui::vbYes);
    EXPECT_EQ(ui::MsgBox("An Error occured. Do you want to Quit?", ui::vbYesNo + ui::vbCritical), ui::vbNo);
    EXPECT_EQ(ui::MsgBox("This file already exists. Overwrite?", ui::vbYesNo + ui::vbExclamation), ui::vbYes);
    ASSERT_EQ(s.Log().size(), 2);
    EXPECT_EQ(s.Log()[0].title, "Dunvary"); // the program's title when none is given
    EXPECT_EQ(s.Log()[0].buttons, ui::vbYesNo + ui::vbCritical);
    EXPECT_EQ(s.Prompts()[1], "This file already exists. Overwrite?");
    EXPECT_EQ(s.Remaining(), 0);
}

TEST(ScriptedAnswers, UnexpectedQuestionFailsWithItsTextAndIsAnsweredSafely) {
    CaptureFailures failures;
    {
        ui::ScriptedAnswers s;
        s.Expect("Delete all rates?", ui::vbYes);
        // A different question than the one scripted: reported, answered No, and the expectation stays.
        EXPECT_EQ(ui::MsgBox("Clear all quantities?", ui::vbYesNo), ui::vbNo);
        EXPECT_EQ(s.Unexpected(), 1);
        EXPECT_EQ(ui::MsgBox("Save changes?", ui::vbYesNoCancel), ui::vbCancel);
        EXPECT_EQ(ui::MsgBox("Done", ui::vbOKOnly), ui::vbOK);
    } // the unused expectation is reported as the script ends
    ASSERT_EQ(failures.messages.size(), 4);
    EXPECT_TRUE(failures.messages[0].contains("Clear all quantities?"));
    EXPECT_TRUE(failures.messages[0].contains("Delete all rates?"));
    EXPECT_TRUE(failures.messages[3].contains("never asked"));
}

TEST(ScriptedAnswers, WithoutAScriptEveryQuestionIsUnexpected) {
    CaptureFailures failures;
    EXPECT_EQ(ui::MsgBox("Nobody expects this", ui::vbYesNo), ui::vbNo);
    EXPECT_EQ(ui::InputBox("Name?"), "");
    EXPECT_EQ(ui::GetOpenFileName("Bill Files (*.dvp)|*.dvp"), "");
    ASSERT_EQ(failures.messages.size(), 3);
    EXPECT_TRUE(failures.messages[0].contains("Nobody expects this"));
}

TEST(ScriptedAnswers, NestedScriptsRestoreTheOuterOne) {
    ui::ScriptedAnswers outer;
    outer.Expect("outer", ui::vbOK);
    {
        ui::ScriptedAnswers inner;
        inner.Expect("inner", ui::vbCancel);
        EXPECT_EQ(ui::MsgBox("inner", ui::vbOKCancel), ui::vbCancel);
    }
    EXPECT_EQ(ui::MsgBox("outer", ui::vbOKCancel), ui::vbOK);
}

TEST(ScriptedAnswers, PressingTheRealButtonsRunsTheDialogsOwnEventLoop) {
    testsupport::TempDir dir;
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.Expect("Delete the row?", ui::vbNo)
        .Expect("Saved", ui::vbOK)
        .ExpectInput("Name?", QString("Clinic"))
        .ExpectInput("Again?", std::nullopt)
        .ExpectSave(dir.file("typed.dvp"));
    QStringList shown;
    // Whatever the loop delivers while a dialog is up: here, which dialog was the modal one.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) shown << w->metaObject()->className();
    });
    probe.start(1);
    EXPECT_EQ(ui::MsgBox("Delete the row?", ui::vbYesNo + ui::vbQuestion), ui::vbNo);
    EXPECT_EQ(ui::MsgBox("Saved"), ui::vbOK);
    EXPECT_EQ(ui::InputBox("Name?", "Title", "old"), "Clinic");
    EXPECT_EQ(ui::InputBox("Again?"), "");
    EXPECT_EQ(ui::GetSaveFileName("Bills (*.dvp)|*.dvp", dir.path()), dir.file("typed.dvp"));
    probe.stop();
    EXPECT_TRUE(shown.contains("QMessageBox"));
    EXPECT_TRUE(shown.contains("QInputDialog"));
    EXPECT_TRUE(shown.contains("QFileDialog"));
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A tool window that stays on top covers the window beneath it: a question asked from that window opens over
// it (its owner) and above the tool window, for each kind of dialog, and one the tool window asks of its own
// work over the tool window; without such a window shown it is a plain dialog.
TEST(ScriptedAnswers, AQuestionOpensOverTheActiveWindowAndAboveAToolWindowOnTop) {
    QWidget bill;
    bill.setWindowTitle("Bill");
    bill.show();
    QWidget tool(&bill, Qt::Tool | Qt::WindowStaysOnTopHint);
    tool.show();
    // The user is in the bill again after each question, as the window system gives the activation back.
    const auto inBill = [&bill] {
        bill.activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != &bill; ++i)
            QApplication::processEvents();
        return QApplication::activeWindow() == &bill;
    };
    ASSERT_TRUE(inBill());

    struct Seen {
        QString kind;
        const QWidget* owner = nullptr;
        bool onTop = false;
    };
    QList<Seen> seen;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || (!seen.isEmpty() && seen.last().kind == w->metaObject()->className())) return;
        seen << Seen{w->metaObject()->className(), w->parentWidget(),
                     w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
    });
    probe.start(1);
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.Expect("Delete the row?", ui::vbYes)
        .ExpectInput("Name?", QString("A"))
        .Expect("Not saved", ui::vbOK)
        .ExpectOpen(std::nullopt);
    EXPECT_EQ(ui::MsgBox("Delete the row?", ui::vbYesNo), ui::vbYes);
    ASSERT_TRUE(inBill());
    EXPECT_EQ(ui::InputBox("Name?"), "A");
    ASSERT_TRUE(inBill());
    {
        // What the tool window says of its own work opens over it, though the bill is the active window.
        const ui::AskingWindow asking(&tool);
        EXPECT_EQ(ui::MsgBox("Not saved"), ui::vbOK);
    }
    ASSERT_TRUE(inBill());
    EXPECT_EQ(ui::GetOpenFileName("Bills (*.dvp)|*.dvp"), "");
    tool.hide();
    ASSERT_TRUE(inBill());
    s.Expect("Saved", ui::vbOK);
    EXPECT_EQ(ui::MsgBox("Saved"), ui::vbOK);
    probe.stop();

    ASSERT_EQ(seen.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(seen[i].kind.toStdString());
        EXPECT_EQ(seen[i].owner, i == 2 ? &tool : &bill);
        EXPECT_EQ(seen[i].onTop, i < 4);
    }
    EXPECT_EQ(s.Remaining(), 0);
}

// A form of the program run modally (not one of the prompter's dialogs) opens above a tool window on top too.
TEST(Dialogs, AModalFormOpensAboveAToolWindowOnTop) {
    QWidget bill;
    bill.show();
    QWidget tool(&bill, Qt::Tool | Qt::WindowStaysOnTopHint);
    const auto onTopWhenShown = [&bill] {
        QDialog form(&bill);
        bool onTop = false;
        ui::ExecDialog(form, [&onTop](QDialog& d) {
            onTop = d.windowHandle() && d.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
            d.reject();
        });
        return onTop;
    };
    EXPECT_FALSE(onTopWhenShown());
    tool.show();
    EXPECT_TRUE(onTopWhenShown());
}

// A default folder that does not exist yet (the bills folder of a new installation) is never proposed as
// the file's name: a save dialog starts in it, made; an open dialog in its nearest parent.
TEST(ScriptedAnswers, AMissingStartFolderIsNoProposedName) {
    testsupport::TempDir dir;
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.ExpectSave(std::nullopt).ExpectOpen(std::nullopt);
    QStringList seen; // folder|name of each file dialog shown
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = d ? d->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        const QString shown = d && name ? d->directory().absolutePath() + "|" + name->text() : QString();
        if (!shown.isEmpty() && !seen.contains(shown)) seen << shown;
    });
    probe.start(1);
    EXPECT_EQ(ui::GetSaveFileName("Bills (*.dvp)|*.dvp", dir.file("Bills")), "");
    EXPECT_EQ(ui::GetOpenFileName("Bills (*.dvp)|*.dvp", dir.file("Gone/Deeper")), "");
    probe.stop();
    EXPECT_EQ(seen, QStringList({dir.file("Bills") + "|", dir.path() + "|"}));
    EXPECT_FALSE(QFileInfo::exists(dir.file("Gone")));
    EXPECT_EQ(s.Remaining(), 0);
}

TEST(InputBox, ScriptedAnswerCancelAndTitle) {
    ui::ScriptedAnswers s;
    s.ExpectInput("number of multiples", QString("3")).ExpectInput("new sidecast", std::nullopt);
    EXPECT_EQ(ui::InputBox("Please enter number of multiples of original bill to merge into current bill",
                           "Enter Multiples", "1"),
              "3");
    EXPECT_EQ(ui::InputBox("Please enter the name of the new sidecast", "New Sidecast"), "");
    EXPECT_EQ(s.Log()[0].title, "Enter Multiples");
}

TEST(CommonDialog, CancelGivesErrorOnlyWithCancelErrorOnAndKeepsTheFileName) {
    ui::ScriptedAnswers s;
    s.ExpectOpen(std::nullopt).ExpectOpen(std::nullopt).ExpectSave(QString("/tmp/x/new"), "Projects");
    ui::CommonDialog dlg;
    dlg.Filter = "Dunvary Projects (*.dvp)|*.dvp";
    dlg.FileName = "before.dvp";
    EXPECT_EQ(dlg.ShowOpen(), 0); // cancel, switch off: silent
    EXPECT_EQ(dlg.FileName, "before.dvp");
    dlg.CancelError = true;
    EXPECT_EQ(dlg.ShowOpen(), ui::kErrCancel);
    EXPECT_EQ(dlg.FileName, "before.dvp");
    dlg.DefaultExt = "dvp";
    EXPECT_EQ(dlg.ShowSave(), 0);
    EXPECT_EQ(dlg.FileName, "/tmp/x/new.dvp");
    EXPECT_EQ(dlg.FileTitle, "new.dvp");
    EXPECT_EQ(ui::CancelErrorText(), "Cancel was selected.");
}

// A document's name is completed with its extension unless it ends in exactly that one.
TEST(CommonDialog, WithExtensionAppendsTheExtensionUnlessTheNameEndsExactlyInIt) {
    const struct {
        const char* typed;
        const char* ext;
        const char* made;
    } cases[] = {{"Job1", ".dvp", "Job1.dvp"},
                 {"Job1.dvp", ".dvp", "Job1.dvp"},
                 {"Job1.DVP", ".dvp", "Job1.DVP.dvp"},
                 {"Job.2", ".dvl", "Job.2.dvl"},
                 {"/b/Job1.dvl", ".dvp", "/b/Job1.dvl.dvp"},
                 {"/b/T.dvt", ".dvt", "/b/T.dvt"},
                 {"", ".dvp", ""},
                 {"Job1", "", "Job1"}};
    for (const auto& c : cases)
        EXPECT_EQ(ui::WithExtension(c.typed, c.ext), c.made) << c.typed << " " << c.ext;
}

// The question about an existing file is asked about the completed name, once; No shows the dialog again.
TEST(CommonDialog, ADocumentNameIsCompletedBeforeTheQuestionAboutAnExistingFile) {
    testsupport::TempDir dir;
    for (const char* name : {"Job1", "Job1.dvp"}) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.ExpectSave(dir.file("Job1"))
        .Expect(dir.file("Job1.dvp") + " already exists.", ui::vbNo)
        .ExpectSave(dir.file("Job1"))
        .Expect(dir.file("Job1.dvp") + " already exists.", ui::vbYes)
        .ExpectSave(dir.file("New"))
        .ExpectSave(std::nullopt);
    ui::CommonDialog dlg;
    dlg.Filter = "Dunvary Projects (*.dvp)|*.dvp";
    EXPECT_EQ(dlg.ShowSaveDocument(".dvp"), 0);
    EXPECT_EQ(dlg.FileName, dir.file("Job1.dvp"));
    EXPECT_EQ(s.Log().value(1).buttons, ui::vbExclamation + ui::vbYesNo);
    EXPECT_EQ(dlg.ShowSaveDocument(".dvp"), 0) << "a new name is asked nothing";
    EXPECT_EQ(dlg.FileName, dir.file("New.dvp"));
    EXPECT_EQ(dlg.FileTitle, "New.dvp");
    EXPECT_EQ(dlg.ShowSaveDocument(".dvp"), 0) << "cancelled";
    EXPECT_EQ(dlg.FileName, dir.file("New.dvp"));
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(s.Unexpected(), 0) << "the dialog asked nothing of its own";
}

TEST(CommonDialog, FontDialogReturnsTheChosenFontAndCancelKeepsIt) {
    ui::ScriptedAnswers s;
    s.ExpectFont(ui::FontChoice{"Arial", 12, true, false, true, false}).ExpectFont(std::nullopt);
    ui::CommonDialog dlg;
    dlg.FontName = "Times";
    dlg.FontSize = 10;
    ASSERT_EQ(dlg.ShowFont(), 0);
    EXPECT_EQ(dlg.FontName, "Arial");
    EXPECT_EQ(dlg.FontSize, 12);
    EXPECT_TRUE(dlg.FontBold);
    EXPECT_TRUE(dlg.FontUnderline);
    EXPECT_EQ(dlg.ShowFont(), 0);
    EXPECT_EQ(dlg.FontName, "Arial");
}

// The font dialog shows a family that is not installed as a substitute and a style the family lacks as its
// nearest one; OK pressed on what it shows gives back what it was given, and a change is taken.
TEST(FontDialog, OkOnTheFontAsShownGivesBackTheFontItWasGiven) {
    const auto pressOk = [](QDialog& d) { ui::PressDialogButton(d, true); };
    const ui::FontChoice cases[] = {
        {"No Such Family Installed", 12, true, false, true, false},
        {"Arial", 10, true, true, false, false},
        {QApplication::font().family(), 9.5, false, true, false, true},
    };
    for (const ui::FontChoice& given : cases) {
        const std::optional<ui::FontChoice> got = ui::ShowFontDialog(given, "Font", pressOk);
        ASSERT_TRUE(got) << given.name.toStdString();
        EXPECT_EQ(got->name.toStdString(), given.name.toStdString());
        EXPECT_EQ(got->size, given.size) << given.name.toStdString();
        EXPECT_EQ(got->bold, given.bold) << given.name.toStdString();
        EXPECT_EQ(got->italic, given.italic) << given.name.toStdString();
        EXPECT_EQ(got->underline, given.underline) << given.name.toStdString();
        EXPECT_EQ(got->strikethru, given.strikethru) << given.name.toStdString();
    }
    // Only the size changed: the size is taken, the rest stays as given.
    const auto biggerAndOk = [](QDialog& d) {
        auto& dialog = static_cast<QFontDialog&>(d);
        QFont f = dialog.currentFont();
        f.setPointSizeF(14);
        dialog.setCurrentFont(f);
        ui::PressDialogButton(d, true);
    };
    const std::optional<ui::FontChoice> got = ui::ShowFontDialog(cases[0], "Font", biggerAndOk);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size, 14);
    EXPECT_EQ(got->name.toStdString(), cases[0].name.toStdString());
    EXPECT_TRUE(got->bold);
    EXPECT_TRUE(got->underline);
}

TEST(FileFilters, VbFilterTextBecomesQtNameFilters) {
    struct Case {
        const char* vb;
        QStringList qt;
    } cases[] = {
        {"Bill Files (*.dvp)|*.dvp", {"Bill Files (*.dvp)"}},
        {"All Dunvary Files (*.dvp; *.dvl)|*.dvp; *.dvl|Dunvary Library (*.dvl)|*.dvl",
         {"All Dunvary Files (*.dvp *.dvl)", "Dunvary Library (*.dvl)"}},
        {"Text|*.txt|All|*.*", {"Text (*.txt)", "All (*.*)"}},
        {"", {}},
        // The program's own filter texts.
        {"All Dunvary Files (*.dvp; *.dvl; *.dvt)|*.dvp; *.dvl; *.dvt|Dunvary Projects (*.dvp)|*.dvp|Dunvary "
         "Library (*.dvl)|*.dvl|*.dvt",
         {"All Dunvary Files (*.dvp *.dvl *.dvt)", "Dunvary Projects (*.dvp)", "Dunvary Library (*.dvl)",
          "*.dvt"}},
        {"Dunvary Bills (*.dvp)|*.dvp|All Dunvary Files (*.dvp; *.dvl; *.dvt)|*.dvp; *.dvl; *.dvt",
         {"Dunvary Bills (*.dvp)", "All Dunvary Files (*.dvp *.dvl *.dvt)"}},
        {"Dunvary Library (*.dvl)|*.dvl|*.dvt|All Dunvary Files (*.dvp; *.dvl; *.dvt)|*.dvp; *.dvl; *.dvt",
         {"Dunvary Library (*.dvl)", "*.dvt", "All Dunvary Files (*.dvp *.dvl *.dvt)"}},
        {"Dunvary Libs (*.dvl)|*.dvl|All Dunvary Files (*.dvp; *.dvl)|*.dvp; *.dvl",
         {"Dunvary Libs (*.dvl)", "All Dunvary Files (*.dvp *.dvl)"}},
        {"Dunvary Bills *.dvp)|*.dvp|All Dunvary Files (*.dvp; *.dvl)|*.dvp;*.dvl",
         {"Dunvary Bills (*.dvp)", "All Dunvary Files (*.dvp *.dvl)"}},
        {"(*.xml)|*.xml", {"*.xml"}},
        {"Dunvary Resource Library (*.dvr)|*.dvr|All Dunvary Files (*.dvp; *.dvl; *.dvt;*.dvr)|*.dvp; *.dvl; "
         "*.dvt;*.dvr",
         {"Dunvary Resource Library (*.dvr)", "All Dunvary Files (*.dvp *.dvl *.dvt *.dvr)"}},
        {"Bills (*.dvp)", {}}, // a description without patterns offers nothing
        {"Dunvary Projects (Projects.mdb)|Projects.mdb|All Files (*.*)|*.*",
         {"Dunvary Projects (Projects.mdb)", "All Files (*.*)"}}, // a file's exact name after its description
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::QtFilters(c.vb), c.qt) << c.vb;
}

TEST(WaitCursor, ScopeRestoresThePointerAndDoesNotStack) {
    EXPECT_FALSE(ui::WaitCursorShown());
    {
        ui::WaitCursor w;
        EXPECT_TRUE(ui::WaitCursorShown());
        ui::SetWaitCursor(true);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_FALSE(ui::WaitCursorShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ui::DoEvents();
}

namespace {
void AskStrayQuestion() {
    ui::MsgBox("Stray question", ui::vbYesNo);
}
} // namespace

TEST(ScriptedAnswers, AnUnscriptedQuestionFailsTheRunningTest) {
    EXPECT_NONFATAL_FAILURE(AskStrayQuestion(), "Stray question");
}
