// The document file commands, with the file dialogs answered by script.
#include "BillCommandsFixture.h"

#include "core/RecentFiles.h"
#include "db/CompactDocument.h"
#include "measure/frmImportXMLtoSidecast.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "shell/DocumentFileCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using billcmdfx::BillCommandsTest;
using billcmdfx::Std;

// Adds two readers to the shared bill fixture: one for stored settings, one for the number of
// items in a document. The tests use them to see what a command left behind, beside the dialogs
// and messages that the script counts.
struct FileCommandsTest : BillCommandsTest {
    // The marker returned for a key that is not stored lets a test tell "nothing was written" from
    // a stored folder.
    QString Defaults(const QString& key) { return GetSetting("Defaults", key, "<none>"); }
    // Counts headings as well as priced items. A query that gives no row reads as 0, because
    // value(0) of an empty list is an empty string.
    int Items(const QString& file = QString()) {
        return Rows("SELECT COUNT(*) FROM tblMainData", file).value(0).toInt();
    }
};

// Runs four commands against five extensions, twenty rounds in all. Twelve of them must show the
// message; the other eight (.dvr and .DVP) must end in silence.
TEST_F(FileCommandsTest, OpenCommandsOpenProjectsLibrariesAndTemplatesByTheirExactExtension) {
    // A document that is not there shows "File no longer exists": the sign that the command opened it.
    const QString folder = dir.path() + "/docs/";
    for (const char* key : {"tOpen", "tOpenBill", "tOpenDescLibrary", "tOpenTemplate"}) {
        for (const char* ext : {".dvp", ".dvl", ".dvt", ".dvr", ".DVP"}) {
            SCOPED_TRACE(std::string(key) + ext);
            ui::ScriptedAnswers answers;
            answers.ExpectOpen(folder + "a" + ext);
            // The comparison is case-sensitive, so .DVP counts as no document here and no message
            // is scripted for it; one shown all the same would raise Unexpected().
            const bool opens = QString(ext) == ".dvp" || QString(ext) == ".dvl" || QString(ext) == ".dvt";
            if (opens) answers.Expect("File no longer exists", ui::vbOK);
            Click(key);
            EXPECT_EQ(answers.Remaining(), 0);
            EXPECT_EQ(answers.Unexpected(), 0);
        }
    }
    // Each remembers the folder it chose from; tOpen remembers nothing.
    EXPECT_EQ(Defaults("DefBills"), folder);
    EXPECT_EQ(Defaults("DefDlibs"), folder);
    EXPECT_EQ(Defaults("DefTemplates"), folder);
}

// Each command is clicked with nothing stored, so the folder it starts in is its own default under
// the data folder. The cancel must then leave no message and no setting.
TEST_F(FileCommandsTest, DialogsStartInTheDataFoldersAndACancelStoresNothing) {
    struct Case {
        const char* key;
        const char* folder;
        bool save;
    };
    for (const Case& c : {Case{"tOpenBill", "Bills", false}, Case{"tOpenDescLibrary", "Libraries", false},
                          Case{"tOpenTemplate", "Templates", false}, Case{"lgBill", "Bills", false},
                          Case{"lgLibrary", "Libraries", false}, Case{"saveas", "Bills", true},
                          Case{"tCompact", "Bills", false}, Case{"merge", "Bills", false},
                          Case{"tImportXML", "Bills/", false}}) {
        SCOPED_TRACE(c.key);
        ui::ScriptedAnswers answers;
        if (c.save)
            answers.ExpectSave(std::nullopt);
        else
            answers.ExpectOpen(std::nullopt);
        Click(c.key);
        // Compared as exact text, which is why the row for tImportXML carries a trailing slash and
        // the other eight do not.
        EXPECT_EQ(main->CommonDialog1.InitDir, DataFolder + c.folder);
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0); // silent
    }
    EXPECT_EQ(Defaults("DefBills"), "<none>");
    EXPECT_EQ(Defaults("DefDlibs"), "<none>");
    EXPECT_EQ(Defaults("DefTemplates"), "<none>");

    // A stored empty folder: tOpenBill still starts in the bills folder.
    SaveSetting("Defaults", "DefBills", "");
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(std::nullopt);
    Click("tOpenBill");
    // An empty stored folder takes another way than a missing one: the result is "Bills/" with the
    // slash, where the table above has "Bills".
    EXPECT_EQ(main->CommonDialog1.InitDir, DataFolder + "Bills/");
}

