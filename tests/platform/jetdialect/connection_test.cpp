// Statements in the older dialect run end to end through the layer's connection and recordsets.

#include "TestSupport.h"
#include "platform/jet/Jet.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Runs statements through jet::Connection and jet::Recordset against database files in a temporary
// directory. The fixture creates one file and builds its tables in SetUp, the tests write through
// Exec or Execute, and One reads a single value back to show what was stored. A test that copies
// from a second file fills and closes that file first, then names its path in the statement. Rows
// are found by their COUNTER ids, which start at 1 in each new table, so adding or reordering
// inserts changes which row a later statement meets.
jet::ConnectionPtr OpenFile(const QString& path) {
    auto con = jet::Connection::Create();
    EXPECT_EQ(con->Open(path), 0) << con->LastError().description.toStdString();
    return con;
}

// The ASSERT returns from this helper alone: a refused statement fails the test, but the calling
// test still goes on to its next line. Statements that are meant to be refused go to con->Execute
// directly, so their code can be compared.
void Exec(const jet::ConnectionPtr& con, const QString& sql) {
    ASSERT_EQ(con->Execute(sql), 0) << sql.toStdString() << ": "
                                    << con->LastError().description.toStdString();
}

// Gives the first column of the first row. Without a row it gives an invalid QVariant, whose
// isNull() is true and whose toInt() is 0, so neither tells a missing row from a stored Null or
// zero.
QVariant One(const jet::ConnectionPtr& con, const QString& sql) {
    auto rs = jet::Recordset::Create();
    EXPECT_EQ(rs->Open(sql, con, true), 0)
        << sql.toStdString() << ": " << rs->LastError().description.toStdString();
    return rs->Eof() ? QVariant() : rs->Value(0);
}

// A project-like file built as the creators build one: the table first, then its columns one by one.
class JetStatements : public ::testing::Test {
protected:
    // The default locale is pinned so that reading and writing numbers as text does not vary with
    // the machine running the tests.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        path = dir.file("Site A.dvp");
        ASSERT_EQ(jet::CreateDatabase(path), 0);
        con = OpenFile(path);
        for (const char* sql : {
                 "CREATE TABLE tblMainData",
                 "ALTER TABLE tblMainData ADD COLUMN [ItemID] COUNTER PRIMARY KEY",
                 "ALTER TABLE tblMainData ADD COLUMN [Level] INTEGER",
                 "ALTER TABLE tblMainData ADD COLUMN [Quantity] TEXT (30)",
                 "ALTER TABLE tblMainData ADD COLUMN [Actual Quantity] TEXT (30)",
                 "ALTER TABLE tblMainData ADD COLUMN [NetRateVal] DOUBLE",
                 "ALTER TABLE tblMainData ADD COLUMN [Group] TEXT (150)",
                 "CREATE TABLE tblCalculations",
                 "ALTER TABLE tblCalculations ADD COLUMN [DimID] COUNTER PRIMARY KEY",
                 "ALTER TABLE tblCalculations ADD COLUMN [ItemID] LONG",
                 "ALTER TABLE tblCalculations ADD COLUMN [A] DOUBLE",
                 "ALTER TABLE tblCalculations ADD COLUMN [B] DOUBLE",
                 "ALTER TABLE tblCalculations ADD COLUMN [C] DOUBLE",
                 "ALTER TABLE tblCalculations ADD COLUMN [TimesInVal] DOUBLE",
                 "CREATE TABLE tblRates",
                 "ALTER TABLE tblRates ADD COLUMN [ItemID] COUNTER PRIMARY KEY",
                 "ALTER TABLE tblRates ADD COLUMN [BillID] INTEGER",
                 "ALTER TABLE tblRates ADD COLUMN [Composite] YESNO",
             })
            Exec(con, sql);
    }
    // GoogleTest calls this even when an ASSERT has ended SetUp early, and con is then still null.
    // The locale is global to the process, so it is put back for the tests that follow.
    void TearDown() override {
        if (con) con->Close();
        QLocale::setDefault(QLocale::c());
    }

    // Members are destroyed in reverse order, so con lets go of its connection before the
    // directory object goes.
    testsupport::TempDir dir;
    QString path;
    jet::ConnectionPtr con;
};

