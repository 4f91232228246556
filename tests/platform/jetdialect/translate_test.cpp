// The translator as text to text: each statement form the program writes, and what must never change.

#include "platform/jet/JetDialect.h"

#include <gtest/gtest.h>

using jet::dialect::Translate;

namespace {

// One statement as the program writes it and the text expected for SQLite. They are compared
// character for character, so spacing counts: the two spaces in "WHERE  tblRatesTemp!ItemID" must
// still be there after the translation.
struct Case {
    const char* jet;
    const char* sqlite;
};

// googletest finds this function through the namespace of Case, so the two must stay together.
// Without it a failing parameter would be printed as the raw bytes of two pointers.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.jet;
}

// Holds no state. Each Case becomes a test of its own, so one wrong form does not hide the others.
class TranslateText : public ::testing::TestWithParam<Case> {};

// Translates without a database handle, so the result depends on the text alone. Where the stored
// form depends on the column, the names go along, as in jetcol(2.50, 'tblMainData', 'Quantity'),
// and the value is settled when the statement runs; the whole number in [Level] = 2 stays bare.
TEST_P(TranslateText, GivesTheSqliteStatement) {
    const auto t = Translate(QString::fromUtf8(GetParam().jet));
    ASSERT_TRUE(t.ok) << t.error.description.toStdString();
    EXPECT_EQ(t.sql.toStdString(), GetParam().sqlite);
    // None of these forms names another file or makes a table. A value in either member would lead
    // a caller to attach a file or to take the make-table path.
    EXPECT_TRUE(t.attachments.isEmpty());
    EXPECT_TRUE(t.makeTableTarget.isEmpty());
}

