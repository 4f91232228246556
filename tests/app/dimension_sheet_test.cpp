// The dimension sheet as a person works in it, on a virtual X display with a window manager that stacks and
// focuses the windows as a desktop does: a Times In that does not evaluate is said once, in a box over the
// sheet, and the keys that follow the answer stay in the sheet; Add starts a new row where the user guide's
// steps expect it. Each walk is checked against what the bill file holds afterwards.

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
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

using walk::Bill;
using walk::Dims;

QString& g_step = walk::Step();

// The program's window on top at a point of the screen, as the display stacks them.
QWidget* TopAt(QPoint global) {
    return QApplication::topLevelAt(global);
}

// What the person sees while a message box is up: checked on every tick of the box's life.
struct BoxSight {
    int boxes = 0;
    bool sheetHidden = false;    // the sheet went from the screen while a box was up
    bool ownedElsewhere = false; // a box opened over another window than the sheet
    QStringList texts;
};

class DimensionSheetWalk : public walk::Fixture {
protected:
    static QString& BillPath() {
        static QString path;
        return path;
    }

    // A bill of three measured items without rows yet, made by the program's own document code.
    static QString MakeBill(const QString& folder) {
        const QString path = folder + QStringLiteral("/Piers.dvp");
        clsDBManagement().CreateBill(path);
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, path, QString()), 0);
        const char* items[][4] = {{"A", "0", "Substructure", ""},
                                  {"A.10", "1", "Pier base", "m3"},
                                  {"A.20", "1", "Pier cap", "m3"},
                                  {"A.30", "1", "Blinding", "m2"}};
        for (const auto& it : items)
            EXPECT_EQ(
                con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], [Description], [Units], "
                             "[UID]) VALUES (?, ?, ?, ?, 0)",
                             {it[0], QString::fromLatin1(it[1]).toInt(), it[2], it[3]}),
                0);
        con->Close();
        return path;
    }

    // A field of the item as the file holds it.
    static QString Stored(const QString& code, const QString& field) {
        auto rs = jet::Recordset::Create();
        rs->Open(QStringLiteral("SELECT [%1] FROM tblMainData WHERE [Primary Code] = '%2'").arg(field, code),
                 Bill()->conData(), true);
        return rs->Eof() ? QString() : rs->Value(0).toString();
    }

    // The item's dimension rows as the file holds them: "TimesIn|TimesInVal|A|B" each, joined by " / ".
    static std::string DimRows(const QString& code) {
        auto rs = jet::Recordset::Create();
        rs->Open(QStringLiteral("SELECT c.TimesIn, c.TimesInVal, c.A, c.B FROM tblCalculations c INNER JOIN "
                                "tblMainData m ON m.ItemID = c.ItemID WHERE m.[Primary Code] = '%1' ORDER BY "
                                "c.OrderNo")
                     .arg(code),
                 Bill()->conData(), true);
        QStringList rows;
        for (; !rs->Eof(); rs->MoveNext())
            rows << QStringList{rs->Value(0).toString(), rs->Value(1).toString(), rs->Value(2).toString(),
                                rs->Value(3).toString()}
                        .join('|');
        return rows.join(QStringLiteral(" / ")).toStdString();
    }

    // The start dialog's Open, and the bill chosen in the file dialog.
    void OpenBill() {
        if (Bill()) return;
        QTemporaryDir* work = new QTemporaryDir; // lives as long as the program does
        ASSERT_TRUE(work->isValid());
        StartProgram();
        frmMain* main = MainForm();
        ASSERT_TRUE(main);
        BillPath() = MakeBill(work->path()); // with the configuration the program opened
        QWidget* start = nullptr;
        ASSERT_TRUE(Person::WaitFor(
            [&] {
                start = main->findChild<QWidget*>(QStringLiteral("frmProjMngr"));
                return start && start->isVisible();
            },
            20000));
        Person::Wait(300);
        QAbstractButton* open = nullptr;
        for (QAbstractButton* b : start->findChildren<QAbstractButton*>())
            if (Shown(b->text()) == QLatin1String("Open")) open = b;
        ASSERT_TRUE(open);
        person.ExpectFile(QString(), BillPath());
        person.Click(open);
        ASSERT_TRUE(Person::WaitFor([] { return Bill() && Bill()->grdBill->ApproxCount() == 4; }, 20000));
        Person::Wait(500);
        Check();
    }

    void ClickCell(grid::Grid* g, int row, const QString& column) {
        const grid::Column* c = g->Columns(column);
        ASSERT_TRUE(c && c->Visible()) << column.toStdString();
        person.Click(g->viewport(), g->visualRect(g->model()->index(row, c->Index())).center());
    }

    // The item's Description clicked in the bill, then Tools > Dimensions from the menu bar.
    void OpenSheetOn(const QString& code) {
        grid::Grid* g = Bill()->grdBill;
        ClickCell(g, RowOf(g, code), QStringLiteral("Description"));
        Person::Wait(QApplication::doubleClickInterval() + 100);
        QMenuBar* bar = nullptr;
        for (QMenuBar* b : MainForm()->findChildren<QMenuBar*>())
            if (b->isVisible()) bar = b;
        ASSERT_TRUE(bar);
        QAction* tools = nullptr;
        for (QAction* a : bar->actions())
            if (a->isVisible() && Shown(a->text()) == QLatin1String("Tools")) tools = a;
        ASSERT_TRUE(tools && tools->menu());
        person.Click(bar, bar->actionGeometry(tools).center());
        ASSERT_TRUE(Person::WaitFor([tools] { return tools->menu()->isVisible(); }));
        person.ClickAction(tools->menu(), QStringLiteral("Dimensions"));
        ASSERT_TRUE(Person::WaitFor([code] {
            return Dims() && Dims()->windowTitle().endsWith(code) && Dims()->isActiveWindow();
        })) << "the sheet did not open on "
            << code.toStdString();
        Person::Wait(300);
    }

    // A tool of the sheet's own toolbar.
    void SheetTool(const QString& caption) {
        for (QToolBar* bar : Dims()->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (Shown(a->text()) == caption && bar->widgetForAction(a)) {
                    person.Click(bar->widgetForAction(a));
                    Person::Wait(300);
                    return;
                }
        ADD_FAILURE() << "no tool " << caption.toStdString();
    }

    // Watches every message box while it is up: which window owns it and whether the sheet still shows.
    void WatchBoxes(BoxSight& sight, QTimer& timer) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&sight] {
            static QPointer<QMessageBox> seen;
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            frmDimensions* sheet = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<frmDimensions*>(w)) sheet = d;
            if (!sheet || !sheet->isVisible()) sight.sheetHidden = true;
            if (box == seen) return;
            seen = box;
            ++sight.boxes;
            sight.texts << box->text();
            QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            if (owner != sheet) sight.ownedElsewhere = true;
        });
        timer.start();
    }

    // A corner of the sheet that a box centred on it leaves free: the window seen there is the one on top.
    static QPoint SheetCorner() {
        frmDimensions* d = Dims();
        return d ? d->mapToGlobal(QPoint(12, d->height() - 12)) : QPoint();
    }
};