TEST_F(JetStatements, TheFormsTheProgramWrites) {
    // One arg() call fills both places of %1, so the row with ItemID 5 holds Quantity '5' and
    // Group 'g5', which the first query below looks for.
    for (int i = 1; i <= 6; ++i)
        Exec(con,
             QString("INSERT INTO tblMainData ([Level],[Quantity],[Group]) VALUES (1,'%1','g%1')").arg(i));
    Exec(con, "INSERT INTO tblCalculations (ItemID,A,B,C,TimesInVal) VALUES (7,2,3,1,2)");
    Exec(con, "INSERT INTO tblCalculations (ItemID,A,B,C,TimesInVal) VALUES (7,1,0.5,2,1)");
    // Two of these three rows are Composite and two have BillID 3. The count below therefore gives
    // 2, and deleting bill 3 affects 2 rows and leaves 1.
    Exec(con, "INSERT INTO tblRates (BillID,Composite) VALUES (3,True)");
    Exec(con, "INSERT INTO tblRates (BillID,Composite) VALUES (3,False)");
    Exec(con, "INSERT INTO tblRates (BillID,Composite) VALUES (4,True)");

    auto rs = jet::Recordset::Create();
    ASSERT_EQ(rs->Open("SELECT TOP 1 * FROM tblMainData WHERE ItemID = 5", con, false), 0);
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Value("Group").toString(), "g5");
    rs->Close();
    ASSERT_EQ(rs->Open("SELECT TOP 1 * FROM tblMainData ORDER BY ItemID DESC", con, true), 0);
    EXPECT_EQ(rs->Value("ItemID").toInt(), 6);
    rs->Close();

    // The two rows give 2*2*3*1 = 12 and 1*1*0.5*2 = 1, together 13. The query spells the column
    // itemID, so names must match whatever their case.
    EXPECT_EQ(
        One(con, "SELECT SUM([TimesInVal]*[A]*[B]*[C]) as TotalSum from tblCalculations where itemID = 7")
            .toDouble(),
        13.0);
    EXPECT_EQ(One(con, "SELECT COUNT(*) FROM tblRates WHERE Composite = TRUE").toInt(), 2);

    long long affected = 0;
    ASSERT_EQ(con->Execute("DELETE * FROM tblRates WHERE BillId = 3", &affected), 0);
    EXPECT_EQ(affected, 2);
    EXPECT_EQ(One(con, "SELECT COUNT(*) FROM tblRates").toInt(), 1);

    // a second statement after the first is refused, not run
    EXPECT_EQ(con->Execute("DELETE * FROM tblRates; DELETE * FROM tblMainData"), jet::kErrStatement);
    // All six rows still stand, so the second DELETE did not run behind the first.
    EXPECT_EQ(One(con, "SELECT COUNT(*) FROM tblMainData").toInt(), 6);
}

TEST_F(JetStatements, ArithmeticOnTextColumnsGivesNumbers) {
    Exec(con, "INSERT INTO tblMainData ([Level],[Actual Quantity],[NetRateVal]) VALUES (1,'12,5',2)");
    Exec(con, "INSERT INTO tblMainData ([Level],[Actual Quantity],[NetRateVal]) VALUES (1,'3',1)");
    Exec(con, "INSERT INTO tblMainData ([Level],[Actual Quantity],[NetRateVal]) VALUES (0,'',5)");
    // The rows add 12.5*2 = 25 and 3*1 = 3. The empty text adds nothing, although its rate is 5,
    // and does not turn the sum into an error or Null.
    EXPECT_DOUBLE_EQ(
        One(con, "Select Sum([Actual Quantity]*[NetRateVal]) as uMax from tblMainData").toDouble(), 28);
}

