/*
 * Clicks toolbar tools by key and checks what follows: a command, a message box, or only the steps
 * the frame takes on a click. Tests on ShellFixture have no bill open, so a command that needs one
 * ends in the subscript error, while tests on the bill fixture open a bill and read its tables
 * back. Expected boxes are queued in ScriptedAnswers before the click that raises them, and
 * Remaining() at zero shows that all of them came up. No event loop runs, so posted deletions are
 * delivered by hand before a window is checked.
 */
#include "BillCommandsFixture.h"
#include "ShellFixture.h"

#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/ui/Ui.h"
#include "shell/CommandError.h"
#include "tools/frmElement.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <sqlite3.h>
#include <stdexcept>

using billcmdfx::BillCommandsTest;

namespace {

// The second close finds colbills empty, so it raises the lookup error instead of closing
// anything.
TEST_F(BillCommandsTest, WithABillOpenTheImportToolIsEnabledAndCloseUnloadsIt) {
    ui::ScriptedAnswers answers;
    OpenBill();
    Load(); // the main window loads with the bill open
    EXPECT_TRUE(Bar().FindTool("mainImport", "tImportXML")->Enabled());

    Click("close");
    billcmdfx::DeletePosted();
    EXPECT_EQ(colbills->Count(), 0);
    answers.Expect("Subscript out of range (9)", ui::vbOK);
    Click("close");
    EXPECT_EQ(answers.Remaining(), 0);
}

// The keys include near misses of real ones, such as a path ending in .DVP or .dvpx, and the empty
// key. None may ask anything, yet the frame's own step still runs for each.
TEST_F(ShellFixture, KeysWithoutACommandRunOnlyTheFrame) {
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton); // no question may be asked
    Load();
    for (const char* key : {"TOPENBILL", "mMHW", "InsertItem", "importcite", "tResourceLibrary", "lowergrid",
                            "Tool78", "Tool121", "miFile", "/d/a.DVP", "/d/a.dvpx", ""}) {
        // Each pass needs a new child, because the click of the pass before has destroyed the last
        // one.
        QPointer<QWidget> manager = AddChild("frmProjMngr");
        main->ActiveBar21_ToolClick(key);
        // A window closed through deleteLater goes away only when its DeferredDelete event is
        // delivered; without this line the QPointer could still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(manager.isNull()) << key << ": every click closes the project manager";
    }
    EXPECT_TRUE(answers.Log().isEmpty());
}

// Neither path exists, so the missing-file message is the sign that the key was taken as a
// document to open.
TEST_F(ShellFixture, RecentFileToolsOpenByTheirExactExtension) {
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    Load();
    answers.Expect("File no longer exists", ui::vbOK); // OpenDocument looked for it
    main->ActiveBar21_ToolClick("/d/a.dvr");

    CurrentDescLibPath = "/d/old.dvl";
    QPointer<QWidget> library = AddChild("frmLibrary");
    answers.Expect("File no longer exists", ui::vbOK);
    main->ActiveBar21_ToolClick("/d/new.dvl");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(library.isNull());
    // The current library path moves to the clicked file even though that file was not found.
    EXPECT_EQ(CurrentDescLibPath, "/d/new.dvl");
    EXPECT_EQ(answers.Remaining(), 0);
}

// A raised error shows its text with its number and returns that number; cancel returns its number
// silently, and a plain C++ exception is reported as 51.
TEST_F(ShellFixture, ErrorsOfACommandAreMappedByNumber) {
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    // Only three boxes are queued for four guarded runs, because the cancel error must show none.
    answers.Expect("Invalid procedure call or argument (5)", ui::vbOK)
        .Expect("thrown (51)", ui::vbOK)
        .Expect("x (5)", ui::vbOK);
    EXPECT_EQ(RunCommandGuarded([] { RaiseCommandError(5, "Invalid procedure call or argument"); }), 5);
    EXPECT_EQ(RunCommandGuarded([] { RaiseCommandError(ui::kErrCancel, ui::CancelErrorText()); }),
              ui::kErrCancel);
    EXPECT_EQ(RunCommandGuarded([] { throw std::runtime_error("thrown"); }), 51);

    // 53 and 364 skip the failing step; the command goes on.
    QStringList ran;
    // RunStep swallows 53 and 364 but lets 5 through to the guard, so the third append is not
    // reached and the whole run returns 5.
    EXPECT_EQ(RunCommandGuarded([&] {
                  RunStep([] { RaiseCommandError(kErrFileNotFound, "File not found"); });
                  ran << "after 53";
                  RunStep([] { RaiseCommandError(kErrObjectUnloaded, "Object was unloaded"); });
                  ran << "after 364";
                  RunStep([] { RaiseCommandError(5, "x"); });
                  ran << "never";
              }),
              5);
    EXPECT_EQ(ran, (QStringList{"after 53", "after 364"}));
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Log()[0].buttons, ui::vbCritical);
}

