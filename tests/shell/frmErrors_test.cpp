/*
 * Checks the error list window as the place where reported lines end up: once installed, a
 * reported line loads the window without showing it, the lines pile up in its list, and Close both
 * unloads the window and empties the stored lines, so that the next report starts a fresh list.
 */
#include "core/ErrorReporting.h"
#include "core/mdlGlobal.h"
#include "shell/frmErrors.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QStringList Lines() {
    QStringList out;
    for (int i = 0; i < frmErrors::Instance().lstErrors->count(); ++i)
        out << frmErrors::Instance().lstErrors->item(i)->text();
    return out;
}

TEST(frmErrors, ErrorLinesGatherInTheHiddenListUntilClose) {
    ClearErrorLines();
    InstallErrorList();
    AddErrorLine("Unable to read tblUnits", "Main");
    ASSERT_TRUE(frmErrors::IsLoaded());
    EXPECT_FALSE(frmErrors::Instance().isVisible()) << "nothing shows the error list";
    AddErrorLine("Missing font metrics", "korPDF");
    EXPECT_EQ(Lines(), (QStringList{"Unable to read tblUnits Main", "Missing font metrics korPDF"}));
    EXPECT_EQ(frmErrors::Instance().windowTitle(), "Error");

    frmErrors::Instance().cmdClose->click();
    EXPECT_FALSE(frmErrors::IsLoaded());
    EXPECT_TRUE(ErrorLines().isEmpty());

    AddErrorLine("Later", "Main");
    EXPECT_EQ(Lines(), QStringList{"Later Main"});

    // The installed service and the loaded window are shared by the whole process, so both are
    // undone here.
    Service<ErrorListWindow>::Install(nullptr);
    frmErrors::Unload();
    ClearErrorLines();
}

} // namespace
