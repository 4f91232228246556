/*
 * Loads the main window and drives it from outside: by triggering the actions of its bar tools,
 * emitting the error signal of its database object and clicking through the start window. Dialogs
 * and message boxes are met by ScriptedAnswers, whose expectations are queued before the step that
 * uses them up. The window works on globals such as MRUList, DataFolder and ConfigConnection, so
 * the tests set these up in a fixed order around Load, and several put them back at the end.
 */
#include "ShellFixture.h"

#include "DocumentSupport.h"

#include "../calc/upgrade_fixture.h"
#include "db/clsDBManagement.h"
#include "report/frmPtemplate2.h"
#include "shell/frmProjMngr.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

namespace {

TEST_F(ShellFixture, TheEighteenBandsStartAsDesigned) {
    ui::ScriptedAnswers answers;
    Load();

    QStringList bandLines;
    // Indented lines of the dump are skipped, which leaves the line of each band; its text up to
    // the first space is the band's name.
    for (const QString& line : Bar().Dump().split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith(' ')) bandLines << line.section(' ', 0, 0);
    EXPECT_EQ(bandLines, (QStringList{"mnuMain", "mainFile", "pfrmEdit", "mainTools", "mainHelp", "mainNew",
                                      "mainStatus", "mnuProject", "pfrmFile", "pfrmTools", "tMainOpen",
                                      "barMain", "mainImport", "popView", "barProject", "pfrmInsert",
                                      "pfrmOptions", "popLowerGrid"}));

    EXPECT_EQ(Keys(Bar().FindBand("barProject")),
              (QStringList{"close",      "print",     "spellcheck",      "copy",
                           "asabove",    "find",      "resort",          "dimensions",
                           "tsidecast",  "layout",    "update",          "codeinsert",
                           "valuation",  "undo",      "delete",          "fullscreen",
                           "filter",     "buildrate", "resanalysis",     "tInfo",
                           "tAsEntered", "tidy",      "InsertPageBreak", "calculatecostplan",
                           "marked",     "mmhw"}));
    EXPECT_EQ(Keys(Bar().FindBand("mainFile")),
              (QStringList{"tNew", "tOpen", "tImport", "Separator", "tSep2", "tExit"}));
    EXPECT_EQ(Bar().FindBand("pfrmTools")->Count(), 20);
    EXPECT_EQ(Bar().FindBand("pfrmFile")->Count(), 10);

    // The project bars and the XML import start out switched on and are switched off by Load. The
    // test of the bad Crogue value below shows them still on when Load stops early.
    EXPECT_FALSE(Bar().FindBand("barProject")->Visible());
    EXPECT_FALSE(Bar().FindBand("mnuProject")->Visible());
    EXPECT_TRUE(Bar().FindBand("barMain")->Visible());
    EXPECT_TRUE(Bar().FindBand("mnuMain")->Visible());
    EXPECT_FALSE(Bar().FindTool("mainImport", "tImportXML")->Enabled());
    EXPECT_FALSE(Bar().FindTool("popView", "tCrogue")->Checked());
    EXPECT_FALSE(Bar().FindTool("barProject", "calculatecostplan")->Visible());
    EXPECT_FALSE(Bar().FindTool("mainTools", "tOpenSteelLibrary")->Visible());
    EXPECT_EQ(Bar().FindTool("pfrmEdit", "selectall")->Shortcut(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(Bar().FindTool("barProject", "mmhw")->Description(), "View MMHW groups");
    // The same menu object is compared, not its contents: the tool must drop down the band's own
    // menu, so that a change to the band shows there too.
    EXPECT_EQ(Bar().FindTool("mnuProject", "tView")->Action()->menu(), Bar().FindBand("popView")->Menu());
    EXPECT_EQ(Bar().FindTool("mainFile", "tImport")->Action()->menu(), Bar().FindBand("mainImport")->Menu());

    // A set keeps one of each value, so the sizes agree only when no two tools share an id.
    const QList<int> ids = Bar().ToolIds();
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), ids.size());

    EXPECT_EQ(main->windowTitle(), "Dunvary");
    EXPECT_TRUE(main->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(GetSetting("frmSideCast", "Top"), "500");
    EXPECT_EQ(MainActiveBar, main->ActiveBar21);
    EXPECT_EQ(MainForm(), main.get());
}

TEST_F(ShellFixture, RecentFilesStandInTheFileMenuAndOpenWhenClicked) {
    ui::ScriptedAnswers answers;
    MRUList.fill(QString());
    MRUList[0] = "/d/one.dvr";
    MRUList[1] = "/d/two.dvp";
    Load();
    // The list is emptied once the menu is built, so the entries checked below are those that Load
    // placed there.
    MRUList.fill(QString());
    EXPECT_EQ(Keys(Bar().FindBand("mainFile")), (QStringList{"tNew", "tOpen", "tImport", "Separator",
                                                             "/d/one.dvr", "/d/two.dvp", "tSep2", "tExit"}));
    // A recent file's tool has the path as its key, while its caption counts from 1 with an access
    // key: slot 0 becomes "&1 /d/one.dvr".
    bars::Tool* first = Bar().FindTool("mainFile", "/d/one.dvr");
    EXPECT_EQ(first->Caption(), "&1 /d/one.dvr");
    // No such file exists, so the click gets as far as the check for the file and ends in this
    // message.
    answers.Expect("File no longer exists", ui::vbOK);
    first->Action()->trigger();
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(ShellFixture, TheCrogueSettingTicksItsToolAndABadValueStopsTheLoad) {
    {
        SaveSetting("Defaults", "Crogue", "True");
        ui::ScriptedAnswers answers;
        Load();
        EXPECT_TRUE(Bar().FindTool("popView", "tCrogue")->Checked());
        EXPECT_FALSE(Bar().FindBand("barProject")->Visible());
    }
    {
        // The text is neither true nor false, so Load fails while converting it, reports the error
        // and leaves out its remaining steps.
        SaveSetting("Defaults", "Crogue", "maybe");
        ui::ScriptedAnswers answers;
        answers.Expect("Type mismatch (13)", ui::vbOK);
        Load();
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_FALSE(Bar().FindTool("popView", "tCrogue")->Checked());
        // The steps after the failing one did not run.
        EXPECT_TRUE(Bar().FindBand("barProject")->Visible());
        EXPECT_TRUE(Bar().FindBand("mnuProject")->Visible());
        EXPECT_TRUE(Bar().FindTool("mainImport", "tImportXML")->Enabled());
    }
}

TEST_F(ShellFixture, ClassErrorAsksWhetherToQuit) {
    ui::ScriptedAnswers answers;
    Load();
    // Two answers are queued but the signal uses only the first. No lets the program go on, which
    // is why the log holds a single question at that point.
    answers.Expect("Do you want to Quit?", ui::vbNo).Expect("Do you want to Quit?", ui::vbYes);
    emit main->cDBM->ClassError(3, "Return without GoSub", "Create Bill", "clsDBManagement");
    ASSERT_EQ(answers.Log().size(), 1);
    EXPECT_EQ(answers.Log()[0].prompt,
              "An Error occured. Return without GoSubError number 3 in procedure Create Bill in module "
              "clsDBManagement. Do you want to Quit?");
    EXPECT_EQ(answers.Log()[0].buttons, ui::vbCritical + ui::vbYesNo);
    EXPECT_EQ(answers.Log()[0].title, "Dunvary");
    // Yes ends the program by throwing ProgramEnded. The handler is called directly here because
    // Qt does not support exceptions that leave a slot through a signal.
    EXPECT_THROW(main->cDBM_ClassError(3, "x", "p", "m"), ProgramEnded);
}

// A write the system refused (a full disk, a file held elsewhere, a folder that cannot be written) is said
// as its description says it, without a question.
TEST_F(ShellFixture, ARefusedWriteIsSaidWithoutAskingWhetherToQuit) {
    ui::ScriptedAnswers answers;
    Load();
    for (const int number : {61, 70, 75}) {
        // The number is part of the text, so each of the three boxes has to show the description
        // of its own error.
        const QString said = QString("Unable to create /b/%1.dvp: why").arg(number);
        answers.Expect(said, ui::vbOK);
        emit main->cDBM->ClassError(number, said, "Create Bill", "clsDBManagement");
    }
    ASSERT_EQ(answers.Log().size(), 3);
    for (const ui::AskedQuestion& q : answers.Log()) {
        EXPECT_EQ(q.buttons, ui::vbExclamation + ui::vbOKOnly);
        EXPECT_FALSE(q.prompt.contains("Error number")) << q.prompt.toStdString();
    }
}

TEST_F(ShellFixture, ShutDownWritesBothLayoutFilesOnlyWhereTheFolderExists) {
    ui::ScriptedAnswers answers;
    Load();
    const QString db = dir.file("config.dvc");
    ASSERT_EQ(jet::CreateDatabase(db), 0);
    ConfigConnection = jet::Connection::Create();
    ASSERT_EQ(ConfigConnection->Open(db), 0);
    RsTemp1 = jet::Recordset::Create();
    // Ticking a tool changes the layout from its starting state, so the file read back below has
    // something of its own to restore.
    Bar().FindTool("barProject", "dimensions")->SetChecked(true);

    // Exit runs the whole shutdown but returns to the test: the layout files are written, the
    // configuration connection is closed and the shared recordset is let go.
    Bar().FindTool("mainFile", "tExit")->Action()->trigger();
    EXPECT_TRUE(QFile::exists(dir.file("toolbar_lo.tb2")));
    ASSERT_TRUE(QFile::exists(dir.file("toolbar_us.tb2")));
    EXPECT_FALSE(ConfigConnection->IsOpen());
    EXPECT_EQ(RsTemp1, nullptr);
    ConfigConnection.reset();

    // The full layout reads back into a freshly loaded window.
    const QString saved = main->ActiveBar21->Dump();
    Load();
    ASSERT_TRUE(Bar().Load(dir.file("toolbar_us.tb2")));
    EXPECT_EQ(Bar().Dump(), saved);

    // With its folder missing, closing must neither write the layouts nor create the folder.
    main->LayoutFolder = dir.file("no-such-folder");
    main->close();
    EXPECT_FALSE(QDir(dir.file("no-such-folder")).exists());
}

// The template editor is a window of its own: Exit closes it before the program ends, so the page settings
// typed into it are written as a Close would write them.
TEST_F(ShellFixture, ExitWithTheTemplateEditorOpenWritesItsTypedSettings) {
    ui::ScriptedAnswers answers;
    Load();
    DataFolder = dir.path() + "/";
    QDir().mkpath(ConfigFolder);
    const QString path = dir.file("page.dvt");
    ASSERT_TRUE(testsupport::MadeEmptyTemplate(path));
    CurrentTemplatePath = path;
    frmPtemplate2_Show();
    // A QPointer turns null when its object is destroyed, which is how the test sees later that
    // the editor has gone.
    QPointer<frmPtemplate2> editor;
    // Showing the editor hands back no pointer, so it is looked up among the application's
    // top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<frmPtemplate2*>(w)) editor = e;
    ASSERT_TRUE(editor);
    QLineEdit* top = editor->Boxes.at("txtTopMargin");
    top->setText("3.5");
    // QLineEdit sends textEdited only for a user's typing, not for setText, so the signal is sent
    // by hand to make this count as typed.
    emit top->textEdited("3.5");

    Bar().FindTool("mainFile", "tExit")->Action()->trigger();
    // Objects given to deleteLater go only when their deferred delete event is delivered. No event
    // loop runs in the test, so the events are sent here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor) << "the editor goes with the program";
    // The value is read from the file through a new connection, so only a setting that was really
    // written can pass.
    jet::ConnectionPtr con = jet::Connection::Create();
    ASSERT_EQ(con->Open(path), 0);
    const jet::RecordsetPtr rs = jet::Recordset::Create();
    ASSERT_EQ(rs->Open("SELECT [Value] FROM tblGeneral WHERE Name = 'topmargin'", con, true), 0);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Value(0).toString(), "3.5");
    DataFolder.clear();
}

TEST_F(ShellFixture, TheStartWindowsNewLibraryChoiceMakesAndOpensALibrary) {
    upgradefx::UseConfig(dir.path() + "/Config/");
    Load();
    QStringList shown;
    struct Windows : testsupport::FakeDocumentWindows {
        QStringList& shown;
        explicit Windows(QStringList& s) : shown(s) {}
        WindowFailure ShowLibrary(const QString& p) override {
            shown << p;
            return {};
        }
    } windows{shown};
    // Declared after the fake it points to, so it is destroyed first and never outlasts it.
    testsupport::Installed<DocumentWindows> installed(&windows);
    const QString made = dir.file("Civils.dvl");
    {
        ui::ScriptedAnswers answers;
        // The name is answered without an extension; the library is then expected at Civils.dvl,
        // so the save step has to add it.
        answers.ExpectSave(dir.file("Civils"), "Dunvary Library (*.dvl)|*.dvl");
        QPointer<frmProjMngr> start = frmProjMngr::Load(main->MdiArea());
        start->optOpen[frmProjMngr::kNewDescLib]->click();
        start->cmdOpen->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(start.isNull()) << "the start window closes after the choice";
        EXPECT_EQ(answers.Remaining(), 0);
    }
    EXPECT_TRUE(QFile::exists(made));
    EXPECT_EQ(CurrentDescLibPath, made);
    EXPECT_EQ(shown, QStringList{made});
    // The window is destroyed while the configuration it was loaded with is still in place.
    main.reset();
    upgradefx::ReleaseConfig();
}

} // namespace