TEST_F(JetStatements, QuotedNumbersWrittenIntoNumberColumns) {
    Exec(con, "INSERT INTO tblMainData ([Level]) VALUES ('2')");
    // SQLite's own column affinity cannot read '12,5' as a number and would keep it as text, so
    // the type is checked below as well as the value.
    Exec(con, "UPDATE tblMainData SET NetRateVal = '12,5' WHERE ItemID=1");
    const QVariant v = One(con, "SELECT NetRateVal FROM tblMainData");
    EXPECT_EQ(v.typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(v.toDouble(), 12.5);
    Exec(con, "INSERT INTO tblCalculations (ItemID,A,B,C,TimesInVal) VALUES (1,'2,5','','3','1')");
    // 1*2.5*3 = 7.5. B is left out of the product because its empty text was stored as Null, which
    // would make the whole product Null.
    EXPECT_DOUBLE_EQ(One(con, "SELECT SUM([TimesInVal]*[A]*[C]) FROM tblCalculations").toDouble(), 7.5);
    EXPECT_TRUE(One(con, "SELECT B FROM tblCalculations").isNull());
    // SQLite by itself would write the real 10.0 into a text column as "10.0"; the expected text
    // has no decimals.
    Exec(con, "UPDATE tblMainData SET Quantity = 10.0 WHERE ItemID = 1");
    EXPECT_EQ(One(con, "SELECT Quantity FROM tblMainData").toString(), "10");
}

// The configuration database in a folder whose name holds an apostrophe.
TEST_F(JetStatements, MakeTableFromAnotherFileThenItsKey) {
    ASSERT_TRUE(QDir().mkpath(dir.file("o'brien/Config")));
    const QString config = dir.file("o'brien/Config/config.dvc");
    ASSERT_EQ(jet::CreateDatabase(config), 0);
    {
        auto cfg = OpenFile(config);
        Exec(cfg, "CREATE TABLE tblPlots");
        Exec(cfg, "ALTER TABLE tblPlots ADD COLUMN [ItemID] COUNTER PRIMARY KEY");
        Exec(cfg, "ALTER TABLE tblPlots ADD COLUMN [Reference] TEXT (50)");
        Exec(cfg, "ALTER TABLE tblPlots ADD COLUMN [Description] TEXT (255)");
        Exec(cfg, "INSERT INTO tblPlots ([Reference],[Description]) VALUES ('1','Plot 1')");
        Exec(cfg, "INSERT INTO tblPlots ([Reference],[Description]) VALUES ('2','Plot 2')");
        cfg->Close();
    }
    // Inside an SQL text an apostrophe is written twice, so o'brien becomes o''brien. Further down
    // the path goes in undoubled, and that form must work too.
    QString escaped = config;
    escaped.replace("'", "''");
    Exec(con, "SELECT * INTO [tblPlots]  FROM [tblPlots] IN '" + escaped + "'");
    EXPECT_EQ(One(con, "SELECT COUNT(*) FROM tblPlots WHERE Description LIKE 'plot%'").toInt(), 2);
    // The table exists by now, so making it again must fail rather than replace it or add to it.
    EXPECT_NE(con->Execute("SELECT * INTO [tblPlots]  FROM [tblPlots] IN '" + escaped + "'"), 0);

    // The copied rows bring their ids 1 and 2 along. Once the key is added, an insert that names
    // no ItemID must be numbered after them, which gives the 3 expected below. A second key on the
    // same table is refused.
    EXPECT_EQ(con->Execute("ALTER TABLE [tblPlots] ADD PRIMARY KEY (ItemID)"), 0)
        << con->LastError().description.toStdString();
    EXPECT_NE(con->Execute("ALTER TABLE [tblPlots] ADD PRIMARY KEY (ItemID)"), 0);
    Exec(con, "INSERT INTO tblPlots ([Reference],[Description]) VALUES ('3','Plot 3')");
    EXPECT_EQ(One(con, "SELECT MAX(ItemID) FROM tblPlots").toInt(), 3);

    // the same spliced in whole, and the path of a file that is not there
    Exec(con, "DROP TABLE tblPlots");
    Exec(con, "SELECT * INTO [tblPlots]  FROM [tblPlots] IN '" + config + "'");
    EXPECT_EQ(One(con, "SELECT COUNT(*) FROM tblPlots").toInt(), 2);
    EXPECT_EQ(con->Execute("INSERT INTO tblPlots SELECT * FROM tblPlots IN '" + dir.file("none.dvc") + "'"),
              jet::kErrUnspecified);
    // SQLite can create a database when it opens a path that does not exist, so a failed copy must
    // also be seen to leave no file behind.
    EXPECT_FALSE(QFile::exists(dir.file("none.dvc")));
}

// A price book whose columns stand in another order than the document's copy of its table.
TEST_F(JetStatements, CopiesFromAPriceBookMatchColumnsByName) {
    const QString pb = dir.file("resource.dvr");
    ASSERT_EQ(jet::CreateDatabase(pb), 0);
    {
        auto book = OpenFile(pb);
        Exec(book, "CREATE TABLE tblResources");
        Exec(book, "ALTER TABLE tblResources ADD COLUMN [ResID] COUNTER PRIMARY KEY");
        Exec(book, "ALTER TABLE tblResources ADD COLUMN [Description] TEXT (255)");
        Exec(book, "ALTER TABLE tblResources ADD COLUMN [SupplyCost] DOUBLE");
        Exec(book, "INSERT INTO tblResources ([Description],[SupplyCost]) VALUES ('Sand','20,5')");
        book->Close();
    }
    Exec(con, "CREATE TABLE tblResources");
    Exec(con, "ALTER TABLE tblResources ADD COLUMN [ResID] LONG");
    Exec(con, "ALTER TABLE tblResources ADD COLUMN [SupplyCost] DOUBLE");
    Exec(con, "ALTER TABLE tblResources ADD COLUMN [Description] TEXT (255)");
    // The book's order is ResID, Description, SupplyCost and the document's is ResID, SupplyCost,
    // Description. Matched by position, 'Sand' would land in SupplyCost. The WHERE stands after
    // the IN path and still applies to the book's rows.
    Exec(con, "INSERT INTO tblResources SELECT * FROM tblResources IN '" + pb + "' WHERE ResID = 1");
    EXPECT_EQ(One(con, "SELECT Description FROM tblResources").toString(), "Sand");
    EXPECT_DOUBLE_EQ(One(con, "SELECT SupplyCost FROM tblResources").toDouble(), 20.5);
}

// Statements run again are neither translated nor prepared again; those that differ only in their literals
// share one translation. Each must still give the answer its own text asks for.
TEST_F(JetStatements, StatementsRunAgainGiveTheAnswersOfTheirOwnTexts) {
    Exec(con, "INSERT INTO tblCalculations (ItemID) VALUES (1)");
    // Neighbouring cases differ in their literal alone, so a value left over from the statement
    // before would show at once. They mix quoted numbers, plain numbers, an empty text, Null and a
    // text that is no number, which the number column keeps as x'y. Both '' and Null read back as
    // "", because a Null turns into an empty string.
    const struct {
        const char* value;
        const char* stored; // as A holds it afterwards
    } cases[] = {{"'2,5'", "2.5"}, {"'3,5'", "3.5"}, {"'7'", "7"},      {"''", ""},   {"-4", "-4"},
                 {"1.25", "1.25"}, {"2e1", "20"},    {"'x''y'", "x'y"}, {"Null", ""}, {"9", "9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Exec(con, QString("UPDATE tblCalculations SET A = %1 WHERE ItemID = 1").arg(c.value));
        EXPECT_EQ(One(con, "SELECT A FROM tblCalculations").toString().toStdString(), c.stored);
    }
    // a text number into a text column keeps its text; a number with decimals is written as the engine did
    for (int i = 0; i < 3; ++i) {
        // For i = 1 this writes the text '1,0', which stays as it is, and the next line writes the
        // number 1.50, which the text column holds as "1.5".
        Exec(con, QString("INSERT INTO tblMainData ([Level],[Quantity]) VALUES (%1,'%1,0')").arg(i));
        Exec(con, QString("UPDATE tblMainData SET [Actual Quantity] = %1.50 WHERE [Level] = %1").arg(i));
    }
    EXPECT_EQ(One(con, "SELECT group_concat([Quantity] || '/' || [Actual Quantity], ' ') FROM tblMainData")
                  .toString(),
              "0,0/0.5 1,0/1.5 2,0/2.5");
    // an empty text into a text column stays an empty text, not Null
    Exec(con, "UPDATE tblMainData SET [Group] = 'g' WHERE [Level] = 0");
    // The third row's Group is never set. ifnull makes that Null visible, so "g//null" tells the
    // empty text in the middle from the Null at the end.
    Exec(con, "UPDATE tblMainData SET [Group] = '' WHERE [Level] = 1");
    EXPECT_EQ(One(con, "SELECT group_concat(ifnull([Group], 'null'), '/') FROM tblMainData").toString(),
              "g//null");
}

TEST_F(JetStatements, AStatementRunAgainAfterItsTablesChangedSeesTheNewLayout) {
    Exec(con, "CREATE TABLE tblFrom (A LONG, B LONG)");
    Exec(con, "CREATE TABLE tblTo (B LONG, A LONG)");
    // The same text is run before and after both tables gain a column, so a translation or
    // prepared statement kept from the first run no longer fits at the second.
    const QString copy = "INSERT INTO tblTo SELECT * FROM tblFrom";
    Exec(con, "INSERT INTO tblFrom (A, B) VALUES (1, 2)");
    Exec(con, copy);
    Exec(con, "ALTER TABLE tblFrom ADD COLUMN C LONG");
    Exec(con, "ALTER TABLE tblTo ADD COLUMN C LONG");
    Exec(con, "DELETE * FROM tblTo");
    Exec(con, "UPDATE tblFrom SET C = 3");
    Exec(con, copy);
    // The tables hold A and B in opposite orders, so copying by position would give 213. With the
    // old column list C would stay Null, and || would make the whole result Null.
    EXPECT_EQ(One(con, "SELECT A || B || C FROM tblTo").toString(), "123");
}

TEST_F(JetStatements, AQuoteInANameInBackticksHidesNoSecondStatement) {
    // Read without regard to the backticks, the apostrophe in the name would open a text running
    // to the one after the dashes, and the DROP would look like part of it.
    EXPECT_EQ(con->Execute("SELECT 1 AS `a'`;DROP TABLE tblRates;--' INTO tblX FROM tblMainData"),
              jet::kErrStatement);
    EXPECT_EQ(One(con, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tblRates'").toInt(), 1);
    // The same name in a single statement is accepted, so the refusal above comes from the second
    // statement and not from the apostrophe.
    Exec(con, "SELECT 1 AS `a'` INTO tblX FROM tblRates");
    EXPECT_EQ(One(con, "SELECT group_concat(name) FROM pragma_table_info('tblX')").toString(), "a'");
}

} // namespace