TEST_F(DimensionSheetWalk, AddStartsTheNewRowWhereTheGuideSays) {
    ASSERT_NO_FATAL_FAILURE(OpenBill());
    Step("the first row typed by clicks, ending in Total");
    ASSERT_NO_FATAL_FAILURE(OpenSheetOn(QStringLiteral("A.30")));
    grid::Grid* g = Dims()->TDBGridData;
    ClickCell(g, 0, QStringLiteral("A"));
    person.Type(QStringLiteral("20"));
    ClickCell(g, 0, QStringLiteral("B"));
    person.Type(QStringLiteral("15"));
    ClickCell(g, 0, QStringLiteral("Total"));
    Person::Wait(300);
    Check();
    EXPECT_EQ(DimRows("A.30"), "1|1|20|15");

    Step("the guide's second row: Add, Shift+Tab twice, -1 Tab 4 Tab 3 Enter");
    SheetTool(QStringLiteral("Add"));
    person.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    person.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    person.Type(QStringLiteral("-1"));
    person.Key(Qt::Key_Tab);
    person.Type(QStringLiteral("4"));
    person.Key(Qt::Key_Tab);
    person.Type(QStringLiteral("3"));
    person.Key(Qt::Key_Return);
    Person::Wait(300);
    Check();
    EXPECT_EQ(DimRows("A.30"), "1|1|20|15 / -1|-1|4|3");

    Step("Close: the quantity is the guide's");
    SheetTool(QStringLiteral("Close"));
    ASSERT_TRUE(Person::WaitFor([] { return Dims() == nullptr; }));
    Check();
    EXPECT_EQ(Stored("A.30", "Quantity").toDouble(), 288);
}

