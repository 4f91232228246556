// The windows that stop to ask the user something, walked on a virtual display with a window manager and
// real keys: the window asking holds the keyboard, so that what is typed goes to it and not to the bill
// behind; each way out of it (its buttons, Esc, the title-bar X) leaves the bill and the user's settings as
// the user left them. With them, the refusals of a file another program holds: said once per gesture, and
// not said again once that program has gone, even killed with its journal left beside the file.

#include "OtherProgram.h"
#include "OtherWriter.h"
#include "Person.h"
#include "Walk.h"
#include "WalkFixture.h"
#include "WindowManager.h"

#include "app/Program.h"
#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "core/frmLayout.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "measure/frmDimensions.h"
#include "platform/grid/Grid.h"
#include "platform/settings/SettingKeys.h"
#include "report/frmPtemplate2.h"
#include "shell/frmMain.h"
#include "tools/frmBillInfo.h"
#include "tools/frmSpellCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using otherprogram::DropOtherWritersTable;
using otherprogram::Read;
using walk::Bill;
using walk::Dims;
using walk::Editors;

QString& g_step = walk::Step();

// Counts the message boxes shown while it lives, with their texts.
class BoxCount {
public:
    BoxCount() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == seen_) return;
            seen_ = box;
            texts << box->text();
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
    QPointer<QMessageBox> seen_;
};

// Lets the main window's close through the program's own checks, then keeps it open: the walk goes on.
class KeepOpen : public QObject {
public:
    explicit KeepOpen(QWidget* w) : w_(w) { w->installEventFilter(this); }
    ~KeepOpen() override { w_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != w_ || e->type() != QEvent::Close) return false;
        e->ignore();
        return true;
    }

private:
    QWidget* w_;
};

class AskingWalk : public walk::Fixture {
protected:
    QTemporaryDir work;

    static void SetUpTestSuite() { StartOnce(); }

    void TearDown() override { Check(); }

    // A bill made by the program's own document code: a heading and two items, each {code, level,
    // description, unit}.
    QString MakeBill(const QString& name, const std::vector<std::vector<const char*>>& rows) {
        const QString path = work.path() + "/" + name + ".dvp";
        clsDBManagement().CreateBill(path);
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, path, QString()), 0);
        for (const auto& r : rows)
            EXPECT_EQ(
                con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], [Description], [Units], "
                             "[Quantity], [Actual Quantity], [UID]) VALUES (?, ?, ?, ?, '10', '10', 0)",
                             {r[0], QString::fromLatin1(r[1]).toInt(), r[2], r[3]}),
                0);
        con->Close();
        return path;
    }
    QString MakeBill(const QString& name) {
        return MakeBill(name, {{"A", "0", "Plain concrete, 20 N/mm2", ""},
                               {"A.10", "1", "Excavate trench", "m3"},
                               {"A.20", "1", "Concrete bed", "m2"}});
    }

    static std::string Description(const QString& path, const char* code) {
        return Read(path, QStringLiteral("SELECT Description FROM tblMainData WHERE [Primary Code] = '%1'")
                              .arg(QLatin1String(code)));
    }

    void OpenBill(const QString& path) {
        Fixture::OpenBill(path);
        Check();
    }

    void ClickCell(grid::Grid* g, int row, const QString& column) {
        const grid::Column* c = g->Columns(column);
        ASSERT_TRUE(c && c->Visible()) << column.toStdString();
        person.Click(g->viewport(), g->visualRect(g->model()->index(row, c->Index())).center());
        Person::Wait(QApplication::doubleClickInterval() + 100);
    }

    // Clicks the item's cell in the bill, as a person picks it.
    void ClickItem(const QString& code, const QString& column) {
        const int row = RowOf(Bill()->grdBill, code);
        ASSERT_GE(row, 0) << code.toStdString();
        ClickCell(Bill()->grdBill, row, column);
    }

    // F2, End and " E1" in the item's Description, as a person adds to the text.
    void TypeAtEndOfDescription(const QString& code) {
        ClickItem(code, QStringLiteral("Description"));
        person.Key(Qt::Key_F2);
        person.Key(Qt::Key_End);
        person.Type(QStringLiteral(" E1"));
        Person::Wait(200);
    }

    // Runs `start` (a gesture that opens a window running a loop of its own), and `work` from within that
    // loop once `ready` holds; true when the work ran.
    static bool DuringRun(const std::function<void()>& start, const std::function<bool()>& ready,
                          const std::function<void()>& work) {
        bool ran = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ran || !ready()) return;
            ran = true;
            poll.stop();
            work();
        });
        poll.start();
        start();
        Person::WaitFor([&] { return ran; }, 15000);
        return ran;
    }

    // Whether the window has the keyboard: it is active and the focus is inside it.
    static bool HoldsKeyboard(QWidget* w) {
        return w && w->isActiveWindow() && QApplication::focusWidget() &&
               QApplication::focusWidget()->window() == w->window();
    }
};

