// The main window's CITE import: the file dialog, the check of the whole file before a project is made, the
// project built beside its place and opened once complete, and a failed import that leaves none behind.

#include "../calc/upgrade_fixture.h"
#include "CiteFixture.h"
#include "DiskFullVfs.h"
#include "ShellFixture.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

namespace {

using citefx::Record;

struct ImportCiteTest : ShellFixture {
    std::unique_ptr<HeadlessBillOpen> bill;
    // The bill opened without its window.
    struct Windows : testsupport::FakeDocumentWindows {
        std::unique_ptr<HeadlessBillOpen>& bill;
        int opened = 0;
        explicit Windows(std::unique_ptr<HeadlessBillOpen>& b) : bill(b) {}
        WindowFailure AddBill(const QString& path) override {
            ++opened;
            bill = std::make_unique<HeadlessBillOpen>();
            return {bill->Connect(path), LastErrorText};
        }
    } windows{bill};

    ImportCiteTest() {
        upgradefx::UseConfig(dir.path() + "/Config/");
        DataFolder = dir.path() + "/";
        QDir(dir.path()).mkpath("Bills");
        Service<DocumentWindows>::Install(&windows);
        Load();
    }
    ~ImportCiteTest() override {
        bill.reset();
        upgradefx::ReleaseConfig();
        DataFolder.clear();
    }
};

TEST_F(ImportCiteTest, AGoodFileFillsTheNewProject) {
    citefx::Write(dir.file("job.ebq"),
                  citefx::File({Record('1', "Substructure"), "",
                                Record('9', QString("O'Neill's") + QChar(0) + " wall", "4", "m", "20"), ""}));
    ui::ScriptedAnswers answers;
    // What the reading dropped is told once the bill is made.
    answers.ExpectOpen(dir.file("job.ebq"), "(*.ebq)|*.ebq")
        .ExpectSave(dir.file("Bills/job"))
        .Expect("was imported.\n\nControl characters dropped from the file's text: 1.", ui::vbOK);
    EXPECT_EQ(main->FNImportCite(), 0);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->ID(), dir.file("Bills/job.dvp"));
    EXPECT_EQ(testsupport::Rows(bill->conData(),
                                "SELECT [Primary Code], Description, Quantity FROM tblMainData "
                                "ORDER BY ItemID"),
              QStringList({"01|Substructure|<null>", "01.000.000.000.01|O'Neill's wall|4"}));
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(ImportCiteTest, AOneItemFileMakesItsProject) {
    citefx::Write(dir.file("job.ebq"), citefx::File({Record('9', "Wall", "4", "m", "20"), ""}));
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("job.ebq")).ExpectSave(dir.file("Bills/job"));
    EXPECT_EQ(main->FNImportCite(), 0);
    EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join(" | ").toStdString();
    ASSERT_TRUE(bill);
    EXPECT_EQ(testsupport::Rows(bill->conData(), "SELECT Description FROM tblMainData"), QStringList{"Wall"});
}