// Neither file exists, so each attempt to open one shows as one message: two messages mean that
// both the library and the bill were tried.
TEST_F(FileCommandsTest, OpenBillOpensTheLastLibraryFirstAndClosesTheOpenBill) {
    OpenBill();
    SaveSetting("Defaults", "LibAutoOpen", "1");
    SaveSetting("Defaults", "LastDlib", dir.file("libs/smm.dvl"));
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("other/b.dvp"))
        .Expect("File no longer exists", ui::vbOK)  // the library
        .Expect("File no longer exists", ui::vbOK); // the chosen bill
    Click("tOpenBill");
    EXPECT_EQ(answers.Remaining(), 0);
    // The path stays set although the library could not be opened.
    EXPECT_EQ(CurrentDescLibPath, dir.file("libs/smm.dvl"));
    // The bill opened at the start is gone even though the chosen one could not take its place.
    EXPECT_EQ(colbills->Count(), 0);
    EXPECT_EQ(Defaults("DefBills"), dir.path() + "/other/");
}

TEST_F(FileCommandsTest, LowerGridCommandsAcceptOnlyTheirOwnExtension) {
    OpenBill();
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("a.dvp"));
    Click("lgLibrary"); // not a library: ignored
    EXPECT_EQ(Defaults("LastDlib"), "<none>");
    answers.ExpectOpen(dir.file("a.dvl"));
    Click("lgBill"); // not a project: ignored
    EXPECT_EQ(answers.Unexpected(), 0);

    // The library is remembered (the lower grid itself is tested with its own folder).
    answers.ExpectOpen(dir.file("libs/smm.dvl"));
    Click("lgLibrary");
    EXPECT_EQ(Defaults("LastDlib"), dir.file("libs/smm.dvl"));
    EXPECT_EQ(answers.Remaining(), 0);
}

// The chosen file does not exist, so the import window opens with a message that it could not be
// read; the folder and the path are kept all the same.
TEST_F(FileCommandsTest, ImportXmlRemembersTheFolderInTheConfigurationAndSetsTheMarkupFile) {
    OpenBill();
    // The path is a global that outlives a test, so it is emptied before the command and again at
    // the end.
    MarkupFilePath.clear();
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("marks/plan.xml"), "(*.xml)")
        .Expect("The markup file could not be read: ", ui::vbOK);
    Click("tImportXML");
    EXPECT_EQ(answers.Remaining(), 0);
    ASSERT_TRUE(MarkupImportWindow());
    EXPECT_TRUE(MarkupImportWindow()->isVisible());
    EXPECT_EQ(MarkupFilePath, dir.file("marks/plan.xml"));
    // This folder is kept in the tblInfo table of the configuration database, not among the
    // settings that Defaults() reads.
    EXPECT_EQ(
        Std(Rows("SELECT [Value] FROM tblInfo WHERE Name = 'xmlfilepath'", ConfigFolder + ConfigDbName)),
        Std({dir.path() + "/marks/"}));
    answers.ExpectOpen(std::nullopt);
    Click("tImportXML");
    EXPECT_EQ(main->CommonDialog1.InitDir, dir.path() + "/marks/");
    MarkupImportWindow()->Unload();
    MarkupFilePath.clear();
}

TEST_F(FileCommandsTest, SaveAsOntoTheOpenFileIsRefusedAndNothingOpens) {
    Item("A", 0, "Heading", "", "", "");
    // QPointer turns null when the window is destroyed, so the check on w below shows that the
    // refusal left the same window open.
    QPointer<frmBill2> w = OpenBill();
    ui::ScriptedAnswers answers;
    answers.ExpectSave(path).Expect("Cannot copy a bill on itself!!", ui::vbOK);
    Click("saveas");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_TRUE(w);
    EXPECT_EQ(colbills->Count(), 1);
    // The folder is remembered although the copy is refused.
    EXPECT_EQ(Defaults("DefBills"), dir.path() + "/");
}