// Spell Check stops on "mm2" of the heading and moves the bill there: "mm" and Enter typed go to its word
// box, not into the bill; each way out leaves the heading as it was, and Change writes the word typed.
TEST_F(AskingWalk, SpellCheckHoldsTheKeyboardWhileItAsks) {
    const QString path = MakeBill(QStringLiteral("Slab"));
    OpenBill(path);
    const std::string heading = "Plain concrete, 20 N/mm2";
    ASSERT_EQ(Description(path, "A"), heading);
    const auto waiting = [] {
        frmSpellCheck* s = RunningSpellCheck();
        return s && s->isVisible() && !s->txtWord->text().isEmpty();
    };
    struct Way {
        const char* name;
        std::function<void(frmSpellCheck*)> leave;
    };
    const std::vector<Way> ways = {
        {"Cancel", [&](frmSpellCheck* s) { person.Click(s->cmdCancel); }},
        {"Esc", [&](frmSpellCheck*) { person.Key(Qt::Key_Escape); }},
        {"the title-bar X", [&](frmSpellCheck* s) { WindowManager::RequestClose(s); }},
        {"Change",
         [&](frmSpellCheck* s) {
             person.ExpectBox(QStringLiteral("Spell check completed"), QStringLiteral("OK"));
             person.Click(s->cmdInsert);
         }},
    };
    for (const Way& way : ways) {
        Step(QStringLiteral("Spell Check, \"mm\" and Enter typed at its stop, then %1").arg(way.name));
        ClickItem(QStringLiteral("A.20"), QStringLiteral("Description"));
        QPointer<frmSpellCheck> spell;
        const bool ran =
            DuringRun([&] { ClickTool(QStringLiteral("SpellCheck")); }, waiting,
                      [&] {
                          spell = RunningSpellCheck();
                          Person::WaitFor([&] { return spell && spell->isActiveWindow(); }, 3000);
                          EXPECT_EQ(spell->txtWord->text(), "mm2");
                          EXPECT_TRUE(HoldsKeyboard(spell)) << "the window asking has not the keyboard";
                          person.Type(QStringLiteral("mm"));
                          person.Key(Qt::Key_Return);
                          Person::Wait(300);
                          EXPECT_EQ(Description(path, "A"), heading) << "the keys went into the bill";
                          EXPECT_FALSE(Bill()->grdBill->DataChanged()) << "the keys went into the bill";
                          ASSERT_TRUE(spell);
                          EXPECT_EQ(spell->txtWord->text(), "mm");
                          way.leave(spell);
                      });
        ASSERT_TRUE(ran) << "Spell Check did not stop";
        EXPECT_TRUE(Person::WaitFor([&] { return !spell && !RunningSpellCheck(); }, 5000))
            << way.name << ": the window stayed";
        Person::Wait(300);
        Check();
        EXPECT_EQ(Description(path, "A"),
                  QLatin1String(way.name) == QLatin1String("Change") ? "Plain concrete, 20 N/mm" : heading);
        EXPECT_EQ(Description(path, "A.20"), "Concrete bed");
    }
}