TEST_F(ImportCiteTest, ARefusedFileIsRefusedBeforeAnyProjectIsMade) {
    const QByteArray file =
        citefx::File({Record('1', "Substructure"), "", Record('9', "Wall", "12m", "m2"), ""});
    citefx::Write(dir.file("cut.ebq"), file);
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("cut.ebq"))
        .Expect("The CITE file " + dir.file("cut.ebq") +
                    ", line 6: the quantity \"12m\" is not a number; nothing was imported.",
                ui::vbOK);
    EXPECT_NE(main->FNImportCite(), 0);
    EXPECT_EQ(answers.Remaining(), 0) << "no save dialog was shown";
    EXPECT_TRUE(QDir(dir.file("Bills")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(bill);
}

TEST_F(ImportCiteTest, CancellingEitherDialogImportsNothing) {
    citefx::Write(dir.file("job.ebq"), citefx::File({Record('1', "Substructure"), ""}));
    main->CommonDialog1.FileName = dir.file("Templates/Letters.dvt"); // left by another dialog
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(std::nullopt);
    EXPECT_EQ(main->FNImportCite(), ui::kErrCancel);
    EXPECT_EQ(main->CommonDialog1.FileName, "") << "the open dialog proposes no other file";
    answers.ExpectOpen(dir.file("job.ebq")).ExpectSave(std::nullopt);
    EXPECT_EQ(main->FNImportCite(), 0);
    EXPECT_EQ(main->CommonDialog1.FileName, "job") << "the new bill is offered the CITE file's name";
    EXPECT_TRUE(LastErrorText.isEmpty());
    EXPECT_FALSE(bill);
}

// A disk that fills half way: the message says why, nothing is left in the bills folder, and the retry is
// neither refused nor asked about a project there.
TEST_F(ImportCiteTest, AFailedImportLeavesNoProjectAndTheRetrySucceeds) {
    QStringList body;
    for (int i = 0; i < 3000; ++i)
        body << Record('9', QString("Wall %1 ").arg(i) + QString(30, 'x'), "2", "m2", "12.50") << "";
    citefx::Write(dir.file("job.ebq"), citefx::File(body));
    {
        testsupport::DiskFull full(".job.dvp.", 256 * 1024);
        ui::ScriptedAnswers answers;
        answers.ExpectOpen(dir.file("job.ebq"))
            .ExpectSave(dir.file("Bills/job"))
            .Expect("Unable to create " + dir.file("Bills/job.dvp") +
                        ": there is not enough space on the disk.",
                    ui::vbOK);
        EXPECT_NE(main->FNImportCite(), 0);
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_GT(full.refusedWrites(), 0);
    }
    EXPECT_FALSE(bill);
    EXPECT_EQ(QDir(dir.file("Bills")).entryList(QDir::Files | QDir::Hidden), QStringList());
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("job.ebq")).ExpectSave(dir.file("Bills/job"));
    EXPECT_EQ(main->FNImportCite(), 0);
    EXPECT_EQ(answers.Remaining(), 0);
    ASSERT_TRUE(bill);
    EXPECT_EQ(testsupport::Rows(bill->conData(), "SELECT COUNT(*) FROM tblMainData"), QStringList{"3000"});
}

// A bills folder on a read-only disk is said to be so, by the names the user chose: not by the hidden work
// copy the import would have made there.
TEST_F(ImportCiteTest, AReadOnlyFolderIsSaidBeforeAnyProjectIsMade) {
    citefx::Write(dir.file("job.ebq"), citefx::File({Record('9', "Wall", "2", "m2", "12.50"), ""}));
    const testsupport::SmallDisk readOnly(64, testsupport::SmallDisk::ReadOnly);
    if (!readOnly.Mounted()) GTEST_SKIP() << "a read-only disk needs the administrator's rights to mount";
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("job.ebq"))
        .ExpectSave(readOnly.file("job"))
        .Expect("Unable to import the CITE file into " + readOnly.file("job.dvp") + ": the folder " +
                    readOnly.path() + " is on a read-only disk. Choose a folder on a writable disk.",
                ui::vbOK);
    EXPECT_NE(main->FNImportCite(), 0);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_FALSE(bill);
}

// The menu's command: the new bill is opened once, and a cancelled save dialog does nothing, also when no
// bill is open and the last bill's path names a file that is gone.
TEST_F(ImportCiteTest, TheMenuCommandOpensTheNewBillOnceAndACancelDoesNothing) {
    citefx::Write(dir.file("job.ebq"), citefx::File({Record('1', "Substructure"), ""}));
    CurrentBillPath = dir.file("Bills/gone.dvp");
    {
        ui::ScriptedAnswers answers;
        answers.ExpectOpen(dir.file("job.ebq")).ExpectSave(std::nullopt);
        main->ActiveBar21_ToolClick("tImportCITE");
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join(" | ").toStdString();
        EXPECT_EQ(windows.opened, 0);
    }
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("job.ebq")).ExpectSave(dir.file("Bills/job"));
    main->ActiveBar21_ToolClick("tImportCITE");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0) << answers.Prompts().join(" | ").toStdString();
    EXPECT_EQ(windows.opened, 1);
    EXPECT_EQ(CurrentBillPath, dir.file("Bills/job.dvp"));
    CurrentBillPath.clear();
}

} // namespace
