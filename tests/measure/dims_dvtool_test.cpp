// The test driver's dimension commands: what they print and what they leave in the project.
#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each test gets its own project with one m2 item, A1, and drives it by commands alone. Every
// command names the project file, so a later command works on what an earlier one left there, and
// the order of the calls within a test matters. The printed text is checked as well as the stored
// result.
class DimsDvtoolTest : public ::testing::Test {
protected:
    // An exit code other than 0 fails the test but does not stop it, and the output is still
    // returned. The driver's error text goes into the failure message, so a broken command is seen
    // here before the comparison that follows from it.
    QString Dvtool(const QStringList& args, int* exitCode = nullptr) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path());
        if (exitCode) *exitCode = r.exitCode;
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    void Sql(const QString& statement) { Dvtool({"sql", file, statement}); }

    // The ASSERT stops the set-up when no configuration could be copied, and googletest then skips
    // the test body as well.
    void SetUp() override {
        file = dir.file("job.dvp");
        // The project is made from a copy of the seed, so that tests side by side do not lock each other.
        const QString config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        Dvtool({"new-bill", file, config});
        // The unit decides which dimensions count. With m2, opening the item puts C back to 1,
        // which one of the tests below relies on.
        Sql("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, UID) VALUES ('A1', 5, "
            "'Wall', "
            "'m2', 0)");
        // Each text gives OrderNo, Times In, its value and A, while B and C are 1. The rows are
        // worth 2 * 1.5 = 3, 1 * 2 = 2 and 3 * 1 = 3, so A1 starts at 8. The uneven order numbers
        // show how new ones are worked out. The SELECT has no WHERE and adds a row for each item
        // in the bill, so other items must be added after this.
        for (const char* row : {"0.5, '2', 2, 1.5", "2, '1', 1, 2", "7.25, '3', 3, 1"})
            Sql(QString("INSERT INTO tblCalculations (ItemID, OrderNo, TimesIn, TimesInVal, A, B, C) SELECT "
                        "ItemID, %1, 1, 1 FROM tblMainData")
                    .arg(row));
    }

    // Holds the project and the configuration copy, and later the Backups folder of the steel
    // test.
    testsupport::TempDir dir;
    QString file;
};

TEST_F(DimsDvtoolTest, AddPrintsRowsStatusAndQuantities) {
    // A row prints OrderNo, Times In, its value, A, B, C, the notes, LinkType, LinkCode and Link,
    // in that order. The new row is numbered one after the last, 7.25 + 1 = 8.25, and as a unit
    // row it raises the total from 8 to 9.
    EXPECT_EQ(Dvtool({"dims-add", file, "A1"}), "row\t0.5\t2\t2\t1.5\t1\t1\t\t\t\t\t\t\t\t\n"
                                                "row\t2\t1\t1\t2\t1\t1\t\t\t\t\t\t\t\t\n"
                                                "row\t7.25\t3\t3\t1\t1\t1\t\t\t\t\t\t\t\t\n"
                                                "row\t8.25\t1\t1\t1\t1\t1\t\t\t\t\t\t\t\t\n"
                                                "status\tItem Total = 9.000\t\n"
                                                "Quantity\t9\n"
                                                "Actual Quantity\t9\n");
}

TEST_F(DimsDvtoolTest, DeleteAndSheetAndClose) {
    // The last row goes, so the row before it, number 2, becomes current, and 3 + 2 = 5 is left.
    const QString deleted = Dvtool({"dims-delete", file, "A1", "7.25", "yes"});
    EXPECT_TRUE(deleted.startsWith("asked Are you sure you want to delete this entry? -> Yes\ncurrent\t2\n"))
        << deleted.toStdString();
    // The trailing "/" is dropped: "8/2/" is stored as "8/2" with the value 4. The row becomes 4 *
    // 1.5 = 6, and with row 2 the grand total is 6 + 2 = 8.
    const QString sheet = Dvtool({"dims-sheet-edit", file, "A1", "0", "Times In", "8/2/"});
    EXPECT_TRUE(sheet.contains("row\t0.5\t8/2\t4\t1.5\t1\t1\t")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("line\t0\t1\t8/2\t4\t1.5\t\t\n"
                               "line\t0\t2\t\t\t1\t\t\n"
                               "line\t0\tTOTAL\t\t\t__________\t6\t\n"))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.endsWith("line\tGRAND TOTAL\t\t\t\t\t8\tTOTAL VALUE\n"
                               "line\tGRAND TOTAL\t\t\t\t\t==========\t\n"
                               "Quantity\t8\nActual Quantity\t8\n"))
        << sheet.toStdString();
    // The grid is shown first and the sheet is closed last, so the style stored at the end has to
    // be the sheet's.
    Dvtool({"dims", file, "A1", "grid"});
    Dvtool({"dims", file, "A1", "sheet", "close"});
    EXPECT_EQ(Dvtool({"sql", file, "SELECT [Value] FROM tblOptions WHERE Name = 'dimstyle'"}).trimmed(),
              "Value\nDimSheet");
}