// Bill Information shows the rate the bill uses and takes the keyboard; Close or Esc with nothing typed
// changes neither the bill nor the user's rate, which changes only with a rate typed and Close.
TEST_F(AskingWalk, BillInformationShowsTheBillsRateAndWritesOnlyWhatIsTyped) {
    const QString stores = MakeBill(QStringLiteral("Stores"));
    const QString none = MakeBill(QStringLiteral("None"));
    {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, stores, QString()), 0);
        ASSERT_EQ(con->Execute("INSERT INTO tblInfo (Name, [Value]) VALUES ('vat', '17.5')", {}), 0);
        con->Close();
    }
    SaveSetting(settings::keys::VatRate, QStringLiteral("20"));
    const QString vat = QStringLiteral("SELECT [Value] FROM tblInfo WHERE Name = 'vat'");
    const QString others = QStringLiteral("SELECT COUNT(*) FROM tblInfo WHERE Name <> 'Created'");
    struct Case {
        QString path;
        const char* shown;
        const char* way; // "Close" or "Esc"
        const char* typed;
        std::string stored;
        const char* setting;
    };
    const std::vector<Case> cases = {
        {stores, "17.5", "Close", "", "17.5", "20"}, {stores, "17.5", "Esc", "", "17.5", "20"},
        {none, "20", "Close", "", "<none>", "20"},   {none, "20", "Esc", "", "<none>", "20"},
        {none, "20", "Esc", "5", "<none>", "20"},    {none, "20", "Close", "5", "5", "5"},
    };
    for (const Case& c : cases) {
        Step(QStringLiteral("Bill Information on %1, \"%2\" typed, %3")
                 .arg(QFileInfo(c.path).baseName(), QLatin1String(c.typed), QLatin1String(c.way)));
        if (!Bill() || Bill()->ID() != c.path) OpenBill(c.path);
        const std::string count = Read(c.path, others);
        person.ExpectWindow(QStringLiteral("frmBillInfo"), [&](QDialog* d) {
            auto* info = static_cast<frmBillInfo*>(d);
            Person::WaitFor([&] { return HoldsKeyboard(d); }, 3000);
            EXPECT_TRUE(HoldsKeyboard(d)) << "the dialog has not the keyboard";
            EXPECT_EQ(info->txtVatRate->text(), c.shown);
            if (*c.typed) {
                person.Click(info->txtVatRate);
                person.Key(Qt::Key_A, Qt::ControlModifier);
                person.Type(QLatin1String(c.typed));
            }
            if (QLatin1String(c.way) == QLatin1String("Esc"))
                person.Key(Qt::Key_Escape);
            else
                person.Click(info->cmdClose);
        });
        if (QLatin1String(c.way) == QLatin1String("Esc") && *c.typed)
            person.ExpectBox(QStringLiteral("The Bill Information typed was not saved"),
                             QStringLiteral("OK"));
        ClickTool(QStringLiteral("Information"));
        ASSERT_TRUE(Person::WaitFor(
            [&] { return person.Pending() == 0 && !QApplication::activeModalWidget(); }, 10000));
        Person::Wait(200);
        Check();
        EXPECT_EQ(Read(c.path, vat), c.stored);
        EXPECT_EQ(Setting(settings::keys::VatRate), c.setting);
        if (!(QLatin1String(c.way) == QLatin1String("Close") && *c.typed)) {
            EXPECT_EQ(Read(c.path, others), count) << "a row written with nothing typed";
        }
    }
    SaveSetting(settings::keys::VatRate, QStringLiteral("20"));
}

// "Layout - Bill Table": Esc presses Cancel from the column list, with nothing held and after a column's
// Visible box is changed (the second Esc then); Cancel does the same. Nothing of it reaches the bill.
TEST_F(AskingWalk, EscPressesCancelInTheLayoutDialog) {
    OpenBill(MakeBill(QStringLiteral("Layout")));
    const auto visible = [] {
        QStringList shown;
        grid::Grid* g = Bill()->grdBill;
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Columns(i)->Visible()) shown << g->Columns(i)->Caption();
        return shown;
    };
    const QStringList before = visible();
    struct Way {
        const char* name;
        std::function<void(frmLayout*)> leave;
    };
    const std::vector<Way> ways = {
        {"Esc in the list",
         [&](frmLayout* l) {
             ClickCell(l->GridCol, 0, QStringLiteral("Column"));
             person.Key(Qt::Key_Escape);
         }},
        {"Esc after a Visible box is changed",
         [&](frmLayout* l) {
             ClickCell(l->GridCol, 1, QStringLiteral("Visible"));
             person.Key(Qt::Key_Escape);
             if (l->isVisible()) person.Key(Qt::Key_Escape);
         }},
        {"Cancel", [&](frmLayout* l) { person.Click(l->cmdCancel); }},
    };
    for (const Way& way : ways) {
        Step(QStringLiteral("Layout, then %1").arg(way.name));
        person.ExpectWindow(QStringLiteral("frmLayout"), [&](QDialog* d) {
            auto* l = static_cast<frmLayout*>(d);
            Person::WaitFor([&] { return HoldsKeyboard(d); }, 3000);
            EXPECT_TRUE(HoldsKeyboard(d)) << "the dialog has not the keyboard";
            EXPECT_EQ(d->windowTitle(), "Layout - Bill Table");
            way.leave(l);
            EXPECT_TRUE(Person::WaitFor([d] { return !d->isVisible(); }, 2000)) << way.name;
        });
        ClickTool(QStringLiteral("Layout"));
        ASSERT_TRUE(Person::WaitFor(
            [&] { return person.Pending() == 0 && !QApplication::activeModalWidget(); }, 10000));
        Person::Wait(200);
        Check();
        EXPECT_EQ(visible(), before) << way.name;
    }
}