TEST_F(FileCommandsTest, EachDialogProposesANameOfItsOwnKindNotTheLastOneUsed) {
    OpenBill();
    struct Case {
        const char* key;
        bool save;
        const char* proposed;
        const char* folder;
    };
    for (const Case& c : {Case{"saveas", true, "job.dvp", "Bills"}, Case{"tBill", true, "", "Bills"},
                          Case{"tDescriptionLibrary", true, "", "Libraries"},
                          Case{"tImportXML", false, "", "Bills/"}, Case{"tImportCITE", false, "", "Bills"},
                          Case{"merge", false, "", "Bills"}, Case{"tCompact", false, "", "Bills"}}) {
        SCOPED_TRACE(c.key);
        // What a template saved under a library's name leaves in the shared dialog.
        main->CommonDialog1.FileName = DataFolder + "Templates/Letters.dvl.dvp";
        ui::ScriptedAnswers answers;
        if (c.save)
            answers.ExpectSave(std::nullopt);
        else
            answers.ExpectOpen(std::nullopt);
        Click(c.key);
        EXPECT_EQ(answers.Remaining(), 0);
        // A cancelled dialog keeps what it was shown with.
        EXPECT_EQ(main->CommonDialog1.FileName, c.proposed);
        EXPECT_EQ(main->CommonDialog1.InitDir, DataFolder + c.folder);
    }
}

// Each round copies the bill that the round before opened, so a copy that lost its item would also
// spoil the next ones.
TEST_F(FileCommandsTest, SaveAsCopiesTheBillAndOpensTheCopyWithTheBillsExtension) {
    Item("A", 0, "Heading", "", "", "");
    OpenBill();
    // The name as typed into the real dialog, and the bill made.
    const std::pair<const char*, const char*> cases[] = {
        {"copy.dvp", "copy.dvp"},
        {"Clinic v2", "Clinic v2.dvp"},
        {"Clinic v2.5", "Clinic v2.5.dvp"},
        {"Clinic.DVP", "Clinic.DVP.dvp"}}; // only the exact extension opens as a bill
    for (const auto& [typed, made] : cases) {
        ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
        answers.ExpectSave(dir.file(typed));
        Click("saveas");
        EXPECT_EQ(answers.Unexpected(), 0);
        ASSERT_EQ(colbills->Count(), 1);
        EXPECT_EQ(colbills->Item(1)->ID(), dir.file(made)) << typed;
        EXPECT_EQ(Items(dir.file(made)), 1) << typed;
        // A file under the bare typed name may exist only where that is also the name made, as for
        // copy.dvp. For "Clinic v2.5" only "Clinic v2.5.dvp" may be there.
        EXPECT_FALSE(QFile::exists(dir.file(typed)) && QString(typed) != made) << typed;
    }
}

TEST_F(FileCommandsTest, CompactRefusesTheOpenBillAFileLockedElsewhereAndADamagedFile) {
    Item("A", 0, "Heading", "", "", "");
    OpenBill();
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(path).Expect(path + " unable to compact - please try again later", ui::vbOK);
    Click("tCompact");
    EXPECT_EQ(answers.Remaining(), 0);
    // The log counts the dialogs too: entry 0 is the open dialog, entry 1 the message.
    EXPECT_EQ(answers.Log().value(1).buttons, ui::vbExclamation);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Another instance holds the file: refused as well.
    const QString other = NewBill("other.dvp");
    // A lock taken with flock belongs to the open file description, so this one conflicts with a
    // flock asked for through another descriptor, even within one process. Read access is enough
    // to take it.
    const int fd = ::open(QFile::encodeName(other).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    answers.ExpectOpen(other).Expect(other + " unable to compact - please try again later", ui::vbOK);
    Click("tCompact");
    ::close(fd);
    // A refused file must not leave a backup copy; the same path must exist after the successful
    // run at the end.
    EXPECT_FALSE(QFile::exists(DataFolder + "Backups/other_backup.dvp"));

    // Damaged (cut short): said for what it is, not as a file to try again later.
    const QString cut = NewBill("cut.dvp");
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() / 2));
    answers.ExpectOpen(cut).Expect(cut + " is damaged: it has been cut short", ui::vbOK);
    Click("tCompact");
    // One script serves all five rounds and its log keeps growing, so the newest entry is read
    // from the end.
    EXPECT_EQ(answers.Log().last().buttons, ui::vbCritical);

    // Empty: said for what it is, not compacted into a database.
    const QString empty = dir.file("empty.dvp");
    QFile(empty).open(QIODevice::WriteOnly);
    answers.ExpectOpen(empty).Expect(empty + " is empty: it holds 0 of", ui::vbOK);
    Click("tCompact");
    EXPECT_EQ(answers.Log().last().buttons, ui::vbCritical);
    EXPECT_EQ(QFileInfo(empty).size(), 0);

    // Free: compacted, with its backup copy.
    answers.ExpectOpen(other).Expect(other + " compacted successfully", ui::vbOK);
    Click("tCompact");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Log().last().buttons, ui::vbInformation);
    EXPECT_TRUE(QFile::exists(DataFolder + "Backups/other_backup.dvp"));
}