TEST_F(DimsDvtoolTest, OpenAppliesTheUnitAndInsertNumbersBetween) {
    // A C of 5 would make the quantity 40. Opening the m2 item sets C back to 1 in every row, so
    // it is 8 again.
    Sql("UPDATE tblCalculations SET C = 5");
    const QString opened = Dvtool({"dims", file, "A1", "open"});
    EXPECT_TRUE(opened.startsWith("row\t0.5\t2\t2\t1.5\t1\t1\t")) << opened.toStdString();
    EXPECT_TRUE(opened.endsWith("Quantity\t8\nActual Quantity\t8\n")) << opened.toStdString();
    const QString inserted = Dvtool({"dims-insert", file, "A1", "line", "6"}); // the third row's first line
    EXPECT_TRUE(inserted.contains("row\t4.625\t1\t1\t1\t1\t1\t")) << inserted.toStdString();
}

TEST_F(DimsDvtoolTest, EditPasteAndF3GoThroughTheGridsRules) {
    // H1 is given no unit, which makes it a heading that takes no dimensions.
    Sql("INSERT INTO tblMainData ([Primary Code], [Level], Description, UID) VALUES ('H1', 2, 'Walls', 0)");
    const QString heading = Dvtool({"dims-edit", file, "H1", "1", "A", "3"});
    EXPECT_TRUE(
        heading.startsWith("asked Invalid item selected - edit cancelled\nrefused\nstatus\tItem Total\t\n"))
        << heading.toStdString();
    EXPECT_FALSE(heading.contains("row")) << "nothing loaded, so no unit row made";
    const QString refused = Dvtool({"dims-edit", file, "A1", "2", "B", "7y"});
    EXPECT_TRUE(refused.startsWith(
        "asked Invalid value entered in the B of the current row: \"7y\" is not a number, "
        "or is 1E+15 or more in size. The stored value, 1, is kept.\nrefused\nrow\t0.5\t2\t2\t1.5\t1\t1\t"))
        << refused.toStdString();
    // All four places of LinkType are filled, so breaking the link of C turns only the third into
    // X, and Link and LinkCode stay for the other three.
    Sql("UPDATE tblCalculations SET LinkType = 'ABCD', Link = 3, LinkCode = 'B.1' WHERE OrderNo = 2");
    const QString broken = Dvtool({"dims-edit", file, "A1", "2", "C", "4", "yes"});
    EXPECT_TRUE(
        broken.contains("asked This calculation is linked to others. Do you want to break the link? -> "
                        "Yes\naccepted\n"))
        << broken.toStdString();
    EXPECT_TRUE(broken.contains("row\t2\t1\t1\t2\t1\t4\t\tABXD\tB.1\t3\t")) << broken.toStdString();

    const QString pasted = Dvtool({"dims-paste", file, "A1", "7.25", "Times In", "2+2", "yes"});
    EXPECT_TRUE(pasted.startsWith("asked Are you sure you want to paste here? -> Yes\n"))
        << pasted.toStdString();
    EXPECT_TRUE(pasted.contains("row\t7.25\t2+2\t4\t1\t1\t1\t")) << pasted.toStdString();
    // F3 takes A = 2 from row 2, the row above in order. The rows are then worth 3, 1 * 2 * 1 * 4
    // = 8 and 4 * 2 = 8, together 19.
    const QString copied = Dvtool({"dims-f3", file, "A1", "7.25", "A"});
    EXPECT_TRUE(copied.contains("row\t7.25\t2+2\t4\t2\t1\t1\t")) << copied.toStdString();
    EXPECT_TRUE(copied.endsWith("Quantity\t19\nActual Quantity\t19\n")) << copied.toStdString();
}