// A Description typed while another program holds the bill, refused once (on a click on another row, or by
// the main window's X); that program killed with its write half done (its journal left beside the bill),
// after the refusal's box or while it is up: the first retry, soon or a little later, writes without a word,
// and the killed program's write is gone.
TEST_F(AskingWalk, TheFirstRetryAfterTheOtherProgramWasKilledWrites) {
    const QString path = MakeBill(QStringLiteral("Killed"));
    OpenBill(path);
    std::string expected = "Concrete bed";
    struct Refusal {
        const char* name;
        bool killedAtTheBox; // the holder is killed while the box is up, then OK
        std::function<void()> refuse;
    };
    const std::vector<Refusal> refusals = {
        {"a click on A.10", false, [&] { ClickItem(QStringLiteral("A.10"), QStringLiteral("Description")); }},
        {"a click on A.10, killed at the box", true,
         [&] { ClickItem(QStringLiteral("A.10"), QStringLiteral("Description")); }},
        {"the main window's X", false, [&] { WindowManager::RequestClose(MainForm()); }},
    };
    for (const Refusal& refusal : refusals)
        for (const int delay : {300, 2000}) {
            Step(QStringLiteral("A.20 typed, held, %1; the holder killed; %2 ms, a click on A.10")
                     .arg(QLatin1String(refusal.name))
                     .arg(delay));
            TypeAtEndOfDescription(QStringLiteral("A.20"));
            expected += " E1";
            DropOtherWritersTable(path);
            std::optional<testsupport::OtherWriter> other(std::in_place, path);
            ASSERT_TRUE(other->Held());
            {
                BoxCount boxes;
                const QString said = QStringLiteral("another program is using the file");
                if (refusal.killedAtTheBox)
                    person.ExpectBoxWork(said, [&](QDialog* box) {
                        other.reset();
                        Person::Wait(delay);
                        for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                            if (Shown(b->text()) == QLatin1String("OK")) person.Click(b);
                    });
                else
                    person.ExpectBox(said, QStringLiteral("OK"));
                refusal.refuse();
                ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }, 10000));
                Person::Wait(300);
                Check();
                EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join("\n--\n").toStdString();
                ASSERT_TRUE(MainForm()->isVisible());
                EXPECT_TRUE(Bill()->grdBill->DataChanged()) << "the typed text went";
            }
            other.reset(); // killed, not committed
            EXPECT_TRUE(QFile::exists(path + QStringLiteral("-journal"))) << "the holder left no journal";
            if (!refusal.killedAtTheBox) Person::Wait(delay);
            BoxCount boxes;
            ClickItem(QStringLiteral("A.10"), QStringLiteral("Description"));
            Person::Wait(300);
            Check();
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n--\n").toStdString();
            EXPECT_EQ(Description(path, "A.20"), expected);
            EXPECT_FALSE(Bill()->grdBill->DataChanged());
            EXPECT_EQ(Read(path, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'other_writer'"), "0")
                << "the killed program's half write was kept";
        }
}

// A dimension typed while another program holds the bill, left by a click on another row of the sheet: the
// refusal is said once, the text kept; once the file is free the next click writes it.
TEST_F(AskingWalk, ARefusedDimensionLeftByAClickOnAnotherRowIsSaidOnce) {
    const QString path = MakeBill(QStringLiteral("Dims"));
    OpenBill(path);
    ClickItem(QStringLiteral("A.10"), QStringLiteral("Description"));
    Command(QStringLiteral("Tools"), QStringLiteral("Dimensions"));
    ASSERT_TRUE(Person::WaitFor([] { return Dims() && Dims()->isActiveWindow(); })) << "no sheet";
    Person::Wait(300);
    for (QToolBar* bar : Dims()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (Shown(a->text()) == QLatin1String("Add") && bar->widgetForAction(a))
                person.Click(bar->widgetForAction(a));
    Person::Wait(300);
    grid::Grid* g = Dims()->TDBGridData;
    ASSERT_GE(g->ApproxCount(), 2);
    const QString rowOne = QStringLiteral(
        "SELECT c.TimesIn FROM tblCalculations c INNER JOIN tblMainData m ON m.ItemID = c.ItemID WHERE "
        "m.[Primary Code] = 'A.10' ORDER BY c.OrderNo");
    for (const char* column : {"Times In", "A"}) {
        Step(QStringLiteral("7 typed in row 1's %1, held, a click on row 2").arg(QLatin1String(column)));
        ClickCell(g, 0, QLatin1String(column));
        person.Type(QStringLiteral("7"));
        Person::Wait(100);
        DropOtherWritersTable(path);
        {
            testsupport::OtherWriter holder(path);
            ASSERT_TRUE(holder.Held());
            BoxCount boxes;
            person.ExpectBox(QStringLiteral("another program is using the file"), QStringLiteral("OK"));
            ClickCell(g, 1, QStringLiteral("B"));
            ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }, 10000));
            Person::Wait(500);
            Check();
            EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join("\n--\n").toStdString();
            EXPECT_TRUE(g->DataChanged()) << "the typed text went";
            ASSERT_TRUE(holder.Commit());
        }
        Step(QStringLiteral("%1, free: a click on row 2").arg(g_step));
        BoxCount boxes;
        ClickCell(g, 1, QStringLiteral("B"));
        Person::Wait(300);
        Check();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n--\n").toStdString();
        EXPECT_FALSE(g->DataChanged());
    }
    EXPECT_EQ(Read(path, rowOne), "7");
    WindowManager::RequestClose(Dims());
    EXPECT_TRUE(Person::WaitFor([] { return !Dims(); }, 5000));
}

