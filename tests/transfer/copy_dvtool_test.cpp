// The test driver's copy, add2code, addletters and rebase commands: what they print and leave in the bill.
#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Runs the driver's copying commands on a fresh bill for each test, comparing the printed lines
// and then the rows left behind. The code lookups only print a suggestion, while copy takes the
// code and so changes what the next lookup finds.
class CopyDvtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A configuration database of its own, so that tests side by side do not lock each other out.
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        bill = dir.file("B.dvp");
        Run({"new-bill", bill, config});
    }
    QString Run(const QStringList& args) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    // The level follows from the points in the code: P.020 gets 1 and P.020.010 gets 2.
    void Items(const QStringList& codes) {
        for (const QString& code : codes)
            Run({"sql", bill,
                 QString("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units) VALUES "
                         "('%1', %2, "
                         "'Item %1', 'm')")
                     .arg(code)
                     .arg(code.count('.') + 1)});
    }
    // In ItemID order the copies come after the originals, in the order they were made.
    QString Codes() {
        return Run({"sql", bill, "SELECT [Primary Code], Element FROM tblMainData ORDER BY ItemID"});
    }

    testsupport::TempDir dir;
    QString config, bill;
};

TEST_F(CopyDvtoolTest, CodeLookups) {
    Items({"C.030", "K.010BD"});
    // The number is raised by 5 if that code is free, keeping its width. Once the copy below has
    // taken C.035, the same question gives C.032.
    EXPECT_EQ(Run({"add2code", bill, "C.030"}), "C.035\n");
    EXPECT_EQ(Run({"add2code", bill, "D.20"}), "D.22\n");
    // An empty line means that no code was found.
    EXPECT_EQ(Run({"add2code", bill, "D.1234"}), "\n");
    EXPECT_EQ(Run({"addletters", bill, "H.040"}), "H.040BB\n");
    // A code that already ends in letters moves its last letter on by two, BD to BF; one without
    // letters gets BB.
    EXPECT_EQ(Run({"addletters", bill, "K.010BD"}), "K.010BF\n");
    // The parent's part is exchanged and the rest kept, so .010 stays as it is.
    EXPECT_EQ(Run({"rebase", "P.025", "P.020.010"}), "P.025.010\n");
    EXPECT_EQ(Run({"copy", bill, "C.030"}), "C.030 -> C.035\n");
    EXPECT_EQ(Run({"add2code", bill, "C.030"}), "C.032\n");
}

TEST_F(CopyDvtoolTest, CopiesWarningsAndMessages) {
    Run({"sql", bill,
         "INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('P', 0, 'Head')"});
    // A level-0 heading is copied under its own code.
    EXPECT_EQ(Run({"copy", bill}), "P -> P\n");
    Run({"sql", bill, "DELETE FROM tblMainData"});
    EXPECT_EQ(Run({"copy", bill}), "message Select an item to copy first!\n");

    Items({"P.020", "P.020.010", "D.1234"});
    // The child follows its copied parent to P.025 and has its own last part raised too, from .010
    // to .015. An item without a free code gives a warning and does not stop the others.
    EXPECT_EQ(Run({"copy", bill, "P.020", "P.020.010", "D.1234", "--class", "Element=E1~Walls"}),
              "P.020 -> P.025\nP.020.010 -> P.025.015\n"
              "warning D.1234 was not copied: no free code was found next to its own\n");
    EXPECT_EQ(Run({"copy", bill, "--keep-codes", "P.020"}), "P.020 -> P.020\n");
    EXPECT_EQ(Run({"copy", bill, "--by-letter", "P.020"}), "P.020 -> P.020BB\n");
    EXPECT_EQ(Run({"copy", bill, "--cancel", "P.020"}), "");
    // The class shows only on the copies made with it, and the cancelled copy has added no row.
    EXPECT_EQ(Codes(), "Primary Code\tElement\nP.020\t\nP.020.010\t\nD.1234\t\nP.025\tE1~Walls\n"
                       "P.025.015\tE1~Walls\nP.020\t\nP.020BB\t\n");
}

} // namespace
