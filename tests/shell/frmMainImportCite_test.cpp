// The main window's CITE import: the file dialog, the check of the whole file before a project is made, and
// the rows written into the new project that NewBill opened.

#include "../calc/upgrade_fixture.h"
#include "CiteFixture.h"
#include "ShellFixture.h"

#include <QDir>

namespace {

using citefx::Record;

struct ImportCiteTest : ShellFixture {
    std::unique_ptr<HeadlessBillOpen> bill;
    // The bill opened without its window.
    struct Windows : testsupport::FakeDocumentWindows {
        std::unique_ptr<HeadlessBillOpen>& bill;
        explicit Windows(std::unique_ptr<HeadlessBillOpen>& b) : bill(b) {}
        WindowFailure AddBill(const QString& path) override {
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
    citefx::Write(dir.file("job.ebq"), citefx::File({Record('1', "Substructure"), "",
                                                     Record('9', "O'Neill's wall", "4", "m", "20"), ""}));
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("job.ebq"), "(*.ebq)|*.ebq").ExpectSave(dir.file("Bills/job"));
    EXPECT_EQ(main->FNImportCite(), 0);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->ID(), dir.file("Bills/job.dvp"));
    EXPECT_EQ(testsupport::Rows(bill->conData(),
                                "SELECT [Primary Code], Description, Quantity FROM tblMainData "
                                "ORDER BY ItemID"),
              QStringList({"01|Substructure|<null>", "01.000.000.000.01|O'Neill's wall|4"}));
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(ImportCiteTest, AFileCutBeforeItsEndIsRefusedBeforeAnyProjectIsMade) {
    const QByteArray file = citefx::File({Record('1', "Substructure"), ""}, false);
    citefx::Write(dir.file("cut.ebq"), file);
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(dir.file("cut.ebq"))
        .Expect("The CITE file " + dir.file("cut.ebq") +
                    " ends before its END OF BOQ line; nothing was imported.",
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

} // namespace