// Top Margin typed in the editor of a template another program holds: File > Exit (or the main window's X)
// says the refusal, asks, and No keeps the program and brings the editor forward with what it holds.
TEST_F(AskingWalk, TheEditorThatKeepsTheProgramComesForward) {
    const QString path = work.path() + QStringLiteral("/Held.dvt");
    ASSERT_TRUE(QFile::copy(DataFolder + QStringLiteral("Templates/Standard A4.dvt"), path));
    QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::WriteOwner);
    person.ExpectFile(QString(), path);
    Command(QStringLiteral("File"), QStringLiteral("Open"), QStringLiteral("Printer Template"));
    ASSERT_TRUE(Person::WaitFor([] { return Editors().size() == 1; }, 20000)) << "no editor";
    Person::Wait(500);
    frmPtemplate2* editor = Editors().value(0);
    QLineEdit* margin = editor->Boxes.at("txtTopMargin");
    person.Click(margin);
    person.Key(Qt::Key_A, Qt::ControlModifier);
    person.Type(QStringLiteral("4"));
    person.Key(Qt::Key_Tab);
    Person::Wait(200);
    OpenBill(MakeBill(QStringLiteral("Behind")));
    {
        testsupport::OtherWriter other(path);
        ASSERT_TRUE(other.Held());
        for (const char* way : {"File > Exit", "the main window's X"}) {
            for (const char* answer : {"No", "Esc"}) {
                Step(QStringLiteral("held: %1, OK, %2").arg(QLatin1String(way), QLatin1String(answer)));
                // The main window in front, as after any click in the bill.
                person.Click(Bill()->grdBill->viewport());
                Person::WaitFor([] { return MainForm()->isActiveWindow(); }, 2000);
                EXPECT_FALSE(editor->isActiveWindow());
                person.ExpectBox(QStringLiteral("another program is using the file"), QStringLiteral("OK"));
                person.ExpectBox(QStringLiteral("Close the template without saving its settings?"),
                                 QLatin1String(answer));
                if (QLatin1String(way) == QLatin1String("File > Exit"))
                    Command(QStringLiteral("File"), QStringLiteral("Exit"));
                else
                    WindowManager::RequestClose(MainForm());
                ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }, 10000));
                EXPECT_TRUE(Person::WaitFor([&] { return editor->isActiveWindow(); }, 3000))
                    << "the editor stayed behind";
                Person::Wait(300);
                Check();
                EXPECT_TRUE(MainForm()->isVisible());
                ASSERT_EQ(Editors(), QList<frmPtemplate2*>{editor});
                EXPECT_EQ(margin->text().toStdString(), "4");
            }
        }
        ASSERT_TRUE(other.Commit());
    }
    Step("free: the editor's X");
    WindowManager::RequestClose(editor);
    ASSERT_TRUE(Person::WaitFor([] { return Editors().isEmpty(); }, 5000));
    Check();
    EXPECT_EQ(Read(path, "SELECT Value FROM tblGeneral WHERE lower(Name) = 'topmargin'"), "4");
}

} // namespace

int main(int argc, char** argv) {
    // The window manager of the display: it stacks the windows and moves the focus as a desktop's does.
    WindowManager wm;
    return walk::Run(argc, argv, "AskingWalk", 400000, [&wm](QApplication&) {
        if (!wm.Start(QStringLiteral(DV_WINDOW_MANAGER))) return false;
        Person::ClickActivation() = WindowManager::ActivateAsClicked;
        return true;
    });
}