TEST_F(ShellFixture, ABillCommandWithoutABillShowsTheLookupErrorAndRestoresThePointer) {
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    Load();
    for (const char* key : {"resort", "close", "delete", "print", "layout", "InsertPageBreak"}) {
        answers.Expect("Subscript out of range (9)", ui::vbOK);
        // Switched on by the test itself, so the check after the click proves that the failing
        // path switches it off.
        ui::SetWaitCursor(true);
        main->ActiveBar21_ToolClick(key);
        EXPECT_FALSE(ui::WaitCursorShown()) << key;
    }
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(ShellFixture, PageQuestionsComeFirstAndNoChangesNothing) {
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    Load();
    // No ends the page break command before any bill is looked up, so it has no error queued. Yes
    // takes the blank page command on to the lookup, which fails with 9.
    answers.Expect("Do you want to insert a page break here?", ui::vbNo)
        .Expect("Do you want to insert a blank page here?", ui::vbYes)
        .Expect("Subscript out of range (9)", ui::vbOK);
    main->ActiveBar21_ToolClick("pagebreak");
    main->ActiveBar21_ToolClick("blankpage");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Log()[0].buttons, ui::vbQuestion + ui::vbYesNo);
}

TEST_F(ShellFixture, SpellCheckNeedsTheDictionaryWhateverTheCaseOfItsName) {
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    Load();
    answers.Expect("The dictionary file - dictionary.txt does not exist in your default directory", ui::vbOK);
    main->ActiveBar21_ToolClick("spellcheck");
    EXPECT_EQ(answers.Log().back().buttons, ui::vbExclamation);

    // Capital D here, lower case in the message: on a case-sensitive file system the file is found
    // only if the name is compared without regard to case. An empty file is enough to pass.
    QFile dictionary(dir.file("Dictionary.txt"));
    ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
    dictionary.close();
    answers.Expect("Subscript out of range (9)", ui::vbOK); // past the check: the bill is looked up
    main->ActiveBar21_ToolClick("spellcheck");
    EXPECT_EQ(answers.Remaining(), 0);
}

// The window title is the column plus "s": the key plots sets the column Plot and the list is
// titled Plots.
TEST_F(ShellFixture, ClassificationKeysSetTheColumnBeforeTheListShows) {
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    Load();
    const QList<std::pair<QString, QString>> table = {
        {"bill", "Bill"},  {"element", "Element"}, {"group", "Group"},       {"location", "Location"},
        {"plots", "Plot"}, {"trade", "Trade"},     {"supplier", "Supplier"}, {"tType", "Type"}};
    for (const auto& [key, column] : table) {
        main->ActiveBar21_ToolClick(key);
        EXPECT_EQ(ClassificationColumn, column);
        // An assert, not an expect, since the next line dereferences the pointer.
        ASSERT_TRUE(frmElement_Instance());
        EXPECT_EQ(frmElement_Instance()->windowTitle(), column + "s");
    }
    frmElement_Instance()->CloseList();
    EXPECT_EQ(answers.Remaining(), 0);
}

