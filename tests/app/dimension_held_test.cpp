// The dimension sheet with a cell still typed while another program holds its bill, on a virtual X display
// with a window manager: the sheet's Close and its title-bar X say the refusal once, in words, and keep the
// program, the sheet and the text typed, which a click on another row writes once the other program has gone;
// Esc undoes the text without a word.

#include "OtherProgram.h"
#include "OtherWriter.h"
#include "Person.h"
#include "Walk.h"
#include "WalkFixture.h"
#include "WindowManager.h"

#include "app/Program.h"
#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "measure/frmDimensions.h"
#include "platform/grid/Grid.h"
#include "shell/frmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using otherprogram::DropOtherWritersTable;
using walk::Bill;
using walk::Dims;

QString& g_step = walk::Step();

// Every message box while it is up: how many, and whether the program or the sheet left the screen.
struct BoxSight {
    int boxes = 0;
    bool sheetHidden = false;
    QStringList texts;
};

class DimensionHeldWalk : public walk::Fixture {
protected:
    // The bills' folder, which lives as long as the program does.
    static QString Work() {
        static const QTemporaryDir* work = new QTemporaryDir;
        return work->path();
    }

    // A bill of one measured item, made by the program's own document code.
    QString MakeBill(const QString& name) {
        const QString path = Work() + "/" + name + ".dvp";
        clsDBManagement().CreateBill(path);
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, path, QString()), 0);
        EXPECT_EQ(
            con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], [Description], [Units], [UID]) "
                         "VALUES ('A.10', 1, 'Pier base', 'm3', 0)",
                         {}),
            0);
        con->Close();
        return path;
    }

    // The item's dimension rows as the file holds them: "TimesIn|A" each, joined by " / ".
    static std::string DimRows() {
        auto rs = jet::Recordset::Create();
        rs->Open(QStringLiteral("SELECT c.TimesIn, c.A FROM tblCalculations c INNER JOIN tblMainData m ON "
                                "m.ItemID = c.ItemID WHERE m.[Primary Code] = 'A.10' ORDER BY c.OrderNo"),
                 Bill()->conData(), true);
        QStringList rows;
        for (; !rs->Eof(); rs->MoveNext())
            rows << rs->Value(0).toString() + "|" + rs->Value(1).toString();
        return rows.join(QStringLiteral(" / ")).toStdString();
    }

    // The program started, two bills made; the start dialog's Open on `first`, then File > Open > Bill on
    // `second`: `first` is a recent file. A program an earlier test started goes on with them.
    void OpenBills(QString& first, QString& second) {
        static QString opened[2];
        if (MainForm()) {
            first = opened[0], second = opened[1];
            ASSERT_EQ(Bill() ? Bill()->ID() : QString(), second);
            return;
        }
        StartProgram();
        ASSERT_TRUE(MainForm());
        // Made with the configuration the program opened.
        first = MakeBill(QStringLiteral("Quay"));
        second = MakeBill(QStringLiteral("Piers"));
        QWidget* start = nullptr;
        ASSERT_TRUE(Person::WaitFor(
            [&] {
                start = MainForm()->findChild<QWidget*>(QStringLiteral("frmProjMngr"));
                return start && start->isVisible();
            },
            20000));
        Person::Wait(300);
        QAbstractButton* open = nullptr;
        for (QAbstractButton* b : start->findChildren<QAbstractButton*>())
            if (Shown(b->text()) == QLatin1String("Open")) open = b;
        ASSERT_TRUE(open);
        person.ExpectFile(QString(), first);
        person.Click(open);
        ASSERT_TRUE(Person::WaitFor([&] { return Bill() && Bill()->ID() == first; }, 20000));
        Person::Wait(300);
        person.ExpectFile(QString(), second);
        Command(QStringLiteral("File"), QStringLiteral("Open"), QStringLiteral("Bill"));
        ASSERT_TRUE(Person::WaitFor([&] { return Bill() && Bill()->ID() == second; }, 20000));
        Person::Wait(500);
        Check();
        opened[0] = first, opened[1] = second;
    }

    void ClickCell(grid::Grid* g, int row, const QString& column) {
        const grid::Column* c = g->Columns(column);
        ASSERT_TRUE(c && c->Visible()) << column.toStdString();
        person.Click(g->viewport(), g->visualRect(g->model()->index(row, c->Index())).center());
    }

    // The item's Description clicked in the bill, then Tools > Dimensions.
    void OpenSheet() {
        grid::Grid* g = Bill()->grdBill;
        ClickCell(g, 0, QStringLiteral("Description"));
        Person::Wait(QApplication::doubleClickInterval() + 100);
        Command(QStringLiteral("Tools"), QStringLiteral("Dimensions"));
        ASSERT_TRUE(Person::WaitFor([] { return Dims() && Dims()->isActiveWindow(); })) << "no sheet";
        Person::Wait(300);
    }

    // The item's sheet with two rows of 1: opened and a row added, or as an earlier test left it.
    void SheetOfTwoRows() {
        if (!Dims()) {
            ASSERT_NO_FATAL_FAILURE(OpenSheet());
            SheetTool(QStringLiteral("Add"));
            Person::Wait(300);
        }
        ASSERT_EQ(Dims()->TDBGridData->ApproxCount(), 2);
        ASSERT_EQ(DimRows(), "1|1 / 1|1");
    }

    // `text` typed over row 1's `column` and written by a click on row 2.
    void TypeAndWrite(grid::Grid* g, const QString& column, const QString& text) {
        ClickCell(g, 0, column);
        Person::Wait(QApplication::doubleClickInterval() + 100);
        person.Type(text);
        ClickCell(g, 1, QStringLiteral("B"));
        Person::Wait(QApplication::doubleClickInterval() + 100);
    }

    void SheetTool(const QString& caption) {
        for (QToolBar* bar : Dims()->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (Shown(a->text()) == caption && bar->widgetForAction(a)) {
                    person.Click(bar->widgetForAction(a));
                    return;
                }
        ADD_FAILURE() << "no tool " << caption.toStdString();
    }

    void WatchBoxes(BoxSight& sight, QTimer& timer) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&sight] {
            static QPointer<QMessageBox> seen;
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (!Dims()) sight.sheetHidden = true;
            if (box == seen) return;
            seen = box;
            ++sight.boxes;
            sight.texts << box->text();
        });
        timer.start();
    }
};

