/*
 * Drives the running program for the walks' tests: windows are found among what the application
 * shows, and input goes through the fixture's `person`. Step writes the name that Run's early-end
 * messages and Check both read. Opening a file or giving a command goes through the menu bar,
 * which is looked up afresh each time. StartOnce must come first, because the menu and toolbar
 * lookups use MainForm() without testing it.
 */
#include "WalkFixture.h"

#include "Walk.h"
#include "app/Program.h"
#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "measure/frmDimensions.h"
#include "platform/grid/Grid.h"
#include "report/frmPtemplate2.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <cstdio>

namespace walk {

frmBill2* Bill() {
    // Null both when no bill is in front and when the one in front is of another class.
    return dynamic_cast<frmBill2*>(CurrentBill());
}

frmDimensions* Dims() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmDimensions*>(w); d && d->isVisible()) return d;
    return nullptr;
}

QList<frmPtemplate2*> Editors() {
    QList<frmPtemplate2*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<frmPtemplate2*>(w); e && e->isVisible()) open << e;
    return open;
}

QMenuBar* MenuBar() {
    for (QMenuBar* bar : MainForm()->findChildren<QMenuBar*>())
        if (bar->isVisible()) return bar;
    return nullptr;
}

void Fixture::Step(const QString& name) {
    // Qualified, since a plain Step here would name this method.
    walk::Step() = name;
    std::fprintf(stderr, "== %s\n", qPrintable(name));
}

void Fixture::Check() {
    const std::string step = walk::Step().toStdString();
    // Taking the list empties it, so a question is reported in one step only.
    const QStringList unexpected = person.TakeUnexpected();
    EXPECT_TRUE(unexpected.isEmpty()) << step << ": unexpected questions:\n"
                                      << unexpected.join('\n').toStdString();
    // Dropping what is left keeps a stale expectation from answering a question of the next step.
    EXPECT_EQ(person.DropPending(), 0) << step << ": a question expected was never asked";
}

void Fixture::Command(const QString& menu, const QString& entry, const QString& sub) {
    person.Command(MenuBar(), menu, entry, sub);
}

void Fixture::OpenRecent(const QString& path) {
    QString entry;
    for (QAction* title : MenuBar()->actions())
        if (title->isVisible() && Shown(title->text()) == QLatin1String("File") && title->menu())
            for (QAction* a : title->menu()->actions())
                if (a->isVisible() && Shown(a->text()).endsWith(QLatin1Char(' ') + path))
                    entry = Shown(a->text());
    // The space before the path makes the whole path match: "2 /path/name.dvt" is found by
    // "/path/name.dvt" but not by "/name.dvt".
    ASSERT_FALSE(entry.isEmpty()) << path.toStdString() << " is not among the recent files";
    Command(QStringLiteral("File"), entry);
}

void Fixture::StartOnce() {
    // A later suite finds the main window already made and starts nothing.
    if (MainForm()) return;
    Step(QStringLiteral("start"));
    StartProgram();
    ASSERT_TRUE(Person::WaitFor([] { return MainForm() && MainForm()->isVisible(); }, 20000));
    // The start dialog stays: the first command from the menus puts it away.
    Person::Wait(500);
}

void Fixture::OpenBill(const QString& path) {
    // Queued before the command, so that the answer is ready when the dialog comes up.
    person.ExpectFile(QString(), path);
    Command(QStringLiteral("File"), QStringLiteral("Open"), QStringLiteral("Bill"));
    // Compared by path, so a bill already in front does not end the wait.
    ASSERT_TRUE(Person::WaitFor([&] { return Bill() && Bill()->ID() == path; }, 20000)) << "no bill";
    Person::Wait(500);
}

void Fixture::ClickTool(const QString& caption) {
    QToolBar* bar = MainForm()->findChild<QToolBar*>(QStringLiteral("barProject"));
    ASSERT_TRUE(bar);
    for (QAction* a : bar->actions())
        if (Shown(a->text()) == caption) {
            ASSERT_TRUE(bar->widgetForAction(a)) << caption.toStdString() << " does not show";
            person.Click(bar->widgetForAction(a));
            return;
        }
    ADD_FAILURE() << "no tool " << caption.toStdString();
}

// With duplicate codes the first row from the top wins.
int Fixture::RowOf(grid::Grid* g, const QString& code) {
    for (int r = 0; r < g->ApproxCount(); ++r)
        if (g->Columns(QStringLiteral("Primary Code"))->CellText(g->BookmarkAt(r)) == code) return r;
    return -1;
}

} // namespace walk