TEST_F(DimsDvtoolTest, AndOnConstantAndSteel) {
    Sql("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, UID) VALUES ('B1', 5, 'Slab', "
        "'m3', 0)");
    // The four factors all differ, so the result shows which of them went where. The note has
    // apostrophes, doubled here for SQL, to check that they survive the copying.
    Sql("INSERT INTO tblCalculations (ItemID, OrderNo, TimesIn, TimesInVal, A, B, C, Notes1) SELECT ItemID, "
        "1, "
        "'2', 2, 3, 4, 5, 'O''Neill''s' FROM tblMainData WHERE [Primary Code] = 'B1'");
    EXPECT_TRUE(Dvtool({"andon", file, "A1", "-"}).startsWith("asked Select a bill item to andon from\n"));
    // With a=C the new row's A is taken from B1's C: 2 * 5 * 4 = 40. CBXD names the source letter
    // in each place, with X for the C that the m2 row does not use. On the source row B, C and
    // Times In are marked S, and A, which was not taken, stays X.
    const QString anded = Dvtool({"andon", file, "A1", "B1", "link=1", "delete=yes", "a=C"});
    EXPECT_TRUE(anded.startsWith(
        "asked Delete existing calculations? -> Yes\nrow\t1\t2\t2\t5\t4\t1\tO'Neill's\tCBXD\tB1\t"))
        << anded.toStdString();
    EXPECT_TRUE(anded.endsWith("Quantity\t40\nActual Quantity\t40\nsource\t1\tXSSS\tSource Value\n"))
        << anded.toStdString();

    // The row named in the command gets the constant too, although the question speaks of the rows
    // below it.
    const QString filled = Dvtool({"constant", file, "B1", "1", "Times In", "3", "yes"});
    EXPECT_TRUE(filled.startsWith(
        "asked 3 will be added to TimesIn below the current row. OK? -> Yes\nrow\t1\t3\t3\t3\t4\t5\t"))
        << filled.toStdString();

    const QString config = dir.file("cfg");
    QDir().mkpath(config);
    // The folder exists but holds no library yet, so this covers the failed connection. The copy
    // has to come after it.
    EXPECT_EQ(Dvtool({"steel-list", config}), "asked Connection to steel library failed\n");
    QString build = testsupport::BinaryDir();
    ASSERT_TRUE(QFile::copy(QDir(build).filePath("bin/steel01.dvl"), config + "/steel01.dvl"));
    // QFile::copy takes over the permissions of its source, so a read-only library would give a
    // read-only copy.
    QFile(config + "/steel01.dvl").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QStringList steel = Dvtool({"steel-list", config}).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(steel.size(), 9);
    EXPECT_EQ(steel.first(), "steel\tR06\tReinforcing bar 6 mm (kg/m)\t0.222");
    // The bar's mass per metre becomes the Times In and its description the note, while A, B and C
    // keep their values.
    const QString bar = Dvtool({"steel-andon", file, "B1", "1", "R20", config});
    EXPECT_TRUE(bar.startsWith("row\t1\t2.466\t2.466\t3\t4\t5\tReinforcing bar 20 mm (kg/m)\t"))
        << bar.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file("Backups/steel01_backup.dvl")));
}

TEST_F(DimsDvtoolTest, SideCastsTheirLinesAndUpdateBill) {
    // Opening the sidecasts of a project that has none makes a first one, "New Calc", with an
    // empty value.
    const QString opened = Dvtool({"sidecast-open", file});
    EXPECT_TRUE(opened.startsWith("sidecast\t") && opened.endsWith("\tNew Calc\t\n")) << opened.toStdString();
    const QString calc = Dvtool({"sidecast-calc", file, "New Calc", "4*5"});
    EXPECT_TRUE(calc.endsWith("\tNew Calc\t20\ncalc\t4*5\t20\t\n")) << calc.toStdString();
    const QString bad = Dvtool({"sidecast-calc", file, "New Calc", "((", "1"});
    EXPECT_TRUE(bad.startsWith("asked An error occured ")) << bad.toStdString();
    EXPECT_TRUE(bad.endsWith("\tNew Calc\t0\ncalc\t((\t0\t\n")) << bad.toStdString();
    const QString deleted = Dvtool({"sidecast-delete", file, "New Calc", "1"});
    EXPECT_TRUE(deleted.endsWith("\tNew Calc\t\n")) << deleted.toStdString();

    const QString made = Dvtool({"sidecast-from-dims", file, "A1", "Pat's beam"});
    EXPECT_TRUE(made.contains("asked Please enter the name of the new sidecast\n")) << made.toStdString();
    EXPECT_TRUE(made.contains("\tPat's beam\t8\ncalc\t8\t8\t\n")) << made.toStdString();
    // The name differs only in case from the one just made: names are compared without regard to
    // case.
    EXPECT_TRUE(Dvtool({"sidecast-from-dims", file, "A1", "PAT'S BEAM"})
                    .contains("asked This sidecast already exists. Please try again\n"));

    // The O in the third place marks C as linked to a sidecast, and C takes the sidecast's value
    // of 8.
    const QString anded = Dvtool({"sidecast-andon", file, "A1", "2", "C", "Pat's beam"});
    EXPECT_TRUE(anded.contains("row\t2\t1\t1\t2\t1\t8\tPat's beam\tXXOX\tSidecast\t")) << anded.toStdString();
    // The value is changed behind the dimensions' back, so C of row 2 stays 8 until update-bill
    // brings it to 2. The item then comes to 3 + 2 * 2 + 3 = 10.
    Sql("UPDATE tblWasteNames SET [Value] = 2 WHERE Description = 'Pat''s beam'");
    const QString updated = Dvtool({"update-bill", file});
    EXPECT_TRUE(updated.endsWith("asked Sidecasts updated\nitem\tA1\t10\t10\n")) << updated.toStdString();
}

TEST_F(DimsDvtoolTest, KeysCountFromOneInFiveDigits) {
    // Twelve keys reach two digits, which shows that the number is padded to five places and not
    // just given four zeros.
    const QStringList keys = Dvtool({"dims-keys", "12"}).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(keys.size(), 12);
    EXPECT_EQ(keys.first(), "00001ID");
    EXPECT_EQ(keys.last(), "00012ID");
}

} // namespace