// googletest numbers the cases by their place here, so one added in the middle renames those after
// it. Some words depend on where they stand: True is -1 when assigned, but "= True" in a condition
// becomes "<> 0"; the star is dropped after DELETE but kept after SELECT and in count(*). In
// "[Code] & '.' & (n + 1) = 'x'" the joined parts become one jetcat() call with three arguments, n
// is read through jetnum(), and the comparison stays outside the call.
INSTANTIATE_TEST_SUITE_P(
    Forms, TranslateText,
    ::testing::Values(
        // TOP n becomes LIMIT n at the end of its own SELECT
        Case{"SELECT TOP 1 * FROM tblMainData WHERE ItemID = 5",
             "SELECT * FROM tblMainData WHERE ItemID = 5 LIMIT 1"},
        Case{"SELECT TOP 1 * FROM tblCalculationsDeleted ORDER BY DimID DESC",
             "SELECT * FROM tblCalculationsDeleted ORDER BY DimID DESC LIMIT 1"},
        Case{"SELECT DISTINCT TOP 5 Cat1 FROM tblResources",
             "SELECT DISTINCT Cat1 FROM tblResources LIMIT 5"},
        Case{
            "SELECT * FROM t WHERE ItemID IN (SELECT TOP 2 ItemID FROM u ORDER BY ItemID) ORDER BY ItemID",
            "SELECT * FROM t WHERE ItemID IN (SELECT ItemID FROM u ORDER BY ItemID LIMIT 2) ORDER BY ItemID"},
        // DELETE * FROM
        Case{"DELETE * FROM tblRates WHERE BillId = 3", "DELETE FROM tblRates WHERE BillId = 3"},
        Case{"Delete  * from tblCalculations where ItemID = 7",
             "Delete from tblCalculations where ItemID = 7"},
        // columns in arithmetic are read as numbers; SELECT *, t.* and count(*) are not arithmetic
        Case{"SELECT SUM([TimesInVal]*[A]*[B]*[C]) as TotalSum from tblCalculations where itemID = 7",
             "SELECT SUM(jetnum([TimesInVal])*jetnum([A])*jetnum([B])*jetnum([C])) as TotalSum from "
             "tblCalculations where itemID = 7"},
        Case{"SELECT SUM ([Actual Quantity] * [NetRateVal]) as uMax from tblMainData WHERE Level = 0",
             "SELECT SUM (jetnum([Actual Quantity]) * jetnum([NetRateVal])) as uMax from tblMainData WHERE "
             "[Level] = 0"},
        Case{"SELECT Sum(Round([ReqQuantity]* [tblRatesTemp.BuyRate] /([tblRatesTemp.SupplyQuant]) * "
             "(1+[tblRatesTemp.Waste]/100),2) * [Quantity]  ) AS Tot",
             "SELECT Sum(Round(jetnum([ReqQuantity])* jetnum([tblRatesTemp].[BuyRate]) "
             "/(jetnum([tblRatesTemp].[SupplyQuant])) * (1+jetnum([tblRatesTemp].[Waste])/100),2) * "
             "jetnum([Quantity])  ) AS Tot"},
        Case{"SELECT Sum([Quantity]*[ReqQuantity]*(1+([Profits]*.01))) AS Tot",
             "SELECT Sum(jetnum([Quantity])*jetnum([ReqQuantity])*(1+(jetnum([Profits])*.01))) AS Tot"},
        Case{"SELECT tblmaindata.itemid, sum([tblcalculations.A]*[tblcalculations.B]) AS CalcQuantity FROM "
             "tblMainData",
             "SELECT tblmaindata.itemid, sum(jetnum([tblcalculations].[A])*jetnum([tblcalculations].[B])) AS "
             "CalcQuantity FROM tblMainData"},
        Case{"SELECT tblRatesTemp.*, tblMainData.Quantity FROM tblRatesTemp",
             "SELECT tblRatesTemp.*, tblMainData.Quantity FROM tblRatesTemp"},
        Case{"SELECT *FROM tblResources WHERE Cat1 = 'a'", "SELECT *FROM tblResources WHERE Cat1 = 'a'"},
        Case{"SELECT count(*) FROM t WHERE a.b - 1 > 0", "SELECT count(*) FROM t WHERE jetnum(a.b) - 1 > 0"},
        Case{"UPDATE tblMainData SET UID = ItemID + 15000 WHERE ItemID = -4",
             "UPDATE tblMainData SET UID = jetnum(ItemID) + 15000 WHERE ItemID = -4"},
        // literals whose stored form depends on the column's type are written through jetcol()
        Case{"UPDATE tblMainData SET NetRateVal = '12,5', Quantity = 2.50, [Level] = 2 WHERE ItemID=1",
             "UPDATE tblMainData SET NetRateVal = jetcol('12,5', 'tblMainData', 'NetRateVal'), Quantity = "
             "jetcol(2.50, 'tblMainData', 'Quantity'), [Level] = 2 WHERE ItemID=1"},
        Case{
            "INSERT INTO tblCalculations (ItemID,A,B,TimesIn)VALUES (1,'2,5',-0.5,'')",
            "INSERT INTO tblCalculations (ItemID,A,B,TimesIn)VALUES (1,jetcol('2,5', 'tblCalculations', 'A'),"
            "jetcol(-0.5, 'tblCalculations', 'B'),jetcol('', 'tblCalculations', 'TimesIn'))"},
        // True and False; "= True" holds for any non-zero value
        Case{"SELECT * FROM tblRates WHERE Composite = TRUE AND ResID =5",
             "SELECT * FROM tblRates WHERE Composite <> 0 AND ResID =5"},
        Case{"DELETE * FROM tblCompBuild WHERE Composite = False AND Did = 2",
             "DELETE FROM tblCompBuild WHERE Composite = 0 AND Did = 2"},
        Case{"UPDATE tblRates SET Composite = True WHERE Composite = True",
             "UPDATE tblRates SET Composite = -1 WHERE Composite <> 0"},
        Case{"INSERT INTO tblCompBuild (SID, DID, Squant, Composite) VALUES (3,4,1,True)",
             "INSERT INTO tblCompBuild (SID, DID, Squant, Composite) VALUES (3,4,1,-1)"},
        // names: one bracket holding table and column, tbl!column, reserved words as columns
        Case{
            "SELECT [tblMainData].[Description], [tblMainData].[Level], Sum([A]*[B]) AS [Sum] FROM "
            "tblMainData "
            "LEFT JOIN tblCalculations ON [tblMainData].[ItemID]=[tblCalculations].[ItemID] GROUP BY "
            "[tblMainData].[Description], [tblMainData].[Level];",
            "SELECT [tblMainData].[Description], [tblMainData].[Level], Sum(jetnum([A])*jetnum([B])) AS "
            "[Sum] "
            "FROM tblMainData LEFT JOIN tblCalculations ON [tblMainData].[ItemID]=[tblCalculations].[ItemID] "
            "GROUP BY [tblMainData].[Description], [tblMainData].[Level]"},
        Case{"SELECT * FROM tblRatesTemp WHERE  tblRatesTemp!ItemID = 4",
             "SELECT * FROM tblRatesTemp WHERE  tblRatesTemp.ItemID = 4"},
        Case{"INSERT INTO tblMainData ([Level],[Primary Code],[Group],[Type],[User]) VALUES "
             "('1','A','g','t','u')",
             "INSERT INTO tblMainData ([Level],[Primary Code],[Group],[Type],[User]) VALUES "
             "('1','A','g','t','u')"},
        Case{"INSERT INTO tblBillFonts (Level,Font,Size) VALUES ('5','Arial','10')",
             "INSERT INTO tblBillFonts ([Level],Font,Size) VALUES ('5','Arial','10')"},
        Case{"SELECT DISTINCT [group] FROM tblMainData", "SELECT DISTINCT [group] FROM tblMainData"},
        // literals: dates, double-quoted texts; single-quoted texts and their contents never change
        Case{"UPDATE tblResources SET [Date] = #2024-3-5# WHERE ResId = 9",
             "UPDATE tblResources SET [Date] = '2024-03-05' WHERE ResId = 9"},
        Case{"SELECT * FROM t WHERE d = #12/31/2023 13:05#",
             "SELECT * FROM t WHERE d = '2023-12-31 13:05:00'"},
        Case{"SELECT * FROM tblMainData WHERE Description = \"Contractor's \"\"best\"\"\"",
             "SELECT * FROM tblMainData WHERE Description = 'Contractor''s \"best\"'"},
        Case{"UPDATE tblMainData SET Description = 'DELETE * FROM True [a.b] #1# tbl!x -- TOP 1 a*b' WHERE "
             "ItemID "
             "= 1",
             "UPDATE tblMainData SET Description = 'DELETE * FROM True [a.b] #1# tbl!x -- TOP 1 a*b' WHERE "
             "ItemID "
             "= 1"},
        Case{"SELECT * FROM tblMainData WHERE [Primary Code] LIKE 'E1%' AND [Secondary Code] LIKE '___O'",
             "SELECT * FROM tblMainData WHERE [Primary Code] LIKE 'E1%' AND [Secondary Code] LIKE '___O'"},
        // a minus followed by a negative number is not a comment
        Case{"UPDATE tblCalculations SET A = 5--3 WHERE DimID = 1",
             "UPDATE tblCalculations SET A = 5- -3 WHERE DimID = 1"},
        // Left and Right are join words to SQLite
        Case{"SELECT Left([Primary Code], 2), Right(Units,1) FROM tblMainData LEFT JOIN x ON a = b",
             "SELECT jet_left([Primary Code], 2), jet_right(Units,1) FROM tblMainData LEFT JOIN x ON a = b"},
        Case{"SELECT * FROM tblUnits ORDER BY Units ? ", "SELECT * FROM tblUnits ORDER BY Units ? "},
        // `backticks` hold names, quotes and all
        Case{"SELECT `Net Rate`, `a``b`, `it's` FROM `tblMainData`",
             "SELECT [Net Rate], [a`b], [it's] FROM [tblMainData]"},
        Case{"SELECT `a]b` FROM t", "SELECT \"a]b\" FROM t"},
        // reserved words that the older engine took as names
        Case{"SELECT ItemID FROM tblMainData ORDER BY Level, Group",
             "SELECT ItemID FROM tblMainData ORDER BY [Level], [Group]"},
        Case{"SELECT tblSeriesGroups.Group, User, Value, Section FROM tblSeriesGroups GROUP BY Series",
             "SELECT tblSeriesGroups.[Group], [User], [Value], [Section] FROM tblSeriesGroups GROUP BY "
             "Series"},
        Case{"INSERT INTO tblMainData DEFAULT VALUES", "INSERT INTO tblMainData DEFAULT VALUES"},
        // & joins texts; it binds more loosely than arithmetic and more tightly than comparisons
        Case{"SELECT 'a' & Null & 'b' AS x FROM tblInfo",
             "SELECT jetcat('a' , Null , 'b') AS x FROM tblInfo"},
        Case{"SELECT * FROM t WHERE [Code] & '.' & (n + 1) = 'x' AND Left(a & b, 2) = 'y'",
             "SELECT * FROM t WHERE jetcat([Code] , '.' , (jetnum(n) + 1)) = 'x' AND jet_left(jetcat(a , b), "
             "2) = "
             "'y'"}));