// Checks both directions: a plain button must have a command or be listed as having none, and a
// command key must belong to a tool unless it is in the short list at the end.
TEST_F(ShellFixture, EveryToolThatDoesSomethingHasACommandAndEveryCommandKeyIsATool) {
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    Load();
    const QStringList commands = frmMain::CommandKeys();
    // The set drops duplicates, so equal sizes mean that no key is listed twice.
    EXPECT_EQ(QSet<QString>(commands.begin(), commands.end()).size(), commands.size());

    // Tools with no branch in the command table: they run only the frame.
    const QSet<QString> noBranch = {"importcite", "tResourceLibrary", "InsertItem", "MMHW"};
    QSet<QString> toolKeys;
    for (int b = 0; b < Bar().BandCount(); ++b) {
        const bars::Band* band = Bar().Bands(b);
        for (int t = 0; t < band->Count(); ++t) {
            const bars::Tool* tool = band->Tools(t);
            // Collected before the filter below, so a command on a tool that is not a plain button
            // still counts as reachable.
            toolKeys.insert(tool->Name());
            if (tool->Kind() != bars::ToolKind::Button || !tool->SubBand().isEmpty()) continue;
            EXPECT_TRUE(commands.contains(tool->Name()) || noBranch.contains(tool->Name()))
                << band->Key().toStdString() << "/" << tool->Name().toStdString();
        }
    }
    QStringList unreachable;
    for (const QString& key : commands)
        if (!toolKeys.contains(key)) unreachable << key;
    // The list keeps the order of CommandKeys(), so reordering the commands can break this
    // comparison.
    EXPECT_EQ(unreachable, (QStringList{"tPrinterTemplate", "updateprog", "tViewDims"}));
}

using ToolClickBillTest = billcmdfx::BillCommandsTest;

// The edit is left open in the cell, with no Return pressed, so only the click can bring it to the
// file.
TEST_F(ToolClickBillTest, AnyClickFirstWritesTheBillGridsPendingEdit) {
    Item("A.10", 1, "Wall", "1", "m2", "2");
    Item("A.20", 1, "Floor", "1", "m2", "1");
    frmBill2* w = OpenBill();
    w->cData()->MoveFirst();
    ASSERT_TRUE(w->cData()->FindValue("Primary Code", "A.10"));
    grid::Grid* g = w->grdBill;
    g->SetCol(g->Columns("Description")->Index());
    ASSERT_TRUE(g->EditCurrentCell());
    QLineEdit* editor = nullptr;
    // The viewport may hold more than one line edit; the visible one is the cell's open editor.
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    ASSERT_TRUE(editor);
    editor->setText("Wall typed"); // still being typed when the tool is clicked
    ASSERT_TRUE(g->DataChanged());
    // The file still has the old text at this point, which ties the later change to the click.
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = 'A.10'"), QStringList{"Wall"});

    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    Click("TOPENBILL"); // no command: only the frame's steps run
    EXPECT_FALSE(g->DataChanged());
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = 'A.10'"),
              QStringList{"Wall typed"});
    EXPECT_TRUE(answers.Log().isEmpty());
}

