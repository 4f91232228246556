// New bills and libraries made by the program's own creator, the dialogs answered by script and the document
// windows replaced by recorders.
#include "../calc/upgrade_fixture.h"
#include "FakeServices.h"
#include "core/FormHelpers.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "db/clsDBManagement.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ScriptedAnswers.h"
#include "shell/CommandError.h"
#include "shell/MainCommandWindows.h"
#include "shell/NewDocuments.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

// Runs the real creator in a temporary folder and puts recorders in place of the document windows.
// Each test then reads the outcome from the files on disk, the list of opened documents and the
// program's global paths.
struct NewDocumentsTest : ::testing::Test {
    testsupport::TempDir dir;
    ui::CommonDialog dialog;
    clsDBManagement cDBM;
    QStringList opened; // "bill <path>" / "library <path>"
    QStringList classErrors;
    // Writes into the fixture's own list by reference. That list is declared before this object,
    // so it exists when the object is built and is destroyed after it.
    struct Windows : testsupport::FakeDocumentWindows {
        QStringList& opened;
        explicit Windows(QStringList& o) : opened(o) {}
        WindowFailure AddBill(const QString& p) override {
            opened << "bill " + p;
            return {};
        }
        WindowFailure ShowLibrary(const QString& p) override {
            opened << "library " + p;
            return {};
        }
    } windows{opened};
    // The new bill unloads the project manager window by name.
    MainCommandWindows commandWindows;
    // Declared after the object it points to, so it is destroyed first.
    testsupport::Installed<CommandWindows> commandWindowsInstalled{&commandWindows};

    // The settings folder is moved first, so that what the tests store stays in the temporary
    // folder. The globals are emptied here and in the destructor because they outlive each
    // fixture.
    NewDocumentsTest() {
        settings::SetStoreFolder(dir.file("settings"));
        upgradefx::UseConfig(dir.path() + "/Config/");
        // The slash belongs to the value: folder names are appended to it directly, as in
        // DataFolder + "Bills".
        DataFolder = dir.path() + "/";
        QDir(dir.path()).mkpath("Bills");
        MRUList.fill(QString());
        CurrentBillPath.clear();
        CurrentDescLibPath.clear();
        LastErrorText.clear();
        // On for the other tests; the one for FNOpenFile turns it off and still expects the cancel
        // to be raised.
        dialog.CancelError = true;
        // Errors the creator reports by signal are collected here, so a test can ask for silence
        // as well as for the right file.
        QObject::connect(&cDBM, &clsDBManagement::ClassError,
                         [this](int, const QString& d, const QString&, const QString&) { classErrors << d; });
        Service<DocumentWindows>::Install(&windows);
    }
    ~NewDocumentsTest() override {
        testsupport::RemoveAppWindows();
        upgradefx::ReleaseConfig();
        settings::SetStoreFolder({});
        DataFolder.clear();
        MRUList.fill(QString());
        CurrentBillPath.clear();
        CurrentDescLibPath.clear();
        LastErrorText.clear();
    }

    QString Bills(const QString& name) const { return dir.file("Bills/" + name); }
    // The tables are looked up only when Open returned 0; otherwise && stops before the catalog is
    // touched.
    static bool IsProject(const QString& path) {
        jet::ConnectionPtr con = jet::Connection::Create();
        return con->Open(path) == 0 && jet::Catalog(con).HasTable("tblMainData") &&
               jet::Catalog(con).HasTable("tblCalculations");
    }
};

