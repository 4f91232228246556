// Files another program holds while the program works on them, walked as a person does on the virtual
// display with real clicks and keys: an edit the file refuses, undone or written once the file is free,
// leaves nothing of the refusal behind; a template editor that will not close keeps the program from ending,
// and one template has one editor.

#include "OtherProgram.h"
#include "OtherWriter.h"
#include "Person.h"
#include "Walk.h"
#include "WalkFixture.h"

#include "app/Program.h"
#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "platform/grid/Grid.h"
#include "report/frmPtemplate2.h"
#include "shell/frmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using otherprogram::DropOtherWritersTable;
using otherprogram::Read;
using walk::Bill;
using walk::Editors;
using walk::MenuBar;

QString& g_step = walk::Step();

// Whether another program can write the file now.
bool Writable(const QString& path) {
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK)
        ok = sqlite3_exec(db, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

// Lets the main window's close through the program's own checks, then keeps it open: the walk goes on.
class KeepOpen : public QObject {
public:
    explicit KeepOpen(QWidget* w) : w_(w) { w->installEventFilter(this); }
    ~KeepOpen() override { w_->removeEventFilter(this); }
    bool passed = false; // the close went through the program's checks

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != w_ || e->type() != QEvent::Close) return false;
        passed = true;
        e->ignore();
        return true;
    }

private:
    QWidget* w_;
};

class HeldFile : public walk::Fixture {
protected:
    QTemporaryDir work;

    static void SetUpTestSuite() { StartOnce(); }

    // A program that ended in an earlier test fails the ones after it, rather than their steps crashing.
    void SetUp() override { ASSERT_TRUE(MainForm()) << "the program ended in an earlier test"; }

    void TearDown() override {
        const QStringList unexpected = person.TakeUnexpected();
        EXPECT_TRUE(unexpected.isEmpty()) << g_step.toStdString() << ": unexpected questions:\n"
                                          << unexpected.join('\n').toStdString();
        EXPECT_EQ(person.DropPending(), 0) << g_step.toStdString() << ": a question expected was never asked";
    }

    // Nothing unexpected so far in the step.
    // A bill of two items with units, made by the program's own document code.
    QString MakeBill() {
        const QString path = work.path() + QStringLiteral("/Depot.dvp");
        clsDBManagement().CreateBill(path);
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, path, QString()), 0);
        const char* items[][4] = {{"A.10", "Excavate trench", "10", "m3"},
                                  {"A.20", "Hardcore bed", "12", "m2"}};
        for (const auto& it : items)
            EXPECT_EQ(
                con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], [Description], [Quantity], "
                             "[Actual Quantity], [Units], [UID]) VALUES (?, 1, ?, ?, ?, ?, 0)",
                             {it[0], it[1], it[2], it[2], it[3]}),
                0);
        con->Close();
        return path;
    }

    // Clicks the item's cell in the column, as a person picks it.
    void ClickCell(const QString& code, const QString& column) {
        grid::Grid* g = Bill()->grdBill;
        const int row = RowOf(g, code);
        ASSERT_GE(row, 0) << code.toStdString();
        const grid::Column* c = g->Columns(column);
        ASSERT_TRUE(c && c->Visible()) << column.toStdString();
        person.Click(g->viewport(), g->visualRect(g->model()->index(row, c->Index())).center());
        Person::Wait(QApplication::doubleClickInterval() + 100);
    }

    // The title-bar X of a window, as the window system sends it.
    static void PressX(QWidget* window) {
        QTimer::singleShot(0, window, [window] { window->close(); });
    }

    // The rate build-up window on show, if any.
    static QWidget* BuildRateWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QString::fromLatin1(w->metaObject()->className()) == QLatin1String("frmBuildRate") &&
                w->isVisible())
                return w;
        return nullptr;
    }

    // Build Rate on the item: its window opens, without a word; then it is closed with its X.
    void BuildRateOpensAndCloses(const QString& code) {
        ClickCell(code, QStringLiteral("Primary Code"));
        ClickTool(QStringLiteral("Build Rate"));
        ASSERT_TRUE(Person::WaitFor([] { return BuildRateWindow() != nullptr; }, 5000))
            << "Build Rate did not open on " << code.toStdString();
        Person::Wait(300);
        Check();
        PressX(BuildRateWindow());
        ASSERT_TRUE(Person::WaitFor([] { return BuildRateWindow() == nullptr; }, 5000));
        Person::Wait(300);
    }

    // ---- The template editor ----

    // A copy of the shipped template, whose top margin is read as the file holds it.
    QString CopyTemplate(const QString& name) {
        const QString path = work.path() + "/" + name + ".dvt";
        EXPECT_TRUE(QFile::copy(DataFolder + QStringLiteral("Templates/Standard A4.dvt"), path));
        QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::WriteOwner);
        return path;
    }
    static std::string TopMargin(const QString& path) {
        return Read(path, "SELECT Value FROM tblGeneral WHERE lower(Name) = 'topmargin'");
    }

    void OpenTemplate(const QString& path) {
        person.ExpectFile(QString(), path);
        Command(QStringLiteral("File"), QStringLiteral("Open"), QStringLiteral("Printer Template"));
        ASSERT_TRUE(Person::WaitFor([] { return Editors().size() == 1; }, 20000)) << "no editor";
        Person::Wait(500);
    }

    // Types over a box of the editor and leaves it with Tab.
    void TypeInBox(frmPtemplate2* e, const char* control, const QString& text) {
        QLineEdit* box = e->Boxes.at(control);
        person.Click(box);
        person.Key(Qt::Key_A, Qt::ControlModifier);
        person.Type(text);
        person.Key(Qt::Key_Tab);
        Person::Wait(200);
    }

    // Clicks a tool of the editor's own toolbar.
    void EditorTool(frmPtemplate2* e, const QString& caption) {
        for (QToolBar* bar : e->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (Shown(a->text()) == caption && bar->widgetForAction(a)) {
                    person.Click(bar->widgetForAction(a));
                    return;
                }
        ADD_FAILURE() << "no tool " << caption.toStdString();
    }

    // F2, End and " E1" in the item's Description, as a person adds to the text.
    void TypeAtEndOfDescription(const QString& code) {
        ClickCell(code, QStringLiteral("Description"));
        person.Key(Qt::Key_F2);
        person.Key(Qt::Key_End);
        person.Type(QStringLiteral(" E1"));
        Person::Wait(200);
    }
};