// Each way out, with a Times In or a dimension typed and not entered in row 1 of two; the box answered by OK
// or by Esc.
TEST_F(DimensionHeldWalk, EveryWayOutOfAHeldSheetSaysItOnceAndKeepsTheText) {
    QString other, path;
    ASSERT_NO_FATAL_FAILURE(OpenBills(other, path));
    ASSERT_NO_FATAL_FAILURE(SheetOfTwoRows());
    grid::Grid* g = Dims()->TDBGridData;
    BoxSight sight;
    QTimer boxes;
    WatchBoxes(sight, boxes);

    // Each way out: whether it is refused (said, the text kept for a retry) or, Esc, undoes the typed text.
    struct Way {
        const char* name;
        bool refused;
        std::function<void()> leave;
    };
    const std::vector<Way> ways = {
        {"the sheet's Close", true, [&] { SheetTool(QStringLiteral("Close")); }},
        {"the sheet's X", true, [&] { WindowManager::RequestClose(Dims()); }},
        {"Esc", false, [&] { person.Key(Qt::Key_Escape); }},
    };
    // A Times In answered by OK, a dimension by Esc.
    const struct {
        const char* column;
        int field;
        const char* answer;
    } cells[] = {{"Times In", 0, "OK"}, {"A", 1, "Esc"}};
    int n = 2;
    for (const Way& way : ways)
        for (const auto& cell : cells) {
            const QString typed = QString::number(++n);
            Step(QStringLiteral("%1 typed in row 1's %2, held, %3, %4")
                     .arg(typed, cell.column, way.name, cell.answer));
            ClickCell(g, 0, QString::fromLatin1(cell.column));
            Person::Wait(QApplication::doubleClickInterval() + 100);
            person.Type(typed);
            Person::Wait(100);
            const std::string stored = DimRows();
            DropOtherWritersTable(path);
            {
                testsupport::OtherWriter holder(path);
                ASSERT_TRUE(holder.Held());
                sight = {};
                if (way.refused)
                    person.ExpectBox(QStringLiteral("another program is using the file"),
                                     QString::fromLatin1(cell.answer));
                way.leave();
                ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }, 10000))
                    << g_step.toStdString() << ": not said";
                Person::Wait(400);
                Check();
                EXPECT_EQ(sight.boxes, way.refused ? 1 : 0) << g_step.toStdString() << "\n"
                                                            << sight.texts.join("\n--\n").toStdString();
                const QString said = sight.texts.value(0);
                for (const char* engine : {"SQLITE", "sqlite", "locked", "busy", "rror 5", "(5)"})
                    EXPECT_FALSE(said.contains(QLatin1String(engine))) << said.toStdString();
                EXPECT_FALSE(sight.sheetHidden) << g_step.toStdString() << ": the sheet went";
                ASSERT_TRUE(MainForm() && MainForm()->isVisible()) << g_step.toStdString();
                ASSERT_TRUE(Dims()) << g_step.toStdString() << ": the sheet went";
                ASSERT_EQ(Bill() ? Bill()->ID() : QString(), path) << g_step.toStdString();
                EXPECT_EQ(g->DataChanged(), way.refused) << g_step.toStdString();
                const double shown =
                    g->Columns(QString::fromLatin1(cell.column))->CellText(g->BookmarkAt(0)).toDouble();
                if (way.refused)
                    EXPECT_EQ(shown, typed.toDouble()) << g_step.toStdString() << ": the typed text went";
                else
                    EXPECT_EQ(shown, 1) << g_step.toStdString() << ": Esc did not undo it";
                ASSERT_TRUE(holder.Commit());
            }
            Step(QStringLiteral("%1, free: a click on row 2").arg(g_step));
            ClickCell(g, 1, QStringLiteral("B"));
            Person::Wait(QApplication::doubleClickInterval() + 100);
            Check();
            EXPECT_FALSE(g->DataChanged()) << g_step.toStdString();
            QStringList rows = QString::fromStdString(stored).split(QStringLiteral(" / "));
            if (way.refused) {
                QStringList first = rows[0].split('|');
                first[cell.field] = typed;
                rows[0] = first.join('|');
            }
            EXPECT_EQ(DimRows(), rows.join(QStringLiteral(" / ")).toStdString()) << g_step.toStdString();
            // Back to 1, for the next case.
            TypeAndWrite(g, QString::fromLatin1(cell.column), QStringLiteral("1"));
            ASSERT_EQ(DimRows(), stored) << g_step.toStdString();
            Check();
        }
}