TEST_F(NewDocumentsTest, NewBillMakesTheProjectRemembersItsFolderAndOpensIt) {
    // A plain widget with this object name stands for the project manager, which the command looks
    // for by name.
    auto* manager = new QWidget;
    manager->setObjectName("frmProjMngr");
    ui::ScriptedAnswers answers;
    answers.ExpectSave(Bills("Job1"), "Dunvary Projects (*.dvp)|*.dvp");
    EXPECT_EQ(NewBill(dialog, cDBM), Bills("Job1.dvp"));

    EXPECT_TRUE(IsProject(Bills("Job1.dvp")));
    EXPECT_EQ(GetSetting("Defaults", "DefBills"), dir.path() + "/Bills/");
    EXPECT_EQ(CurrentBillPath, Bills("Job1.dvp"));
    EXPECT_EQ(opened, QStringList{"bill " + Bills("Job1.dvp")});
    EXPECT_FALSE(IsFormLoaded("frmProjMngr")) << "the project manager closes";
    EXPECT_TRUE(classErrors.isEmpty()) << classErrors.join("\n").toStdString();
    EXPECT_EQ(dialog.InitDir, DataFolder + "Bills") << "the default before any choice";
    // Closing the window does not delete it, so the test does.
    delete manager;
}

// "X.DVP" ends in the right letters but the wrong case, so it gets a second extension; the ".2" of
// "Job.2" is taken as part of the name.
TEST_F(NewDocumentsTest, NewBillAppendsTheExtensionUnlessItEndsExactlyInDvp) {
    const struct {
        const char* typed;
        const char* made;
    } cases[] = {{"A.dvp", "A.dvp"}, {"X.DVP", "X.DVP.dvp"}, {"Job.2", "Job.2.dvp"}};
    for (const auto& c : cases) {
        ui::ScriptedAnswers answers;
        answers.ExpectSave(Bills(c.typed));
        NewBill(dialog, cDBM);
        EXPECT_TRUE(QFile::exists(Bills(c.made))) << c.typed;
        EXPECT_EQ(CurrentBillPath, Bills(c.made));
    }
}

TEST_F(NewDocumentsTest, CancellingNewBillMakesNothingAndLeavesTheCancelText) {
    // The folder need not exist; it only has to come back unchanged, both in the dialog and in the
    // settings.
    SaveSetting("Defaults", "DefBills", "/somewhere/Bills/");
    dialog.FileName = Bills("Job1.dvp");
    ui::ScriptedAnswers answers;
    answers.ExpectSave(std::nullopt);
    EXPECT_EQ(NewBill(dialog, cDBM), "") << "no project was made";
    EXPECT_EQ(LastErrorText, ui::CancelErrorText());
    EXPECT_EQ(GetSetting("Defaults", "DefBills"), "/somewhere/Bills/");
    EXPECT_EQ(dialog.InitDir, "/somewhere/Bills/");
    EXPECT_EQ(dialog.FileName, "") << "no name left by another dialog is offered";
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QDir(dir.file("Bills")).entryList(QDir::Files), QStringList{});
}