// The edit refused when the main window's X tried to write it, then undone with Esc: once the other program
// has gone, Build Rate opens as before, and the file is another program's to write again.
TEST_F(HeldFile, BuildRateOpensOnceARefusedEditIsUndoneAndTheFileIsFree) {
    const QString path = MakeBill();
    OpenBill(path);
    Step("Build Rate on A.10");
    BuildRateOpensAndCloses(QStringLiteral("A.10"));

    Step("A.20's Description typed, the bill held, the main window's X: said, OK");
    TypeAtEndOfDescription(QStringLiteral("A.20"));
    {
        testsupport::OtherWriter other(path);
        ASSERT_TRUE(other.Held());
        person.ExpectBox(QStringLiteral("another program is using the file"), QStringLiteral("OK"));
        const QPointer<frmMain> main = MainForm();
        PressX(main);
        ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }, 10000));
        Person::Wait(300);
        ASSERT_TRUE(main) << "the program ended";
        EXPECT_TRUE(main->isVisible());
        Check();
        Step("Esc");
        person.Key(Qt::Key_Escape);
        Person::Wait(300);
        EXPECT_FALSE(Bill()->grdBill->DataChanged()) << "the typed text is still held";
        ASSERT_TRUE(other.Commit());
    }
    EXPECT_EQ(Read(path, "SELECT Description FROM tblMainData WHERE [Primary Code] = 'A.20'"),
              "Hardcore bed");
    EXPECT_TRUE(Writable(path)) << "the program still holds the bill";

    Step("Build Rate on A.10 once the other program has gone");
    BuildRateOpensAndCloses(QStringLiteral("A.10"));
    Check();
    EXPECT_TRUE(Writable(path)) << "the program still holds the bill";
}

// Refused as the main window's X tried it, OK, and the other program lets go: the first retry writes the
// edit, whichever way the person tries again (a move to another row, a command, the X once more).
TEST_F(HeldFile, TheFirstRetryAfterTheOtherProgramLetsGoWrites) {
    const QString path = MakeBill();
    OpenBill(path);
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Up", [&] { person.Key(Qt::Key_Up); }},
        {"a click on A.10", [&] { ClickCell(QStringLiteral("A.10"), QStringLiteral("Description")); }},
        {"Resort", [&] { ClickTool(QStringLiteral("Resort")); }},
        {"the X",
         [&] {
             KeepOpen keep(MainForm());
             PressX(MainForm());
             EXPECT_TRUE(Person::WaitFor([&] { return keep.passed; }, 5000)) << "the X was refused";
         }},
    };
    std::string expected = "Hardcore bed";
    for (const auto& [name, retry] : ways) {
        Step(QStringLiteral("typed, held, the X, OK; then, free: ") + name);
        TypeAtEndOfDescription(QStringLiteral("A.20"));
        expected += " E1";
        DropOtherWritersTable(path);
        {
            testsupport::OtherWriter other(path);
            ASSERT_TRUE(other.Held());
            person.ExpectBox(QStringLiteral("another program is using the file"), QStringLiteral("OK"));
            PressX(MainForm());
            ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }, 10000));
            Person::Wait(200);
            Check();
            ASSERT_TRUE(other.Commit());
        }
        retry();
        Person::Wait(300);
        Check();
        EXPECT_EQ(Read(path, "SELECT Description FROM tblMainData WHERE [Primary Code] = 'A.20'"), expected)
            << name;
        EXPECT_FALSE(Bill()->grdBill->DataChanged()) << name;
    }
}

