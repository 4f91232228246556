// `dvtool tables FILE` and `dvtool sql FILE "STATEMENT"`: the statements as the program writes them.

#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "platform/jet/Jet.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::RunDvtool;
using Result = testsupport::DvtoolResult;

// Drives dvtool through RunDvtool and checks its exit code and printed text. SetUp creates the
// database with jet, then builds tables and rows through the tool's own sql command, so each test
// starts from a fresh document whose exact rows the expectations count on. Statements meant to
// succeed go through Sql; calls meant to fail use RunDvtool directly.
class SqlDvtool : public ::testing::Test {
protected:
    void SetUp() override {
        doc = dir.file("Site A.dvp");
        ASSERT_EQ(jet::CreateDatabase(doc), 0);
        for (const char* sql : {
                 "CREATE TABLE tblMainData",
                 "ALTER TABLE tblMainData ADD COLUMN [ItemID] COUNTER PRIMARY KEY",
                 "ALTER TABLE tblMainData ADD COLUMN [Description] TEXT (50)",
                 "CREATE TABLE tblRates",
                 "ALTER TABLE tblRates ADD COLUMN [BillID] LONG",
                 "CREATE TABLE tblCalculations",
                 "ALTER TABLE tblCalculations ADD COLUMN [ItemID] LONG",
                 "ALTER TABLE tblCalculations ADD COLUMN [TimesInVal] DOUBLE",
                 "ALTER TABLE tblCalculations ADD COLUMN [A] DOUBLE",
                 "ALTER TABLE tblCalculations ADD COLUMN [B] DOUBLE",
                 "ALTER TABLE tblCalculations ADD COLUMN [C] DOUBLE",
             })
            Sql(sql);
        // ItemID is left to the counter, which numbers the rows 1 to 6; the tests rely on item 5
        // being 'Item 5'.
        for (int i = 1; i <= 6; ++i)
            Sql(QString("INSERT INTO tblMainData ([Description]) VALUES ('Item %1')").arg(i));
        for (int bill : {3, 3, 4})
            Sql(QString("INSERT INTO tblRates ([BillID]) VALUES (%1)").arg(bill));
        // Item 7 sums to 2*1.5*2*1 + 1*3*1*1 = 6 + 3 = 9. The row of item 8 would add 625 if the
        // WHERE clause were not applied.
        Sql("INSERT INTO tblCalculations (ItemID, TimesInVal, A, B, C) VALUES (7, 2, 1.5, 2, 1)");
        Sql("INSERT INTO tblCalculations (ItemID, TimesInVal, A, B, C) VALUES (7, 1, 3, 1, 1)");
        Sql("INSERT INTO tblCalculations (ItemID, TimesInVal, A, B, C) VALUES (8, 5, 5, 5, 5)");
    }
    QString Sql(const QString& statement) {
        const Result r = RunDvtool({"sql", doc, statement}, dir.path());
        // EXPECT rather than ASSERT, since ASSERT returns without a value and so does not compile
        // in a function returning QString; a failed statement is recorded and the test runs on.
        EXPECT_EQ(r.exitCode, 0) << statement.toStdString();
        return r.out;
    }

    testsupport::TempDir dir;
    QString doc;
};

TEST_F(SqlDvtool, RunsTheProgramsStatementsAndPrintsRows) {
    EXPECT_EQ(Sql("SELECT TOP 1 * FROM tblMainData WHERE ItemID = 5"), "ItemID\tDescription\n5\tItem 5\n");
    EXPECT_EQ(Sql("DELETE * FROM tblRates WHERE BillId = 3"), "");
    EXPECT_EQ(Sql("SELECT BillID FROM tblRates"), "BillID\n4\n");
    EXPECT_EQ(Sql("SELECT SUM([TimesInVal]*[A]*[B]*[C]) as TotalSum from tblCalculations where itemID = 7"),
              "TotalSum\n9\n");

    const Result bad = RunDvtool({"sql", doc, "SELECT * FROM tblNothing"}, dir.path());
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_EQ(bad.out, "");
}

TEST_F(SqlDvtool, TextsJoinWithAmpersandAndReservedWordsServeAsNames) {
    Sql("CREATE TABLE tblInfo ([Name] TEXT (50))");
    Sql("INSERT INTO tblInfo ([Name]) VALUES ('a')");
    Sql("INSERT INTO tblInfo ([Name]) VALUES ('b')");
    EXPECT_EQ(Sql("SELECT 'a' & Null & 'b' AS x FROM tblInfo"), "x\nab\nab\n");
    Sql("ALTER TABLE tblMainData ADD COLUMN [Level] INTEGER");
    Sql("ALTER TABLE tblMainData ADD COLUMN [Group] TEXT (50)");
    Sql("UPDATE tblMainData SET Level = 7 - ItemID, Group = 'g' & ItemID");
    // Level runs from 6 for item 1 down to 1 for item 6, so sorting by it reverses the items;
    // sorting by Group alone would give 1 to 6.
    EXPECT_EQ(Sql("SELECT ItemID FROM tblMainData ORDER BY Level, Group"), "ItemID\n6\n5\n4\n3\n2\n1\n");
}

TEST_F(SqlDvtool, TablesListsColumnsWithTheirDeclaredTypes) {
    const Result r = RunDvtool({"tables", doc}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("tblMainData\n    ItemID  COUNTER PRIMARY KEY\n    Description  TEXT (50)\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("tblRates\n    BillID  LONG\n")) << r.out.toStdString();

    EXPECT_NE(RunDvtool({"tables", dir.file("none.dvp")}, dir.path()).exitCode, 0);
    // Asking for a missing file must not leave a new, empty one in its place.
    EXPECT_FALSE(QFile::exists(dir.file("none.dvp")));
}

} // namespace