// A Net Rate the file refused, still held by its row once the other program let go, is written whole by
// File > Exit, by opening a recent file and by any other command first: the Net Rate, NetRateVal and its one
// plugged rate line, as on a twin item never refused. Still refused, it is said with a retry and the command
// does not run: the program, the current file and the row stay, and the file keeps what it had.
TEST_F(ToolClickBillTest, AHeldRateIsWrittenWholeBeforeExitOrARecentFileOrKeepsThemBack) {
    const QString other = NewBill("other.dvp");
    // Allowed exit comes last because it ends the main window that the other passes share.
    const struct {
        const char* key;
        bool stillRefused;
    } cases[] = {{"tExit", true},     {"recent", true},  {"deselect", true},
                 {"deselect", false}, {"recent", false}, {"tExit", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.stillRefused ? " still refused" : ""));
        {
            // The trigger is stored in the bill file and outlives a refused pass, so it is dropped
            // over a separate connection before the bill is opened again. On the first pass there
            // is none, hence IF EXISTS.
            sqlite3* db = nullptr; // the refusal of the case before undone
            ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, "DROP TRIGGER IF EXISTS refuse", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
        }
        Run({"DELETE FROM tblMainData", "DELETE FROM tblRates"});
        // Both items start alike with one Labour line at 20, so the twin's final state can serve
        // as the expected result for A.10.
        for (const char* code : {"A.10", "A.30"})
            Run({QString("INSERT INTO tblRates (BillID, Description, BuyRate) VALUES (%1, 'Labour', 20)")
                     .arg(Item(code, 2, "Wall", "10", "m2", "20"))});
        if (!main) Load();
        // The click may destroy the bill window, and a QPointer then turns null instead of
        // dangling.
        QPointer<frmBill2> w = OpenBill();
        grid::Grid* g = w->grdBill;
        // Types 30 over the Net Rate of 20 and commits with Return. An ASSERT inside a lambda
        // leaves only the lambda, which is why the calls are wrapped in ASSERT_NO_FATAL_FAILURE.
        const auto type = [&](const char* code) {
            w->cData()->MoveFirst();
            ASSERT_TRUE(w->cData()->FindValue("Primary Code", code));
            g->SetCol(g->Columns("Net Rate")->Index());
            ASSERT_TRUE(g->EditCurrentCell());
            QLineEdit* editor = nullptr;
            for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) editor = e;
            ASSERT_TRUE(editor);
            editor->setText("30");
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(editor, &press);
            QCoreApplication::processEvents();
        };
        // Returns the item's two rate fields followed by its rate lines, with its code replaced by
        // X so that the two items can be compared.
        const auto stored = [&](const char* code) {
            return (Rows(QString("SELECT [Net Rate], NetRateVal FROM tblMainData WHERE [Primary Code] = '%1'")
                             .arg(code)) +
                    Rows(
                        QString("SELECT r.Description, r.BuyRate FROM tblRates r INNER JOIN tblMainData m ON "
                                "r.BillID = m.ItemID WHERE m.[Primary Code] = '%1'")
                            .arg(code)))
                .replaceInStrings(code, "X");
        };
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        const QString overwrite = "This rate has already been resourced - do you want to overwrite";
        s.Expect(overwrite, ui::vbYes);
        ASSERT_NO_FATAL_FAILURE(type("A.30")); // the twin, never refused
        const QStringList twin = stored("A.30");
        const QStringList before = stored("A.10");
        // Created after the twin is written, so only A.10 is refused. It aborts inserts into
        // tblRates, and a plugged rate needs such a row.
        ASSERT_EQ(sqlite3_exec(w->conData()->Handle(),
                               "CREATE TRIGGER refuse BEFORE INSERT ON tblRates BEGIN SELECT RAISE(ABORT, "
                               "'database is locked'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        s.Expect(overwrite, ui::vbYes);
        s.Expect("The change to item A.10 was not saved", ui::vbOK);
        ASSERT_NO_FATAL_FAILURE(type("A.10"));
        ASSERT_EQ(s.Remaining(), 0);
        // The refused edit must still be pending, or the click below would have nothing to write.
        ASSERT_TRUE(g->DataChanged());
        // A refused pass expects the message a second time, now from the click; otherwise the
        // trigger goes and the same held edit can be written.
        if (c.stillRefused)
            s.Expect("The change to item A.10 was not saved", ui::vbOK);
        else
            ASSERT_EQ(sqlite3_exec(w->conData()->Handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        const std::string key = c.key;
        Click(key == "recent" ? other : QString(c.key));
        billcmdfx::DeletePosted();
        // Refused means the file is exactly as before the typing; allowed means it equals the
        // twin, rate line included.
        EXPECT_EQ(stored("A.10"), c.stillRefused ? before : twin);
        if (c.stillRefused) {
            EXPECT_EQ(s.Remaining(), 0);
            EXPECT_TRUE(s.Log().last().prompt.contains("press Esc to undo it"))
                << s.Log().last().prompt.toStdString();
            ASSERT_TRUE(w);
            EXPECT_FALSE(w->IsUnloaded());
            EXPECT_NE(CurrentBillPath, other);
            EXPECT_FALSE(main->IsUnloaded());
            // Undone by Esc, the row holds nothing more: the bill closes and writes nothing.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(g, &esc);
            EXPECT_FALSE(g->DataChanged());
        }
        CloseBills();
        // Compared again because closing the bill is another chance to write: an undone edit must
        // not reach the file, and a written one must stay as it was.
        EXPECT_EQ(stored("A.10"), c.stillRefused ? before : twin);
        // Exit has gone through, so the window is released; a pass added after this one would load
        // a new one.
        if (key == "tExit" && !c.stillRefused) main.reset();
    }
}

} // namespace