// The sheet stays on top: a refusal met by a gesture made in the main window opens over the sheet, owned by
// it and stacked above it, and Return answers it in sight. File > Exit and a recent file say it twice: the
// click that brings the main window forward hands the typed cell over (refused: "Move to another row"), and
// the command then tries the row again ("Try again"); the main window's X only the second. The program and
// the sheet stay, the text kept, which a click on another row writes once the file is free.
TEST_F(DimensionHeldWalk, TheBoxOfAGestureInTheMainWindowOpensOverTheSheet) {
    QString other, path;
    ASSERT_NO_FATAL_FAILURE(OpenBills(other, path));
    ASSERT_NO_FATAL_FAILURE(SheetOfTwoRows());
    grid::Grid* g = Dims()->TDBGridData;
    ASSERT_TRUE(Dims()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const std::string stored = DimRows();
    const QString handedOver = QStringLiteral("Move to another row to write it again");
    const QString triedAgain = QStringLiteral("Try again, or press Esc to undo it");
    const struct {
        const char* name;
        std::function<void()> gesture;
        QStringList said;
    } ways[] = {
        {"File > Exit",
         [&] { Command(QStringLiteral("File"), QStringLiteral("Exit")); },
         {handedOver, triedAgain}},
        {"a recent file", [&] { OpenRecent(other); }, {handedOver, triedAgain}},
        {"the main window's X", [&] { WindowManager::RequestClose(MainForm()); }, {triedAgain}},
    };
    for (const auto& way : ways) {
        Step(QStringLiteral("4 typed in row 1's Times In, held, %1").arg(way.name));
        ClickCell(g, 0, QStringLiteral("Times In"));
        Person::Wait(QApplication::doubleClickInterval() + 100);
        person.Type(QStringLiteral("4"));
        Person::Wait(100);
        DropOtherWritersTable(path);
        {
            testsupport::OtherWriter holder(path);
            ASSERT_TRUE(holder.Held());
            // Each box as it showed: the window that owns it and whether it is stacked above the sheet.
            QStringList owners;
            QList<bool> above;
            for (const QString& text : way.said)
                person.ExpectBoxWork(text, [&](QDialog* box) {
                    above << Person::WaitFor(
                        [&] { return Dims() && WindowManager::StackedAbove(box, Dims()); }, 3000);
                    QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                    owners << (owner ? owner->objectName() : QStringLiteral("nothing"));
                    person.Key(Qt::Key_Return);
                    Person::WaitFor([box] { return !box->isVisible(); }, 3000);
                });
            way.gesture();
            ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0; }, 10000))
                << g_step.toStdString() << ": not said";
            Person::Wait(400);
            Check();
            EXPECT_EQ(owners, QStringList(way.said.size(), Dims()->objectName()))
                << g_step.toStdString() << ": owned by " << owners.join(", ").toStdString();
            EXPECT_EQ(above, QList<bool>(way.said.size(), true))
                << g_step.toStdString() << ": under the sheet";
            ASSERT_TRUE(MainForm() && MainForm()->isVisible()) << g_step.toStdString();
            ASSERT_TRUE(Dims()) << g_step.toStdString() << ": the sheet went";
            EXPECT_TRUE(g->DataChanged()) << g_step.toStdString() << ": the typed text went";
            ASSERT_TRUE(holder.Commit());
        }
        Step(QStringLiteral("%1, free: a click on row 2 writes the 4, then 1 again").arg(g_step));
        ClickCell(g, 1, QStringLiteral("B"));
        Person::Wait(QApplication::doubleClickInterval() + 100);
        Check();
        EXPECT_EQ(DimRows().substr(0, 4), "4|1 ") << g_step.toStdString();
        TypeAndWrite(g, QStringLiteral("Times In"), QStringLiteral("1"));
        ASSERT_EQ(DimRows(), stored) << g_step.toStdString();
        Check();
    }
}

} // namespace

int main(int argc, char** argv) {
    // The window manager of the display: it stacks the windows and moves the focus as a desktop's does.
    WindowManager wm;
    return walk::Run(argc, argv, "DimensionHeldWalk", 150000, [&wm](QApplication&) {
        if (!wm.Start(QStringLiteral(DV_WINDOW_MANAGER))) return false;
        Person::ClickActivation() = WindowManager::ActivateAsClicked;
        return true;
    });
}