// INTO and its name leave the SELECT, which then stands as an ordinary query, and the target
// travels beside it. The rest is translated as usual, so "= FALSE" still becomes "= 0".
TEST(Translate, MakeTableTakesTheTargetOut) {
    const auto t = Translate("SELECT * INTO tblRatesTemp FROM tblRates WHERE Composite = FALSE");
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.sql, "SELECT * FROM tblRates WHERE Composite = 0");
    EXPECT_EQ(t.makeTableTarget, "tblRatesTemp");
    EXPECT_TRUE(t.attachments.isEmpty());
}

// Aliases follow the order in which the files appear in the statement, not their role. In the
// tblUnits case INTO ... IN comes first, so the target file is jetin1 and the source jetin2; where
// the source alone names a file, the source is jetin1.
TEST(Translate, OtherFilesAreAttachedByPath) {
    struct {
        const char* jet;
        // What remains once INTO and the IN clauses are taken out. A source table read from
        // another file is put under its alias; one without a file stays unqualified, as in "SELECT
        // * FROM tblMainData".
        const char* sql;
        // A bare name for the connection's own file, alias and name joined by a dot for another
        // file, and empty for the INSERT, which makes no table.
        const char* target;
        // The paths as the file system knows them: o''brien in a quoted text is o'brien here. They
        // are bound when attached, so a doubled apostrophe left in would name a different file.
        QStringList paths;
    } cases[] = {
        {"SELECT * INTO [tblPlots]  FROM [tblPlots] IN '/home/o''brien/Config/config.dvc'",
         "SELECT *  FROM [jetin1].[tblPlots]",
         "tblPlots",
         {"/home/o'brien/Config/config.dvc"}},
        // the path spliced in whole, apostrophe and all
        {"SELECT * INTO [tblPlots]  FROM [tblPlots] IN '/home/o'brien/Config/config.dvc'",
         "SELECT *  FROM [jetin1].[tblPlots]",
         "tblPlots",
         {"/home/o'brien/Config/config.dvc"}},
        {"SELECT * INTO [tblUnits]  IN \"/p/Site A.dvp\" FROM [tblUnits] IN '/c/config.dvc'",
         "SELECT * FROM [jetin2].[tblUnits]",
         "jetin1.tblUnits",
         {"/p/Site A.dvp", "/c/config.dvc"}},
        {"SELECT *  INTO [tblMainData] IN '/t/copy.dvp' FROM tblMainData",
         "SELECT * FROM tblMainData",
         "jetin1.tblMainData",
         {"/t/copy.dvp"}},
        {"SELECT * INTO [DVPT] IN '/c/config.dvc'  FROM  tblMainData ORDER BY [Primary Code],[ItemID]",
         "SELECT *  FROM  tblMainData ORDER BY [Primary Code],[ItemID]",
         "jetin1.DVPT",
         {"/c/config.dvc"}},
        {"SELECT * INTO tblResources  FROM tblResources IN '/pb/resource.dvr' WHERE  ResID = 12",
         "SELECT *  FROM [jetin1].[tblResources] WHERE  ResID = 12",
         "tblResources",
         {"/pb/resource.dvr"}},
        {"INSERT INTO tblCompBuild SELECT * FROM tblCompbuild IN '/pb/resource.dvr' WHERE Did = 4",
         "INSERT INTO tblCompBuild SELECT * FROM [jetin1].[tblCompbuild] WHERE Did = 4",
         "",
         {"/pb/resource.dvr"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        // Without a handle the files need not exist. The schema tests pass one, and there a
        // missing file is refused.
        const auto t = Translate(c.jet);
        ASSERT_TRUE(t.ok) << t.error.description.toStdString();
        EXPECT_EQ(t.sql.toStdString(), c.sql);
        EXPECT_EQ(t.makeTableTarget.toStdString(), c.target);
        QStringList paths;
        // Position ties path to alias. Were the two swapped in the tblUnits case, the statement
        // would read from the target file and write into the source.
        for (int i = 0; i < t.attachments.size(); ++i) {
            paths << t.attachments[i].path;
            EXPECT_EQ(t.attachments[i].alias, "jetin" + QString::number(i + 1));
        }
        EXPECT_EQ(paths, c.paths);
    }
}

// What the older engine understood but this layer does not translate is refused by name, never run with
// another meaning.
TEST(Translate, RefusesTheDialectItDoesNotTranslateByName) {
    // Some of these SQLite would reject by itself, but others it would run with another meaning:
    // there 'a' + 'b' adds two numbers and gives 0, and LIKE '[ab]%' looks for the brackets
    // themselves.
    const struct {
        const char* jet;
        // A part of the error description, compared with regard to case. TRANSFORM and Mod are the
        // statement's own words, while "+ with a text" and "join" are wording of the message.
        const char* named;
    } cases[] = {
        {"TRANSFORM Sum(A) SELECT B FROM t GROUP BY B PIVOT C", "TRANSFORM"},
        {"PARAMETERS x Long; SELECT * FROM t", "PARAMETERS"},
        {"SELECT DISTINCTROW a FROM t", "DISTINCTROW"},
        {"SELECT TOP 10 PERCENT * FROM t", "PERCENT"},
        {"SELECT a Mod 2 FROM t", "Mod"},
        {"SELECT a Xor b FROM t", "Xor"},
        {"SELECT 7 \\ 2", "\\"},
        {"SELECT 2 ^ 3", "^"},
        {"SELECT 'a' + 'b'", "+ with a text"},
        {"SELECT * FROM t WHERE a LIKE '[ab]%'", "LIKE"},
        {"SELECT DLookup('x', 't')", "DLookup"},
        {"UPDATE a INNER JOIN b ON a.x = b.x SET a.y = 1", "join"},
        {"DELETE a.* FROM a INNER JOIN b ON a.x = b.x", "join"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        const auto t = Translate(c.jet);
        EXPECT_FALSE(t.ok) << t.sql.toStdString();
        // The schema tests give the same number to a statement that SQLite rejects, so the number
        // alone does not tell the two apart; the description does.
        EXPECT_EQ(t.error.number, jet::kErrStatement);
        EXPECT_TRUE(t.error.description.contains(QString::fromUtf8(c.named)))
            << t.error.description.toStdString();
    }
    // the same words inside texts, as names in brackets, or in a subquery of a DELETE are no such use
    for (const char* fine : {"SELECT 'TRANSFORM Mod ^' FROM [PIVOT]", "SELECT '5' + 1",
                             "DELETE * FROM t WHERE x IN (SELECT a FROM b INNER JOIN c ON b.k = c.k)"}) {
        SCOPED_TRACE(fine);
        // '5' + 1 passes because one side is a number, so + can only mean addition; it is refused
        // above where both sides are texts. The join stands in the subquery, and the DELETE itself
        // still has a single table.
        EXPECT_TRUE(Translate(fine).ok);
    }
}

// Broken statements rather than untranslated dialect: among them a second statement, a text or
// name that never closes, and a date with month 13 and day 40. A lone semicolon at the end is no
// second statement: the GROUP BY form above is accepted and loses it.
TEST(Translate, RefusesWhatTheEngineRefused) {
    // In the longer backtick case the name is a' and ends at the second backtick, which leaves the
    // semicolon and DROP TABLE outside it. If the quote opened a text, that text would run to the
    // quote after the dashes and the whole would pass as one SELECT ... INTO.
    for (const char* bad :
         {"SELECT * FROM t; DROP TABLE t", "SELECT * FROM t WHERE a = 'open", "SELECT [open FROM t",
          "SELECT * FROM t WHERE d = #2024-13-40#", "SELECT * FROM t WHERE a IN 'x'",
          // a quote inside a name in backticks starts no text that could hide a second statement
          "SELECT 1 AS `a'`;DROP TABLE tblRates;--' INTO x FROM t", "SELECT `open FROM t"}) {
        SCOPED_TRACE(bad);
        const auto t = Translate(bad);
        EXPECT_FALSE(t.ok);
        EXPECT_EQ(t.error.number, jet::kErrStatement);
        // Unlike the test before, this one expects no particular wording, only that the caller has
        // a reason to show.
        EXPECT_FALSE(t.error.description.isEmpty());
    }
}

} // namespace
