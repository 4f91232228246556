// The report work table: the bill copied into the configuration database, like items merged, warnings
// listed; and the section names the report gives its rows.

#include "../bill/BillFixture.h"

#include "DiskFullVfs.h"
#include "FakeServices.h"
#include "bill/BillOpen.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"

#include <sqlite3.h>

namespace {

// The table name must change only where it names the table: the same letters in a single-quoted or
// double-quoted text, or at the start of a longer name such as tblMainDataDeleted, have to
// survive.
TEST(DvptStatements, OnlyTheTableReferenceBecomesTheWorkTable) {
    const struct {
        const char* bill;
        const char* report;
    } cases[] = {
        {"SELECT * FROM tblMainData ORDER BY [Primary Code]", "SELECT * FROM [DVPT] ORDER BY [Primary Code]"},
        {"SELECT * FROM [tblMainData] WHERE Element = 'tblMainData~X'",
         "SELECT * FROM [DVPT] WHERE Element = 'tblMainData~X'"},
        {"SELECT * FROM tblMainData WHERE Bill = 'O''Neil tblMainData' AND Trade = \"tblMainData\"",
         "SELECT * FROM [DVPT] WHERE Bill = 'O''Neil tblMainData' AND Trade = \"tblMainData\""},
        {"SELECT * FROM tblMainData WHERE ItemID IN (SELECT ItemID FROM tblMainDataDeleted)",
         "SELECT * FROM [DVPT] WHERE ItemID IN (SELECT ItemID FROM tblMainDataDeleted)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DvptReportStatement(c.bill), c.report) << c.bill;
    // The path stands in a quoted literal, so its apostrophe is doubled. The doubled spaces in the
    // expected text are part of the exact comparison.
    EXPECT_EQ(DvptCopyStatement("/data/O'Neil/config.dvc", "SELECT * FROM tblMainData WHERE Level = 0"),
              "SELECT * INTO [DVPT] IN '/data/O''Neil/config.dvc'  FROM  tblMainData WHERE Level = 0");
}

TEST(DvptStatements, TheCopyIsMadeEmptyThenFilledWithoutItsOrder) {
    // TOP 0 makes a table with the bill's columns and no rows; the second statement then fills it.
    // Here both run against the bill and name the configuration database as the target.
    const DvptSteps plain = DvptCopySteps("/data/O'Neil/config.dvc", "SELECT * FROM tblMainData");
    EXPECT_EQ(plain.create, "SELECT TOP 0 * INTO [DVPT] IN '/data/O''Neil/config.dvc' FROM tblMainData");
    EXPECT_EQ(plain.fill, "INSERT INTO [DVPT] IN '/data/O''Neil/config.dvc' SELECT * FROM tblMainData");
    // The same two steps seen from the other side: they write to the database they run in, and the
    // IN clause follows the source table and names the bill. The order stays in the create step
    // and is left out of the fill.
    const DvptSteps reading =
        DvptCopyStepsReading("/data/O'Neil/b.dvp", "SELECT * FROM tblMainData ORDER BY Bill");
    EXPECT_EQ(reading.create,
              "SELECT TOP 0 * INTO [DVPT] FROM tblMainData IN '/data/O''Neil/b.dvp' ORDER BY Bill");
    EXPECT_EQ(reading.fill, "INSERT INTO [DVPT] SELECT * FROM tblMainData IN '/data/O''Neil/b.dvp'");
    // Only an outermost, trailing ORDER BY is dropped, in either letter case and with any spacing.
    // The words inside a literal, a bracketed name, a subquery or a column such as BorderLine do
    // not count. An order followed by LIMIT stays, because it decides which rows are taken.
    const struct {
        const char* bill;
        const char* fillClauses;
    } cases[] = {
        {"SELECT * FROM tblMainData ORDER BY [Primary Code], ItemID", ""},
        {"SELECT * FROM tblMainData WHERE Level = 0 order  by [Primary Code]", " WHERE Level = 0"},
        {"SELECT * FROM tblMainData WHERE Bill = 'X ORDER BY Y' AND [Order By] = \"ORDER\" ORDER BY Bill",
         " WHERE Bill = 'X ORDER BY Y' AND [Order By] = \"ORDER\""},
        {"SELECT * FROM tblMainData WHERE Bill = 'O''Neil' ORDER BY Bill", " WHERE Bill = 'O''Neil'"},
        {"SELECT * FROM tblMainData WHERE ItemID IN (SELECT ItemID FROM T ORDER BY ItemID)",
         " WHERE ItemID IN (SELECT ItemID FROM T ORDER BY ItemID)"},
        {"SELECT * FROM tblMainData WHERE BorderLine = 1", " WHERE BorderLine = 1"},
        {"SELECT * FROM tblMainData ORDER BY ItemID LIMIT 5", " ORDER BY ItemID LIMIT 5"},
    };
    for (const auto& c : cases) {
        const DvptSteps steps = DvptCopySteps("c.dvc", c.bill);
        // The empty copy keeps every clause, so a bad filter or order fails where the copy failed.
        EXPECT_EQ(steps.create,
                  "SELECT TOP 0 * INTO [DVPT] IN 'c.dvc' FROM tblMainData" + QString(c.bill).mid(25))
            << c.bill;
        EXPECT_EQ(steps.fill,
                  "INSERT INTO [DVPT] IN 'c.dvc' SELECT * FROM tblMainData" + QString(c.fillClauses))
            << c.bill;
    }
}

// Runs the report's preparation on a real bill and configuration database. Report() connects the
// bill, copies it with CreateDVPT and lets SortData merge and check the copy; the result is read
// from the global ReportRecordset, while the warnings reach the test through the fake feedback
// window. The recordsets and connections are globals shared with the program, so each test has to
// leave them released.
class WorkTable : public billfx::BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        // This recordset holds the configuration database open, so a test that needs that file
        // closed must reset it as well as the connection.
        ASSERT_EQ(OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", false), 0);
        Service<FeedbackWindows>::Install(&feedback);
        // A global flag: a value left by an earlier test would carry over into this one.
        WarningsPending = false;
    }
    // The service points at a member of this fixture, so it is uninstalled before the fixture
    // goes. The report's recordset is released before the bill is closed and the base class tears
    // down.
    void TearDown() override {
        Service<FeedbackWindows>::Install(nullptr);
        ReportRecordset.reset();
        bill.Close();
        BillTest::TearDown();
    }

    // A dimension row whose product is `total`.
    void Dims(const QString& code, double total) {
        const QStringList id = Rows("SELECT ItemID FROM tblMainData WHERE [Primary Code] = '" + code + "'");
        // The code must belong to exactly one item. A failure here leaves only this helper, not
        // the test that called it.
        ASSERT_EQ(id.size(), 1);
        Run({"INSERT INTO tblCalculations (ItemID, A, B, C, TimesInVal, TimesIn) VALUES (" + id.first() +
             ", " + QString::number(total) + ", 1, 1, 1, '1')"});
    }

    // Copies and sorts the bill; the work table's rows: code|description|quantity|actual quantity|units.
    QStringList Report(bool prices = false) {
        // These steps use EXPECT because ASSERT cannot be used in a function that returns a value;
        // a failed step therefore still runs on into the next.
        EXPECT_EQ(bill.Connect(path), 0);
        EXPECT_EQ(CreateDVPT(path), 0);
        outcome = SortData(prices);
        return Table();
    }
    static QStringList Table() {
        QStringList out;
        const jet::RecordsetPtr rs = ReportRecordset;
        // Starts from the first row wherever the sort left the cursor. With no rows the loop does
        // not run and the list is empty.
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            QStringList fields;
            for (const char* f : {"Primary Code", "Description", "Quantity", "Actual Quantity", "Units"})
                fields << rs->Value(f).toString();
            out << fields.join('|');
        }
        return out;
    }

    HeadlessBillOpen bill;
    SortOutcome outcome = SortOutcome::Sorted;
    QStringList warnings;
    int shown = 0;
    bool cancel = false;
    // The warnings window: its Close, or its Cancel while `cancel` is set.
    struct Feedback : testsupport::FakeFeedbackWindows {
        // Holds the fixture by reference, so that warnings and the count of windows shown land in
        // members the tests can read, and a change to `cancel` takes effect at the next window.
        WorkTable& t;
        explicit Feedback(WorkTable& test) : t(test) {}
        void AddWarningLine(const QString& line) override { t.warnings << line; }
        WarningsAnswer ShowWarnings() override {
            ++t.shown;
            WarningsPending = false;
            return t.cancel ? WarningsAnswer::Cancel : WarningsAnswer::Close;
        }
    } feedback{*this};
};

// Covers runs of two and of three items, with and without dimension rows, next to rows that must
// stay single. A run keeps its first row and adds the others' quantities to it.
TEST_F(WorkTable, RunsOfLikeItemsMergeIntoTheirFirstRow) {
    Item("01", 0, "Groundworks");
    Item("01.01", 4, "Screed", "4", "m2");
    Item("01.02", 4, "Screed", "6", "m2");
    Item("01.03", 4, "Paving", "5", "m2"); // typed quantities, no dimension rows
    Item("01.04", 4, "Paving", "7", "m2");
    Item("01.05", 4, "Brick", "2", "m2");
    Item("01.06", 4, "Brick", "3", "m2");
    Item("01.07", 4, "Brick", "5", "m2");
    Item("01.08", 4, "Concrete", "x", "m3");
    Item("01.09", 4, "Provisional", "x", "sum");
    Item("01.10", 3, "Note");
    Item("01.11", 4, "Paint", "1", "m2");
    // The products equal the typed quantities, so merging by either gives the same sum; the Paving
    // rows have none and rely on the typed text.
    Dims("01.01", 4);
    Dims("01.02", 6);
    Dims("01.05", 2);
    Dims("01.06", 3);
    Dims("01.07", 5);

    // Brick gives 2 + 3 + 5 = 10 and Paving 5 + 7 = 12. An 'x' is kept as text.
    EXPECT_EQ(Report(), QStringList({"01|Groundworks|||", "01.01|Screed|10|10|m2", "01.03|Paving|12|12|m2",
                                     "01.05|Brick|10|10|m2", "01.08|Concrete|x|x|m3",
                                     "01.09|Provisional|x|x|sum", "01.10|Note|||NPU", "01.11|Paint|1|1|m2"}));
    // Each merged row is listed against the row that was kept, so both 01.06 and 01.07 name 01.05.
    // The sum 01.09 and the note 01.10 are not listed for a quantity.
    EXPECT_EQ(warnings,
              QStringList({"Different Codes Screed | 01.02 | 01.01", "Different Codes Paving | 01.04 | 01.03",
                           "Different Codes Brick | 01.06 | 01.05", "Different Codes Brick | 01.07 | 01.05",
                           "Item has no quantity 01.08, Concrete"}));
    // One window for all five warnings.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(outcome, SortOutcome::Sorted);
    // The bill itself is untouched; the copy keeps the bill's ItemIDs.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData"), QStringList({"12"}));
    // Equal ItemIDs let a row of the copy be traced back to its row in the bill.
    EXPECT_EQ(Rows("SELECT ItemID FROM DVPT WHERE [Primary Code] = '01.11'", ConfigFolder + ConfigDbName),
              Rows("SELECT ItemID FROM tblMainData WHERE [Primary Code] = '01.11'"));
}

// A unit that takes no quantity is known in any letter case; one that only resembles one is not.
TEST_F(WorkTable, UnitsThatTakeNoQuantityAreKnownInAnyCase) {
    Item("03", 0, "Prelims");
    Item("03.01", 4, "Insurance", "x", "ITEM");
    Item("03.02", 4, "Site hut", "x", "Itm");
    Item("03.03", 4, "Attendance", "x", "Npu");
    Item("03.04", 4, "Fees", "x", "SUMS");
    Item("03.05", 4, "Hoarding", "x", QStringLiteral("\u0130tem"));
    // The pound sign counts as a unit without quantity, so this row is not listed.
    Item("03.06", 4, "Provisional", "x", QStringLiteral("\u00a3"));
    Report();
    // SUMS only resembles SUM, so Fees is listed along with the dotted letter's row.
    EXPECT_EQ(warnings,
              QStringList({"Item has no quantity 03.04, Fees", "Item has no quantity 03.05, Hoarding"}));
}

// Descriptions stored as other bytes that read as one text are one description: a leading byte order mark
// is dropped, and bytes that are no UTF-8 read as a replacement character.
TEST_F(WorkTable, DescriptionsThatReadAlikeAreOneDescription) {
    Item("S.1", 4, "Screed", "4", "m2");
    Item("S.2", 4, "Screed", "6", "m2");
    Item("S.3", 4, "Tiles", "1", "m2");
    Item("S.4", 4, "Tiles", "2", "m2");
    Item("S.5", 4, "Tiles", "3", "m2");
    jet::ConnectionPtr con;
    // A connection of its own, because the bytes are written with SQLite directly: a QString
    // cannot carry text that is not valid UTF-8.
    ASSERT_EQ(OpenConnection(con, path, QString()), 0);
    // EF BB BF is the UTF-8 byte order mark, 80 a continuation byte with nothing before it, and FF
    // a byte UTF-8 never uses. S.3 and S.4 thus differ in the file but both read as "Tiles" and
    // one replacement character.
    ASSERT_EQ(
        sqlite3_exec(con->Handle(),
                     "UPDATE tblMainData SET Description = CAST(X'EFBBBF' AS TEXT) || Description WHERE "
                     "[Primary Code] = 'S.2';"
                     "UPDATE tblMainData SET Description = 'Tiles' || CAST(X'80' AS TEXT) WHERE "
                     "[Primary Code] = 'S.3';"
                     "UPDATE tblMainData SET Description = 'Tiles' || CAST(X'FF' AS TEXT) WHERE "
                     "[Primary Code] = 'S.4'",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    con->Close();
    const QString tiles = QStringLiteral("Tiles\ufffd");
    // S.1 and S.2 give 4 + 6 = 10, and S.3 and S.4 give 1 + 2 = 3. S.5 reads as plain "Tiles",
    // another description, so it keeps its own 3.
    EXPECT_EQ(Report(), QStringList({"S.1|Screed|10|10|m2", "S.3|" + tiles + "|3|3|m2", "S.5|Tiles|3|3|m2"}));
    EXPECT_EQ(warnings, QStringList({"Different Codes Screed | S.2 | S.1",
                                     "Different Codes " + tiles + " | S.4 | S.3"}));
}

TEST_F(WorkTable, SuspiciousItemsAreListedAndCancelStopsTheReport) {
    Item("02", 0, "Frame", "", "", "");
    Item("02.01", 4, "Column", "3", "m3", "");
    Item("02.01", 4, "Beam", "2", "m3", "12.5");
    Item("02.02", 4, "Slab", "1", "m3", "abc");
    // Two rows share the code 02.01, so the two codes mark three items.
    Run({"UPDATE tblMainData SET Marked = TRUE WHERE [Primary Code] IN ('02.01', '02.02')"});
    const QStringList common = {"Different Descriptions same code 02.01", "Total marked items is 3"};
    // The first pass reports without prices and closes the window; the second asks for prices and
    // cancels.
    for (const bool prices : {false, true}) {
        warnings.clear();
        cancel = prices;
        ReportRecordset.reset();
        // No two descriptions agree, so nothing merges, and the four rows can still be read after
        // a Cancel.
        EXPECT_EQ(Report(prices).size(), 4) << prices;
        QStringList expected = common;
        // Warnings come row by row: Column's empty rate is listed before Beam is found to share
        // its code. Beam's 12.5 is a number and the heading's empty rate is not listed.
        if (prices)
            expected = {"Item has no rate 02.01, Column", "Different Descriptions same code 02.01",
                        "Item has no rate 02.02, Slab", "Total marked items is 3"};
        EXPECT_EQ(warnings, expected) << prices;
        EXPECT_EQ(outcome, prices ? SortOutcome::Cancelled : SortOutcome::Sorted);
    }
}

// A rate is a number as the program reads one, written in plain digits or not, whichever the decimal
// separator.
TEST_F(WorkTable, RatesThatAreNoNumbersAreListed) {
    // Mixes both separator styles, signs, a missing digit on either side of the point, an
    // exponent, a leading space, 30 and 31 digits, a value of 400 nines that is beyond a double,
    // and two Arabic-Indic digits.
    const QStringList rates = {"12.5",
                               "7",
                               "0.05",
                               "1.2.3",
                               ".5",
                               "5.",
                               "-5",
                               "1,250.00",
                               "1.250,00",
                               "1e3",
                               " 12.5",
                               "abc",
                               "",
                               "123456789012345678901234567890",
                               "1234567890123456789012345678901",
                               QString(400, u'9'),
                               QString::fromUtf8("\xd9\xa1\xd9\xa2")};
    // The number is padded to two digits so that the codes sort in the order of the list. Each
    // description differs, so no rows merge and the row count stays that of the list.
    for (int i = 0; i < rates.size(); ++i)
        Item(QString("R.%1").arg(i, 2, 10, QChar('0')), 4, QString("Item %1").arg(i), "1", "m2", rates[i]);
    for (const QChar decimal : {QChar('.'), QChar(',')}) {
        SCOPED_TRACE(QString(decimal).toStdString());
        // Both separators change together, so "1,250.00" and "1.250,00" trade places between the
        // passes.
        const vb::NumberSeparatorsScope separators(decimal, decimal == '.' ? ',' : '.');
        QStringList expected;
        // The expected list comes from vb::IsNumeric under the same separators, so the test pins
        // that the report agrees with that function rather than a fixed set of texts.
        for (int i = 0; i < rates.size(); ++i)
            if (!vb::IsNumeric(rates[i]))
                expected << QString("Item has no rate R.%1, Item %2").arg(i, 2, 10, QChar('0')).arg(i);
        warnings.clear();
        ReportRecordset.reset();
        EXPECT_EQ(Report(true).size(), rates.size());
        // Filtered to the rate warnings, so other kinds of warning would not upset the comparison.
        EXPECT_EQ(warnings.filter("has no rate"), expected);
    }
}

// Only like items that print one line merge: one level, unit and rate, and a merged amount that is the sum
// of the items' own to the penny. The quantities added are those the bill holds and prices.
TEST_F(WorkTable, OnlyItemsThatPrintOneLineMerge) {
    struct Row {
        const char *code, *description;
        int level;
        const char *quantity, *units, *rate;
        const char* actual = nullptr; // the Actual Quantity when it is not the Quantity
    };
    // Granite at 20 and 20.00 is one rate, so G.2 and G.3 merge to 3 + 4 = 7. G.4 has G.1's rate
    // again but is compared with the last row kept, G.2, so it stays apart. The Pozo and Pump
    // pairs share their text but not their level, and stay apart without a warning.
    const struct {
        const char* name;
        // Topsoil may merge: 1.234 x 3 and 1.112 x 3 round to 3.70 and 3.34, together 7.04, which
        // is also 2.346 x 3 rounded. The percentage adds 0.125 + 0.1 = 0.225 and shows 22.50.
        // Sealant may not: each 0.1 x 0.05 = 0.005 rounds up to 0.01, so the two make 0.02, while
        // 0.2 x 0.05 gives only 0.01.
        std::vector<Row> rows;
        QStringList table, warnings;
    } cases[] = {
        {"one description at three rates",
         {{"G.1", "Granite", 4, "2", "m2", "10"},
          {"G.2", "Granite", 4, "3", "m2", "20"},
          {"G.3", "Granite", 4, "4", "m2", "20.00"},
          {"G.4", "Granite", 4, "5", "m2", "10"}},
         {"G.1|Granite|2|2|m2", "G.2|Granite|7|7|m2", "G.4|Granite|5|5|m2"},
         {"Different Codes Granite | G.2 | G.1", "Different Rates Granite | G.2 | G.1",
          "Different Codes Granite | G.3 | G.2", "Different Rates Granite | G.3 | G.2",
          "Different Codes Granite | G.4 | G.2", "Different Rates Granite | G.4 | G.2"}},
        {"a heading and its item of one text, items of two levels",
         {{"P", "Pozo artesiano", 1, "", "", ""},
          {"P.1", "Pozo artesiano", 4, "1", "glb", "34000"},
          {"P.2", "Pump", 3, "1", "nr", "5"},
          {"P.3", "Pump", 4, "1", "nr", "5"}},
         {"P|Pozo artesiano|||", "P.1|Pozo artesiano|1|1|glb", "P.2|Pump|1|1|nr", "P.3|Pump|1|1|nr"},
         {}},
        {"typed quantities, one finer than its unit, a percentage",
         {{"T.1", "Topsoil", 4, "1.234", "m2", "3"},
          {"T.1", "Topsoil", 4, "1.112", "m2", "3"},
          {"T.2", "Fees", 4, "12.5", "%", "1000", "0.125"},
          {"T.2", "Fees", 4, "10", "%", "1000", "0.1"}},
         {"T.1|Topsoil|2.346|2.346|m2", "T.2|Fees|22.50|0.225|%"},
         {}},
        {"amounts that merged would lose a penny",
         {{"S.1", "Sealant", 4, "0.1", "m2", "0.05"}, {"S.1", "Sealant", 4, "0.1", "m2", "0.05"}},
         {"S.1|Sealant|0.1|0.1|m2", "S.1|Sealant|0.1|0.1|m2"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dimension rows go as well, so that none from an earlier case can attach to the new
        // items.
        Run({"DELETE FROM tblMainData", "DELETE FROM tblCalculations"});
        for (const Row& r : c.rows) {
            Item(r.code, r.level, r.description, r.quantity, r.units, r.rate);
            // The row just added is found by its highest ItemID, since a code such as T.1 occurs
            // twice and would match both rows.
            if (r.actual)
                Run({QString("UPDATE tblMainData SET [Actual Quantity] = '%1' WHERE ItemID = (SELECT "
                             "MAX(ItemID) FROM tblMainData)")
                         .arg(r.actual)});
        }
        // Dimension rows that no longer agree with the typed quantity leave the bill's quantity as it is.
        if (QString(c.rows.front().code) == "G.1") Dims("G.1", 99);
        warnings.clear();
        ReportRecordset.reset();
        bill.Close();
        EXPECT_EQ(Report(), c.table);
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST_F(WorkTable, AFilteredBillCopiesOnlyItsRowsInItsOrder) {
    Item("03.01", 4, "Felt", "1", "m2");
    Item("03.02", 4, "Batten", "2", "m2");
    Item("03.03", 4, "Slate", "3", "m2");
    // The value contains the table's own name, so the filter only works if the rewritten statement
    // leaves the literal alone.
    Run({"UPDATE tblMainData SET Element = 'E2~tblMainData' WHERE [Primary Code] <> '03.02'"});
    ASSERT_EQ(bill.Connect(path), 0);
    // Set between connecting and copying, which is why this test runs the steps itself and does
    // not call Report().
    BillSql = "SELECT * FROM tblMainData WHERE Element = 'E2~tblMainData' ORDER BY [Primary Code] DESC";
    // The copy commits once (the program's connections to a file share its handle).
    int commits = 0;
    sqlite3* handle = ConfigConnection->Handle();
    // The hook counts and returns 0; any other value would make SQLite turn the commit into a
    // rollback.
    sqlite3_commit_hook(
        handle, [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
    ASSERT_EQ(CreateDVPT(path), 0);
    // Removed here because the handle lives on after `commits`, which the hook writes to, has gone
    // out of scope.
    sqlite3_commit_hook(handle, nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    const QString config = ConfigFolder + ConfigDbName;
    EXPECT_EQ(Rows("SELECT [Primary Code] FROM DVPT ORDER BY ItemID", config),
              QStringList({"03.01", "03.03"}));
    // The copy has ItemID as its primary key, not merely as a column.
    EXPECT_EQ(Rows("SELECT name FROM pragma_table_info('DVPT') WHERE pk = 1", config),
              QStringList({"ItemID"}));
    SortData(false);
    // The rows come back in descending code order although the fill statement has no order: the
    // order is applied when the work table is read.
    EXPECT_EQ(Table(), QStringList({"03.03|Slate|3|3|m2", "03.01|Felt|1|1|m2"}));
    EXPECT_TRUE(warnings.isEmpty());
}

// The work table is read in the bill's order, like items and other ties in the bill's own order.
TEST_F(WorkTable, TheWorkTableReadsInTheBillsOrder) {
    // The quantities 1 to 5 identify the rows, so a list of quantities shows the exact order.
    // Codes repeat and "Wall" differs from "wall" only in case, to give the sorts ties.
    Item("02", 4, "Wall", "1", "m2");
    Item("01", 4, "wall", "2", "m2");
    Item("02", 4, "Floor", "3", "m");
    Item("01", 4, "Roof", "4", "nr");
    Item("02", 4, "wall", "5", "m2");
    ASSERT_EQ(bill.Connect(path), 0);
    const auto quantities = [](const jet::RecordsetPtr& rs) {
        QStringList read;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            read << rs->Value("Quantity").toString();
        return read;
    };
    // Covers one and several keys, lower-case keywords, a filter, an expression, no order at all
    // and columns given by number.
    for (const char* clauses :
         {" ORDER BY [Primary Code]", " ORDER BY [Primary Code] DESC", " order by Units, [Primary Code] DESC",
          " WHERE Units <> 'nr' ORDER BY Description", " ORDER BY Len(Description), [Primary Code]", "",
          // Columns by their place in the select list: a sort of the rowids alone would sort by others.
          " ORDER BY 3 DESC, 7"}) {
        SCOPED_TRACE(clauses);
        BillSql = "SELECT * FROM tblMainData" + QString(clauses);
        ASSERT_EQ(CreateDVPT(path), 0);
        const QStringList read = quantities(ReportRecordset);
        // The comparison selects Quantity alone, so a sort by column 3 or 7 would have nothing to
        // refer to there; that case is checked only against the statement below.
        if (!QString(clauses).contains("3 DESC")) {
            EXPECT_EQ(read, Rows("SELECT Quantity FROM tblMainData" + QString(clauses)));
        }
        // As the work table's statement reads it when run as it stands.
        const jet::RecordsetPtr plain = jet::Recordset::Create();
        // The same rewritten statement is opened directly on the configuration database, so
        // whatever way CreateDVPT reads the table, the order must equal that of a plain query,
        // ties included.
        ASSERT_EQ(plain->Open(DvptReportStatement(BillSql), ConfigConnection), 0);
        EXPECT_EQ(read, quantities(plain));
    }
}

TEST_F(WorkTable, AFilterReadingAnotherTableReadsTheBills) {
    Item("03.01", 4, "Felt", "1", "m2");
    Item("03.02", 4, "Batten", "2", "m2");
    Run({"UPDATE tblMainData SET Element = 'E1' WHERE [Primary Code] = '03.01'",
         "UPDATE tblMainData SET Element = 'E2' WHERE [Primary Code] = '03.02'",
         "INSERT INTO tblElements (Reference) VALUES ('E1')"});
    // The configuration database has a table of the same name, which names other rows.
    ASSERT_EQ(ConfigConnection->Execute("INSERT INTO tblElements (Reference) VALUES ('E2')"), 0);
    ASSERT_EQ(bill.Connect(path), 0);
    // Run twice, so that the second copy also replaces a work table left by the first.
    for (const char* order : {"", " ORDER BY [Primary Code]"}) {
        BillSql =
            "SELECT * FROM tblMainData WHERE Element IN (SELECT Reference FROM tblElements)" + QString(order);
        ASSERT_EQ(CreateDVPT(path), 0);
        // Exactly one row also shows that the second copy replaced the first and did not add to
        // it.
        EXPECT_EQ(Rows("SELECT [Primary Code] FROM DVPT", ConfigFolder + ConfigDbName),
                  QStringList({"03.01"}));
    }
}

TEST_F(WorkTable, AnEmptyBillSaysSo) {
    ui::ScriptedAnswers answers;
    // The answer must be queued before Report(), which is where the message appears.
    answers.Expect("No records in ds", ui::vbOK);
    EXPECT_TRUE(Report().isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
}

// The message of a work table that the configuration database's full disk refused: in words, naming the
// file, with neither the statement nor the engine's own text.
QString FullDiskSaid(const QString& lead) {
    return lead + ": its work table in the configuration database " + ConfigFolder + ConfigDbName +
           " cannot be written: there is not enough space on the disk. Free some space and try again.";
}

// The list of prompts must equal this one message, so a second prompt fails the test, and so does
// an answer left unused.
void ExpectSaidOnce(const ui::ScriptedAnswers& answers, const QString& message) {
    EXPECT_EQ(answers.Prompts(), QStringList({message}));
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(WorkTable, AWorkTableThatCannotBeWrittenStopsTheReport) {
    Item("04.01", 4, "Hardcore", "1", "m3");
    ui::ScriptedAnswers answers;
    const QString said = FullDiskSaid("The report was not made");
    answers.Expect(said, ui::vbOK);
    int rc = 0;
    {
        // Nothing can be written to the configuration database, which the copy opens again under the limit
        // once nothing else holds it open.
        UnitsRecordset.reset();
        ConfigConnection.reset();
        // The limit of 0 lasts to the end of this block, so the checks after it run with the disk
        // writable again.
        testsupport::DiskFull full(QFile::encodeName(ConfigDbName), 0);
        ASSERT_EQ(bill.Connect(path), 0);
        rc = CreateDVPT(path);
    }
    // The caller gets both signs of failure: a non-zero result and no recordset, so there is no
    // half-made table to read.
    EXPECT_NE(rc, 0);
    ExpectSaidOnce(answers, said);
    EXPECT_FALSE(ReportRecordset);
}

TEST_F(WorkTable, AMergeThatCannotBeWrittenIsSaidOnceAndStopsTheReport) {
    // Forty neighbours alike in all but their code, so the sort has merges to write as soon as it
    // starts.
    for (int i = 1; i <= 40; ++i)
        Item(QString("05.%1").arg(i, 2, 10, QChar('0')), 4, "Blockwork", "1", "m2");
    ASSERT_EQ(bill.Connect(path), 0);
    ASSERT_EQ(CreateDVPT(path), 0);
    ui::ScriptedAnswers answers;
    const QString said = FullDiskSaid("The report was not made");
    answers.Expect(said, ui::vbOK);
    SortOutcome sorted = SortOutcome::Sorted;
    {
        // The copy is made; its merges then meet a full disk.
        ReportRecordset.reset();
        // The handle opened before the limit has to be given up too, so that the connection below
        // is a new one made under the limit.
        UnitsRecordset.reset();
        ConfigConnection.reset();
        testsupport::DiskFull full(QFile::encodeName(ConfigDbName), 0);
        // The table is reopened by hand because CreateDVPT would itself have to write and would
        // fail before the sort was reached.
        ASSERT_EQ(OpenConnection(ConfigConnection, ConfigFolder + ConfigDbName, QString()), 0);
        ASSERT_EQ(OpenRecordset(ReportRecordset, ConfigConnection,
                                "SELECT * FROM DVPT ORDER BY [Primary Code]", false),
                  0);
        sorted = SortData(false);
        // Both are released while the limit still holds, so the count below opens the file afresh
        // and sees only what was really stored.
        ReportRecordset.reset();
        ConfigConnection.reset();
    }
    // A failed write has its own outcome, distinct from the user's Cancel.
    EXPECT_EQ(sorted, SortOutcome::Unwritable);
    ExpectSaidOnce(answers, said);
    // DVPT stays as it was copied.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DVPT", ConfigFolder + ConfigDbName), QStringList({"40"}));
}

// ---- Section names ----

class SectionNames : public WorkTable {
protected:
    // The bill's rows in the order of `sort1`, named row by row: "name1|ref1|name2|ref2", then the end.
    std::string Names(const QString& sort1, const QString& sort2 = "None") {
        // The options are stored in the bill first, because Report() is what connects, copies and
        // sorts it.
        SetOption("sort1", sort1);
        SetOption("sort2", sort2);
        Report();
        QStringList out;
        const jet::RecordsetPtr rs = ReportRecordset;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            // The calls are made in this order, level 1 before level 2, and before the references
            // are read: each call works on the recordset's current row and sets SectionRefs for
            // its level.
            const QString n1 = run.fnGetCurrentSection(1);
            const QString n2 = run.fnGetCurrentSection(2);
            out << QStringList({n1, run.SectionRefs[1], n2, run.SectionRefs[2]}).join('|');
        }
        // Past the last row the function returns the names of the sort fields themselves, such as
        // "Location", or "None" for an unused second level.
        out << "end|" + run.fnGetCurrentSection(1) + "|" + run.fnGetCurrentSection(2);
        return out.join(" / ").toStdString();
    }
    void SetUp() override {
        WorkTable::SetUp();
        // Reset comes before the option is set, so that the box ticked here is what the test
        // starts with.
        run.Reset();
        run.EditOptions().Dialog.SetState("chkCollSumm1", true);
    }
    ReportRunState run;
};

// Takes four rows through the splitting. 'L1~Ground floor' gives the reference L1 and the name
// "Ground floor". 'L2~First~Rear' is split at its first "~" only, into L2 and "First~Rear"; that
// row has no Element, so level 2 splits the name again into First and "Rear". 'Roof' has no "~"
// and still shows L2.
TEST_F(SectionNames, ClassificationsGiveTheNameAfterTheFirstTilde) {
    Item("01", 4, "a", "1", "m2");
    Item("02", 4, "b", "1", "m2");
    Item("03", 4, "c", "1", "m2");
    Item("04", 4, "d", "1", "m2");
    Run({"UPDATE tblMainData SET Location = 'L1~Ground floor', Element = 'E1~Walls' WHERE [Primary Code] = "
         "'02'",
         "UPDATE tblMainData SET Location = 'L2~First~Rear' WHERE [Primary Code] = '03'",
         "UPDATE tblMainData SET Location = 'Roof', Element = 'E2~Roof' WHERE [Primary Code] = '04'"});
    // The row without a location comes first and keeps the open (empty) name; a Null level-2 value takes the
    // level-1 name, split again at its "~"; a value without "~" keeps the reference seen before it.
    EXPECT_EQ(Names("Location", "Element"), "||| / Ground floor|L1|Walls|E1 / First~Rear|L2|Rear|First / "
                                            "Roof|L2|Roof|E2 / end|Location|Element");
    EXPECT_EQ(run.CurrentSort1Section->CurrName(), "Roof"); // the end changes nothing
}

// Only a level 0 row starts a new section; the rows below it keep its name until the next one. A
// heading's text is split at "~" too, so "X~Drainage" gives the reference X.
TEST_F(SectionNames, PrimaryCodeSectionsRunFromTopHeadingToTopHeading) {
    Item("01", 1, "Before any heading");
    Item("02", 0, "Groundworks");
    Item("02.01", 4, "Dig", "1", "m3");
    Item("03", 0, "X~Drainage");
    Item("03.01", 4, "Pipe", "1", "m");
    // Sets the name held before any heading is met. Row 01 has level 1, so it does not replace it
    // and still reports "Open".
    run.CurrentSort1Section->SetCurrName("Open");
    EXPECT_EQ(Names("Primary Code"),
              "Open||| / Groundworks||| / Groundworks||| / Drainage|X|| / Drainage|X|| / "
              "end|Primary Code|None");
}

TEST_F(SectionNames, WithoutSort1CollectionsTheWholeReportIsOneSection) {
    Item("01", 4, "a", "1", "m2");
    Run({"UPDATE tblMainData SET Location = 'L1~Ground floor'"});
    // Overrides the box ticked in SetUp. The row's Location is then not used: both levels say
    // "Bill " and the report heading, and the references stay empty.
    run.EditOptions().Dialog.SetState("chkCollSumm1", false);
    run.EditOptions().Dialog.SetText("txtReportHeading", "Phase 2");
    EXPECT_EQ(Names("Location", "Element"), "Bill Phase 2||Bill Phase 2| / end|Location|Element");

    ui::ScriptedAnswers answers;
    // Only levels 1 and 2 exist. Another number shows this message and gives an empty name.
    answers.Expect("Error in fnGetCurrentSection - invalid number", ui::vbOK);
    EXPECT_EQ(run.fnGetCurrentSection(3), "");
}

} // namespace