// Top Margin typed in the editor of a template another program holds: File > Exit and the main window's X say
// the refusal and ask; No (or Esc) keeps the program, the editor and what it holds. Chosen again from the
// recent files, the template comes forward in that editor. Once the file is free, the editor's Close writes
// it.
TEST_F(HeldFile, AnEditorThatKeepsItsSettingsKeepsTheProgram) {
    const QString path = CopyTemplate(QStringLiteral("Held"));
    const std::string stored = TopMargin(path);
    OpenTemplate(path);
    // Held so that a program that ends anyway fails the walk here, not in a window that has gone.
    const QPointer<frmMain> main = MainForm();
    const QPointer<frmPtemplate2> editor = Editors().value(0);
    ASSERT_TRUE(editor);
    TypeInBox(editor, "txtTopMargin", QStringLiteral("4"));
    ASSERT_NE(stored, "4");
    // A bill opened after it puts the template among the recent files of the File menu.
    OpenBill(MakeBill());
    {
        testsupport::OtherWriter other(path);
        ASSERT_TRUE(other.Held());
        const std::vector<std::pair<const char*, const char*>> ways = {{"File > Exit", "No"},
                                                                       {"the main window's X", "Esc"}};
        for (const auto& [way, answer] : ways) {
            Step(QStringLiteral("held: ") + way + ", OK, " + answer);
            person.ExpectBox(QStringLiteral("another program is using the file"), QStringLiteral("OK"));
            person.ExpectBox(QStringLiteral("Close the template without saving its settings?"),
                             QString::fromLatin1(answer));
            if (QLatin1String(way) == QLatin1String("File > Exit"))
                Command(QStringLiteral("File"), QStringLiteral("Exit"));
            else
                PressX(main);
            ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }, 10000));
            Person::Wait(300);
            Check();
            ASSERT_TRUE(main) << "the program ended";
            EXPECT_TRUE(main->isVisible());
            ASSERT_TRUE(editor) << "the editor went";
            ASSERT_EQ(Editors(), QList<frmPtemplate2*>{editor}) << "a second editor";
            EXPECT_EQ(editor->Boxes.at("txtTopMargin")->text().toStdString(), "4");
            EXPECT_TRUE(Bill()) << "the bill closed behind the editor";
        }

        Step("held: the template chosen again from the recent files, its editor put down");
        editor->showMinimized();
        Person::Wait(300);
        OpenRecent(path);
        EXPECT_TRUE(Person::WaitFor([&] { return !editor->isMinimized() && editor->isVisible(); }, 8000))
            << "the editor did not come forward";
        Person::Wait(300);
        Check();
        EXPECT_EQ(Editors(), QList<frmPtemplate2*>{editor}) << "a second editor on the same file";
        EXPECT_EQ(editor->Boxes.at("txtTopMargin")->text().toStdString(), "4");
        ASSERT_TRUE(other.Commit());
    }
    EXPECT_EQ(TopMargin(path), stored);

    Step("free: the editor's Close");
    EditorTool(editor, QStringLiteral("Close"));
    ASSERT_TRUE(Person::WaitFor([] { return Editors().isEmpty(); }, 5000));
    Check();
    EXPECT_EQ(TopMargin(path), "4");
}

// An editor with nothing typed closes on a template another program holds without a word: there is nothing
// to write.
TEST_F(HeldFile, AnEditorWithNothingTypedClosesOnAHeldTemplate) {
    const QString path = CopyTemplate(QStringLiteral("Untouched"));
    const std::string stored = TopMargin(path);
    for (const char* way : {"Close", "X"}) {
        Step(QStringLiteral("nothing typed, held: ") + way);
        OpenTemplate(path);
        frmPtemplate2* editor = Editors().value(0);
        ASSERT_TRUE(editor);
        DropOtherWritersTable(path);
        testsupport::OtherWriter other(path);
        ASSERT_TRUE(other.Held());
        if (QLatin1String(way) == QLatin1String("Close"))
            EditorTool(editor, QStringLiteral("Close"));
        else
            PressX(editor);
        EXPECT_TRUE(Person::WaitFor([] { return Editors().isEmpty(); }, 5000)) << way;
        Person::Wait(200);
        Check();
        ASSERT_TRUE(other.Commit());
    }
    EXPECT_EQ(TopMargin(path), stored);
}

} // namespace

int main(int argc, char** argv) {
    return walk::Run(argc, argv, "HeldFile", 240000);
}