TEST_F(NewDocumentsTest, AnExistingBillIsReplacedOnlyOnYesAndOnlyWhenItCanBeDeleted) {
    QFile keep(Bills("Job1.dvp"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    // Four bytes that are no database: the size of 4 checked below shows that the file was left as
    // it was.
    keep.write("mine");
    keep.close();
    {
        ui::ScriptedAnswers answers;
        answers.ExpectSave(Bills("Job1")).Expect("This file already exists. Overwrite?", ui::vbNo);
        NewBill(dialog, cDBM);
        // Entry 0 is the save dialog, so the question is entry 1.
        EXPECT_EQ(answers.Log().value(1).buttons, ui::vbExclamation + ui::vbYesNo);
    }
    EXPECT_EQ(QFile(Bills("Job1.dvp")).size(), 4);
    EXPECT_TRUE(opened.isEmpty());

    // Held open by another connection: it cannot be deleted, and nothing is made or opened.
    QFile::remove(Bills("Job1.dvp"));
    // A separate creator makes this file, so nothing it reports reaches classErrors.
    clsDBManagement().CreateBill(Bills("Job1.dvp"));
    jet::ConnectionPtr holder = jet::Connection::Create();
    ASSERT_EQ(holder->Open(Bills("Job1.dvp")), 0);
    {
        ui::ScriptedAnswers answers;
        answers.ExpectSave(Bills("Job1"))
            .Expect("This file already exists. Overwrite?", ui::vbYes)
            .Expect("Unable to delete file " + Bills("Job1.dvp") +
                        " Please check it is not in use and try again",
                    ui::vbOK);
        NewBill(dialog, cDBM);
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(classErrors.isEmpty());

    // With the connection closed the same answers now lead to a new bill, and opened holds it just
    // once after three attempts.
    holder->Close();
    {
        ui::ScriptedAnswers answers;
        answers.ExpectSave(Bills("Job1")).Expect("This file already exists. Overwrite?", ui::vbYes);
        NewBill(dialog, cDBM);
    }
    EXPECT_TRUE(IsProject(Bills("Job1.dvp")));
    EXPECT_EQ(opened, QStringList{"bill " + Bills("Job1.dvp")});
}

// Through the real save dialog, a new bill or library over an existing file is asked about once, by the
// program; the dialog's own question would come first. A box the script does not expect is counted and
// answered Yes, so that such a second question fails the test instead of hanging it.
TEST_F(NewDocumentsTest, AnExistingFileIsAskedAboutOnceThroughTheRealSaveDialog) {
    for (const QString& name : {Bills("Job1.dvp"), dir.file("Civils.dvl")}) {
        QFile keep(name);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("mine");
        keep.close();
        int extra = 0;
        QTimer watch;
        // The save dialog blocks the test while it is up, so the watch runs on a timer inside its
        // event loop. Only a message box whose parent is a file dialog counts as the dialog's own
        // question.
        QObject::connect(&watch, &QTimer::timeout, [&extra] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w);
                    box && box->isVisible() && box->parent() && qobject_cast<QFileDialog*>(box->parent())) {
                    ++extra;
                    box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
                }
        });
        watch.start(50);
        {
            ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
            answers.ExpectSave(name).Expect("This file already exists. Overwrite?", ui::vbNo);
            if (name.endsWith(".dvp"))
                NewBill(dialog, cDBM);
            else
                NewDescLib(dialog, cDBM);
            EXPECT_EQ(answers.Remaining(), 0) << name.toStdString();
        }
        EXPECT_EQ(extra, 0) << name.toStdString();
        EXPECT_EQ(QFile(name).size(), 4) << "kept on No";
    }
    EXPECT_TRUE(opened.isEmpty());
}