TEST_F(DimensionSheetWalk, AnAnswerGivesTheKeysBackToTheSheet) {
    ASSERT_NO_FATAL_FAILURE(OpenBill());
    BoxSight sight;
    QTimer boxes;
    WatchBoxes(sight, boxes);

    Step("zz in row 2's Times In, then a click on row 1's");
    ASSERT_NO_FATAL_FAILURE(OpenSheetOn(QStringLiteral("A.10")));
    SheetTool(QStringLiteral("Add"));
    grid::Grid* g = Dims()->TDBGridData;
    ASSERT_EQ(g->ApproxCount(), 2);
    ClickCell(g, 1, QStringLiteral("Times In"));
    Person::Wait(QApplication::doubleClickInterval() + 100);
    person.Type(QStringLiteral("zz"));
    // Answered with the space bar, and typed on at 60 ms a key, as a person types " bq".
    person.ExpectBoxWork(QStringLiteral("Error evaluating zz"), [&](QDialog*) { person.Key(Qt::Key_Space); });
    ClickCell(g, 0, QStringLiteral("Times In"));
    for (const int key : {Qt::Key_B, Qt::Key_Q}) {
        Person::Wait(45);
        person.Key(key);
    }
    ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0 && !QApplication::activeModalWidget(); }));
    Person::Wait(300);
    Check();
    EXPECT_EQ(sight.boxes, 1) << sight.texts.join('\n').toStdString();
    EXPECT_FALSE(sight.ownedElsewhere) << "the box opened over another window than the sheet";
    EXPECT_FALSE(sight.sheetHidden) << "the sheet left the screen while the box was up";
    EXPECT_TRUE(sight.texts.value(0).contains(QStringLiteral("Times In of row 2")))
        << sight.texts.value(0).toStdString();

    Step("the answer given: the keys went to the sheet, which stays on top and active");
    ASSERT_TRUE(Dims());
    EXPECT_FALSE(Bill()->grdBill->EditActive()) << "the keys went into the bill grid";
    EXPECT_TRUE(Dims()->isActiveWindow())
        << "active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : "none").toStdString();
    EXPECT_EQ(TopAt(SheetCorner()), Dims()) << "the sheet dropped behind another window";
    EXPECT_TRUE(g->EditActive()) << "the keys did not reach the sheet";
    person.Key(Qt::Key_Escape);
    person.Key(Qt::Key_Escape);
    Person::Wait(300);
    Check();
    EXPECT_EQ(Stored("A.10", "Description"), "Pier base");
    EXPECT_FALSE(Bill()->grdBill->DataChanged());

    Step("clicks on the row that does not evaluate say nothing again");
    sight = {};
    ClickCell(g, 1, QStringLiteral("A"));
    Person::Wait(QApplication::doubleClickInterval() + 100);
    ClickCell(g, 0, QStringLiteral("A"));
    Person::Wait(QApplication::doubleClickInterval() + 100);
    ClickCell(g, 1, QStringLiteral("Times In"));
    Person::Wait(300);
    Check();
    EXPECT_EQ(sight.boxes, 0) << sight.texts.join('\n').toStdString();

    Step("Close says nothing; the text is kept, counting 0, and the bill's Description is as it was");
    SheetTool(QStringLiteral("Close"));
    ASSERT_TRUE(Person::WaitFor([] { return Dims() == nullptr; }));
    Check();
    EXPECT_EQ(sight.boxes, 0) << sight.texts.join('\n').toStdString();
    EXPECT_EQ(DimRows("A.10"), "1|1|1|1 / zz|0|1|1");
    EXPECT_EQ(Stored("A.10", "Description"), "Pier base");
    EXPECT_EQ(Stored("A.10", "Quantity").toDouble(), 1);
}

TEST_F(DimensionSheetWalk, ARefusalLeftByTabIsOneBoxOverTheSheet) {
    ASSERT_NO_FATAL_FAILURE(OpenBill());
    BoxSight sight;
    QTimer boxes;
    WatchBoxes(sight, boxes);

    Step("2*( in row 1's Times In, left by Tab");
    ASSERT_NO_FATAL_FAILURE(OpenSheetOn(QStringLiteral("A.20")));
    grid::Grid* g = Dims()->TDBGridData;
    ClickCell(g, 0, QStringLiteral("Times In"));
    Person::Wait(QApplication::doubleClickInterval() + 100);
    person.Type(QStringLiteral("2*("));
    person.ExpectBox(QStringLiteral("Error evaluating ("), QStringLiteral("OK"));
    person.Key(Qt::Key_Tab);
    ASSERT_TRUE(Person::WaitFor([&] { return person.Pending() == 0 && !QApplication::activeModalWidget(); }));
    Person::Wait(400);
    Check();
    ASSERT_EQ(sight.boxes, 1) << sight.texts.join("\n--\n").toStdString();
    EXPECT_FALSE(sight.ownedElsewhere) << "the box opened over another window than the sheet";
    EXPECT_FALSE(sight.sheetHidden) << "the sheet left the screen while the box was up";
    const QString said = sight.texts.value(0);
    for (const char* words :
         {"Error evaluating (", "The Times In of row 1", "counts as 0 until it is corrected"})
        EXPECT_TRUE(said.contains(QString::fromLatin1(words))) << said.toStdString();
    EXPECT_TRUE(Person::WaitFor([] { return Dims() && Dims()->isActiveWindow(); }, 2000));

    Step("Close says nothing more");
    SheetTool(QStringLiteral("Close"));
    ASSERT_TRUE(Person::WaitFor([] { return Dims() == nullptr; }));
    Check();
    EXPECT_EQ(sight.boxes, 1) << sight.texts.join("\n--\n").toStdString();
    EXPECT_EQ(DimRows("A.20"), "2*(|0|1|1");
}

} // namespace

int main(int argc, char** argv) {
    // The window manager of the display: it stacks the windows and moves the focus as a desktop's does.
    WindowManager wm;
    return walk::Run(argc, argv, "DimensionSheetWalk", 150000, [&wm](QApplication&) {
        if (!wm.Start(QStringLiteral(DV_WINDOW_MANAGER))) return false;
        Person::ClickActivation() = WindowManager::ActivateAsClicked;
        return true;
    });
}
