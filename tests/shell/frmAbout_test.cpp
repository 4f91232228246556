/*
 * Checks the About box against known globals: the labels and paths it fills on construction, its
 * OK button, and the message shown when no system information program can be found. The version
 * and folders are read while the box is built, so the fixture sets them first.
 */
#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "platform/ui/ScriptedAnswers.h"
#include "shell/frmAbout.h"
#include "shell/frmSplash.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The version and folders are globals shared with other tests, so the destructor puts them back to
// zero and empty.
struct frmAboutTest : ::testing::Test {
    frmAboutTest() {
        VersionNumber = 116001; // a revision: the splash would say BETA
        ConfigFolder = "/data/Dunvary/Config/";
        DataFolder = "/data/Dunvary/";
    }
    ~frmAboutTest() override {
        VersionNumber = 0;
        ConfigFolder.clear();
        DataFolder.clear();
    }
};

TEST_F(frmAboutTest, LoadShowsTheProgramItsVersionWithoutBetaAndItsFolders) {
    frmAbout box;
    EXPECT_EQ(box.lblVersion->text(), "Version 116001");
    EXPECT_EQ(box.lblTitle->text(), "Dunvary for Linux"); // the system it runs on
    EXPECT_EQ(box.windowTitle(), "Dunvary");
    EXPECT_EQ(box.lblDisclaimer->text(), DisclaimerText());
    EXPECT_EQ(box.txtConfigPath->text(), "/data/Dunvary/Config/");
    EXPECT_EQ(box.txtDocsPath->text(), "/data/Dunvary/");
    // cleanPath drops a trailing slash, so the program path is shown without one, while the two
    // folders above keep theirs.
    EXPECT_EQ(box.txtAppPath->text(), QDir::cleanPath(ProgramFolder()));
    EXPECT_FALSE(box.txtAppPath->text().endsWith('/'));
    EXPECT_FALSE(box.lblAddress->text().isEmpty());
    EXPECT_FALSE(box.lblContact->text().isEmpty());
    EXPECT_TRUE(box.cmdOK->isDefault());
    EXPECT_FALSE(box.picIcon->pixmap().isNull());

    box.show();
    box.cmdOK->click();
    EXPECT_FALSE(box.isVisible());
}

TEST_F(frmAboutTest, WithoutASystemInformationProgramItSaysSoAndStays) {
    frmAbout box;
    // Starts non-empty so that the check below proves a failed lookup clears the caller's string.
    QString value = "caller's";
    EXPECT_FALSE(
        box.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", value));
    EXPECT_TRUE(value.isEmpty());

    box.show();
    ui::ScriptedAnswers answers;
    answers.Expect("System Information Is Unavailable At This Time", ui::vbOK);
    box.cmdSysInfo->click();
    ASSERT_EQ(answers.Log().size(), 1);
    EXPECT_EQ(answers.Log()[0].buttons, ui::vbOKOnly);
    EXPECT_EQ(answers.Log()[0].title, "Dunvary");
    EXPECT_TRUE(box.isVisible());
}

} // namespace