TEST_F(FileCommandsTest, MergeTakesAtLeastOneCopyAndRefusesAnAnswerThatIsNoNumber) {
    Item("A", 0, "Heading", "", "", "");
    OpenBill();
    const QString other = NewBill("other.dvp");
    Item("B", 0, "Other heading", "", "", "", false, other);

    ui::ScriptedAnswers answers;
    // The answer "abc" is refused after the Yes, and the count of 1 shows that nothing was merged
    // before the number was read.
    answers.ExpectOpen(other)
        .Expect("Do you want to merge from " + other + " into the current bill?", ui::vbYes)
        .ExpectInput("Please enter number of multiples of original bill to merge into current bill", "abc")
        .Expect("Type mismatch (13)", ui::vbOK);
    Click("merge");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Items(), 1);

    // After No the number is not asked for: an input box here would find no scripted answer.
    answers.ExpectOpen(other).Expect("Do you want to merge from", ui::vbNo);
    Click("merge");
    EXPECT_EQ(Items(), 1);

    // An answer of 0 still merges one copy: the bill ends with A and B, not with A alone.
    answers.ExpectOpen(other)
        .Expect("Do you want to merge from", ui::vbYes)
        .ExpectInput("Please enter number of multiples", "0");
    Click("merge");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_EQ(Std(Rows("SELECT [Primary Code] FROM tblMainData ORDER BY [Primary Code]")), Std({"A", "B"}));
    // The bill shows the merged item.
    EXPECT_EQ(colbills->Item(1)->cData()->RecordCount(), 2);
}

TEST_F(FileCommandsTest, MergedItemsShowWithTheirTotalInAnEmptyBillAndInOneWithItems) {
    QPointer<frmBill2> w = OpenBill();
    const QString other = NewBill("priced.dvp");
    // 10 × 4.00 is 40.00 and 5 × 90.00 is 450.00, so one copy adds £490.00 to the total.
    Item("A.10", 1, "Excavate", "10", "m3", "4.00", false, other);
    Item("A.20", 1, "Concrete", "5", "m3", "90.00", false, other);
    const auto merge = [&] {
        ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
        answers.ExpectOpen(other)
            .Expect("Do you want to merge from", ui::vbYes)
            .ExpectInput("Please enter number of multiples", "1");
        Click("merge");
        EXPECT_EQ(answers.Unexpected(), 0);
    };
    merge();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->grdBill->ApproxCount(), 2);
    EXPECT_EQ(w->lblTotal->text(), "£490.00");
    // The second merge adds the same two items again instead of replacing the first pair: 2 + 2
    // rows, 2 × £490.00.
    merge();
    EXPECT_EQ(w->grdBill->ApproxCount(), 4);
    EXPECT_EQ(w->lblTotal->text(), "£980.00");
}

// The recent files live twice, in MRUList and in the settings. tdeletemru clears both, tReset only
// the list in memory.
TEST_F(FileCommandsTest, DeleteMruAndResetClearTheListsAndTheLayouts) {
    MRUList[0] = dir.file("a.dvp");
    SaveSetting("MRUFiles", "0", dir.file("a.dvp"));
    Click("tdeletemru");
    EXPECT_EQ(MRUList[0], "");
    EXPECT_EQ(GetSetting("MRUFiles", "0", "<none>"), "<none>");

    MRUList[0] = dir.file("b.dvp");
    SaveSetting("MRUFiles", "0", dir.file("b.dvp"));
    QFile layouts(ConfigFolder + "tables.def");
    ASSERT_TRUE(layouts.open(QIODevice::WriteOnly));
    layouts.close();
    SaveSetting("frmSort", "Left", "20");
    ui::ScriptedAnswers answers;
    answers.Expect("Tables have been reset", ui::vbOK);
    Click("tReset");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Log().value(0).buttons, ui::vbInformation);
    EXPECT_EQ(MRUList[0], "");
    EXPECT_EQ(GetSetting("MRUFiles", "0"), dir.file("b.dvp")); // the stored list waits for its next save
    EXPECT_FALSE(QFile::exists(ConfigFolder + "tables.def"));
    EXPECT_EQ(GetSetting("frmSort", "Left"), "500");

    answers.Expect("Tables have been reset", ui::vbOK); // no layout file: no error
    Click("tReset");
    EXPECT_EQ(answers.Remaining(), 0);
}

} // namespace
