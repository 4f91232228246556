#pragma once
// What every walk's test does alike: names its steps, checks after each that the person was asked nothing
// unexpected and everything expected, gives commands from the menu bar, and finds the program's windows.

#include "Person.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

class QMenuBar;
namespace grid {
class Grid;
}
class frmBill2;
class frmDimensions;
class frmPtemplate2;

namespace walk {

// The bill in front, if any.
frmBill2* Bill();
// The dimension sheet on the screen, if any.
frmDimensions* Dims();
// The template editors on the screen.
QList<frmPtemplate2*> Editors();
// The main window's menu bar as it shows.
QMenuBar* MenuBar();

class Fixture : public ::testing::Test {
protected:
    Person person;

    // The step the walk is in from here: printed, and named if the walk ends early.
    static void Step(const QString& name);
    // Nothing asked that the step did not expect, nothing it expected left unasked.
    void Check();
    // A command from the menu bar, as a person gives it.
    void Command(const QString& menu, const QString& entry, const QString& sub = {});
    // The file chosen from the File menu's recent files ("2 /path/name.dvt").
    void OpenRecent(const QString& path);

    // The program started as it ships, once for all the suite's tests.
    static void StartOnce();
    // File › Open › Bill on `path`, answered in the file dialog; back once the bill shows.
    void OpenBill(const QString& path);
    // A click on a tool of the project toolbar.
    void ClickTool(const QString& caption);
    // The grid row of the item with this code; -1 when it is not shown.
    static int RowOf(grid::Grid* g, const QString& code);
};

} // namespace walk