// A bill or library the user protected is not offered for replacing: no question, the refusal names it, and
// it keeps its bytes and its mode; nothing opens.
TEST_F(NewDocumentsTest, AReadOnlyFileIsRefusedWithoutTheQuestion) {
    for (const QString& name : {Bills("Job1.dvp"), dir.file("Civils.dvl")}) {
        SCOPED_TRACE(name.toStdString());
        {
            // The inner block closes the file, so the text is on disk before write access is taken
            // away.
            QFile keep(name);
            ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
            keep.write("811 items");
        }
        ASSERT_TRUE(QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        ui::ScriptedAnswers answers;
        answers.ExpectSave(name).Expect("Unable to replace " + name +
                                            ": the file is read-only. Make it writable and try again.",
                                        ui::vbOK);
        if (name.endsWith(".dvp"))
            NewBill(dialog, cDBM);
        else
            NewDescLib(dialog, cDBM);
        EXPECT_EQ(answers.Remaining(), 0);
        // The save dialog and the refusal make two entries; a question about overwriting would be
        // a third.
        EXPECT_EQ(answers.Log().size(), 2);
        QFile kept(name);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "811 items");
        // Only the write bits are tested, since the platform may report other bits besides those
        // set.
        EXPECT_EQ(QFileInfo(name).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                  0);
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(classErrors.isEmpty());
}

TEST_F(NewDocumentsTest, NewDescLibMakesTheLibraryPutsItFirstInTheRecentFilesAndOpensIt) {
    // An older entry, to show that the new library is put in front and pushes it to the second
    // place.
    MRUList[0] = "/old/a.dvp";
    ui::ScriptedAnswers answers;
    answers.ExpectSave(dir.file("Civils"), "Dunvary Library (*.dvl)|*.dvl");
    NewDescLib(dialog, cDBM);
    const QString made = dir.file("Civils.dvl");
    EXPECT_TRUE(QFile::exists(made));
    EXPECT_EQ(CurrentDescLibPath, made);
    EXPECT_EQ(MRUList[0], made);
    EXPECT_EQ(MRUList[1], "/old/a.dvp");
    EXPECT_EQ(GetSetting("MRUFiles", "0"), made);
    EXPECT_EQ(opened, QStringList{"library " + made});
    EXPECT_EQ(dialog.InitDir, DataFolder + "Libraries");
    EXPECT_TRUE(GetSetting("Defaults", "DefDlibs").isEmpty()) << "the library folder is only read";
}

TEST_F(NewDocumentsTest, ALibraryThatCannotBeDeletedStopsWithTheMessageInsteadOfOpeningTheOldFile) {
    const QString lib = dir.file("Civils.dvl");
    cDBM.CreateDescLibrary(lib);
    jet::ConnectionPtr holder = jet::Connection::Create();
    ASSERT_EQ(holder->Open(lib), 0);
    // The open connection keeps the file from being deleted, and the row lets the end of the test
    // prove that this is still the old library.
    ASSERT_EQ(holder->Execute("INSERT INTO tblMainData ([Primary Code]) VALUES ('OLD')"), 0);

    ui::ScriptedAnswers answers;
    answers.ExpectSave(lib)
        .Expect("This file already exists. Overwrite?", ui::vbYes)
        .Expect("Unable to delete file " + lib + " Please check it is not in use and try again", ui::vbOK);
    NewDescLib(dialog, cDBM);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(CurrentDescLibPath.isEmpty());
    EXPECT_TRUE(MRUList[0].isEmpty());
    EXPECT_TRUE(classErrors.isEmpty());
    EXPECT_EQ(upgradefx::Rows(holder, "SELECT [Primary Code] FROM tblMainData"), QStringList{"OLD"});
}

// A file at `path` holding one item coded OLD: a bill or a library by its extension.
void OldDocument(const QString& path) {
    if (path.endsWith(".dvp"))
        clsDBManagement().CreateBill(path);
    else
        clsDBManagement().CreateDescLibrary(path);
    jet::ConnectionPtr con = jet::Connection::Create();
    ASSERT_EQ(con->Open(path), 0);
    ASSERT_EQ(con->Execute("INSERT INTO tblMainData ([Primary Code]) VALUES ('OLD')"), 0);
    // Left open, the connection would keep the document from being replaced, as in the tests
    // above.
    con->Close();
}

QStringList Codes(const QString& path) {
    jet::ConnectionPtr con = jet::Connection::Create();
    // A document that cannot be opened gives a marker, so that it is not taken for an empty one.
    if (con->Open(path) != 0) return {"<no file>"};
    return upgradefx::Rows(con, "SELECT [Primary Code] FROM tblMainData");
}

// A new document is made and opened, to a new name or over an old one.
TEST_F(NewDocumentsTest, ANewDocumentIsMadeToANewNameOrOverAnOldOne) {
    // The word Old in the name decides whether a file is made beforehand and the question is
    // scripted; the extension chooses the command and the window expected.
    for (const char* name : {"Bills/New.dvp", "Bills/Old.dvp", "New.dvl", "Old.dvl"}) {
        const QString file = dir.file(name);
        if (file.contains("Old")) OldDocument(file);
        // The recorder's list grows through the test, and each round compares it whole.
        opened.clear();
        ui::ScriptedAnswers answers;
        answers.ExpectSave(file);
        if (file.contains("Old")) answers.Expect("This file already exists. Overwrite?", ui::vbYes);
        if (file.endsWith(".dvp"))
            NewBill(dialog, cDBM);
        else
            NewDescLib(dialog, cDBM);
        EXPECT_EQ(answers.Remaining(), 0) << name;
        EXPECT_EQ(answers.Unexpected(), 0) << name;
        EXPECT_EQ(Codes(file), QStringList{}) << name << ": a new, empty document";
        EXPECT_EQ(opened, QStringList{(file.endsWith(".dvp") ? "bill " : "library ") + file}) << name;
    }
    EXPECT_TRUE(classErrors.isEmpty()) << classErrors.join("\n").toStdString();
}

// A stop of the maker's run asked while the new document is on its way (here as the overwrite question is
// answered).
struct StopOnOverwrite : ui::ScriptedAnswers {
    os::RunStop stop;
    int MsgBox(const QString& prompt, int buttons, const QString& title) override {
        // The scripted answer is taken first and the stop asked after it: the Yes still goes back
        // to the command, which then meets the stop before the old file has been replaced.
        const int answer = ui::ScriptedAnswers::MsgBox(prompt, buttons, title);
        if (prompt.startsWith("This file already exists")) stop.Request();
        return answer;
    }
};

TEST_F(NewDocumentsTest, AStoppedNewDocumentKeepsTheOldFileOpensNothingAndSaysSo) {
    for (const QString& file : {Bills("Job1.dvp"), dir.file("Civils.dvl")}) {
        OldDocument(file);
        StopOnOverwrite answers;
        // The maker gets the stop that the script will request.
        cDBM.SetStop(answers.stop);
        answers.ExpectSave(file)
            .Expect("This file already exists. Overwrite?", ui::vbYes)
            .Expect("The file " + file + " was not made: it was stopped on request", ui::vbOK);
        if (file.endsWith(".dvp"))
            EXPECT_EQ(NewBill(dialog, cDBM), "");
        else
            NewDescLib(dialog, cDBM);
        EXPECT_EQ(answers.Remaining(), 0) << file.toStdString();
        // Yes was answered, yet the old item is still there: the old file may be given up only
        // once the new one is complete.
        EXPECT_EQ(Codes(file), QStringList{"OLD"}) << file.toStdString();
        // Replaces the requested stop with a fresh one, since the creator lives on beyond the
        // script.
        cDBM.SetStop(os::RunStop());
    }
    EXPECT_TRUE(opened.isEmpty()) << "the old bill is not opened as if it were the new one";
    EXPECT_TRUE(CurrentBillPath.isEmpty());
    EXPECT_TRUE(CurrentDescLibPath.isEmpty());
    EXPECT_TRUE(MRUList[0].isEmpty());
    // Hidden files are listed too, so a work file with a dotted name would show. Job1.dvp is
    // missing from the list because it lies in the Bills subfolder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Civils.dvl"})
        << "no work file is left";
}

TEST_F(NewDocumentsTest, CancellingNewDescLibIsSilent) {
    ui::ScriptedAnswers answers;
    answers.ExpectSave(std::nullopt);
    NewDescLib(dialog, cDBM);
    EXPECT_TRUE(opened.isEmpty());
    // Unlike a cancelled NewBill, this leaves no cancel text behind.
    EXPECT_TRUE(LastErrorText.isEmpty());
}

TEST_F(NewDocumentsTest, FNOpenFileGivesTheChosenNameAndRaisesTheCancel) {
    dialog.CancelError = false;
    ui::ScriptedAnswers answers;
    // Two answers are queued for the two calls below: a name, then a cancel.
    answers.ExpectOpen("/d/a.dvl", "All Dunvary Files (*.dvp; *.dvl)").ExpectOpen(std::nullopt);
    EXPECT_EQ(FNOpenFile(dialog, "ignored", "ignored"), "/d/a.dvl");
    try {
        FNOpenFile(dialog, {}, {});
        ADD_FAILURE() << "a cancel is raised";
    } catch (const CommandError& e) {
        // The cancel comes as a CommandError that carries the dialog's own cancel number, so a
        // caller can tell it from a real failure.
        EXPECT_EQ(e.number, ui::kErrCancel);
    }
}

} // namespace
