// The calculation check: what it corrects, what it leaves alone, what it logs, and how it stops.

#include "calc/mdlGlobalCheck.h"
#include "check_fixture.h"
#include "platform/ui/ScriptedAnswers.h"

#include <sqlite3.h>

namespace {

// Each test builds a small bill with Item and Dim, runs the check through Check, and reads the
// tables back as text. A dimension row counts TimesInVal x A x B x C towards its item's Quantity,
// with dimensions that are not given counting as 1. Items often start with figures that disagree
// with their rows, so that a result shows whether the quantity was recomputed or left alone.
class CheckTest : public checkfx::BillTest {
protected:
    // Gathers the lines of one run in the order they are logged. A run that finishes gives at
    // least two, the start and the finish, so a size of 2 means that no correction was reported,
    // not that nothing was written.
    QStringList Check() {
        QStringList log;
        CheckCalculations(true, [&](const QString& line) { log << line; });
        return log;
    }
    // The two fields come back joined by "|" as they are stored, so "12.50|12.5" tells apart texts
    // that are equal as numbers.
    QString Quantities(qint32 item) {
        return Row("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = " +
                   QString::number(item));
    }
    QString Value(const QString& sql) { return Row(sql); }
};

// The rows agree with their items: 2 x 2 x 3 = 12 and 2.5 x 5 = 12.5. The text "12.50" has to
// survive, because it reads as the same number and no row needs correcting.
TEST_F(CheckTest, ConsistentBillWritesNothingAndLogsOnlyStartAndFinish) {
    const qint32 a = Item("A1", "Walls", "m2", "12", "12", "5.50", 5.5);
    Dim(a, "2", 2, 2, 3);
    const qint32 b = Item("A2", "Steel", "t", "12.50", "12.5", "", QVariant());
    Dim(b, "2..5", 2.5, 5);
    Item("A3", "Heading", "", QVariant(), QVariant(), QVariant(), 0.0);
    const QString dump = "SELECT * FROM tblMainData ORDER BY ItemID";
    // Both tables are copied whole before the run, so a write to a field the test does not name
    // shows up as well.
    const QStringList items = Rows(dump), dims = Rows("SELECT * FROM tblCalculations ORDER BY DimID");

    const QStringList log = Check();
    // An assertion that ends the test, because the lines below index into the log and must not run
    // on a shorter one.
    ASSERT_EQ(log.size(), 2) << log.join("\n").toStdString();
    EXPECT_TRUE(log[0].startsWith("Start of calculation check at "));
    EXPECT_TRUE(log[1].startsWith("Finished checking at "));
    EXPECT_EQ(Rows(dump), items);
    EXPECT_EQ(Rows("SELECT * FROM tblCalculations ORDER BY DimID"), dims);
}

// The stored 5 becomes 2+4 = 6, and the quantity is summed over both rows of the item: 6 x 2 + 1 x
// 3 = 15. The row that was right already has to be counted too.
TEST_F(CheckTest, WrongTimesInValIsCorrectedAndTheQuantityRecomputed) {
    const qint32 item = Item("B1", "Blockwork", "m2", "7", "7");
    const qint32 row = Dim(item, "2+4", 5, 2, 1);
    Dim(item, "1", 1, 3, 1);

    const QStringList log = Check();
    EXPECT_EQ(Value("SELECT TimesInVal FROM tblCalculations WHERE DimID = " + QString::number(row)), "6");
    EXPECT_EQ(Quantities(item), "15|15");
    // Start, the corrected item, the error line and the finish.
    ASSERT_EQ(log.size(), 4) << log.join("\n").toStdString();
    EXPECT_EQ(log[1], "B1 Blockwork");
    EXPECT_EQ(log[2], "Errors detected and corrected");
    EXPECT_TRUE(log[3].startsWith("Finished checking at "));
}

TEST_F(CheckTest, AnIdPast32BitsIsNotTakenForAnother) {
    // A file written elsewhere holds an item numbered 2^32 + 1, which cut to 32 bits would be item 1.
    const qint32 small = Item("A", "Small", "nr", "2", "2");
    // The test proves something only if the small item really has the number that 2^32 + 1 is cut
    // to.
    ASSERT_EQ(small, 1);
    Dim(small, "2", 2);
    const qint64 big = 4294967297;
    // SQLite's CHECK constraints are put aside for this one insert and restored straight after it,
    // so that the rest of the test runs under the table's usual rules.
    ASSERT_EQ(
        sqlite3_exec(con()->Handle(), "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr),
        SQLITE_OK);
    Run("INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Units, Quantity, "
        "[Actual Quantity]) VALUES (?, 'B', 5, 'Big', 'nr', '0', '0')",
        {big});
    ASSERT_EQ(
        sqlite3_exec(con()->Handle(), "PRAGMA ignore_check_constraints = OFF", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The stored 1 is wrong for "7", which forces a recomputation. With a cut identifier the 7
    // would land on item 1, whose quantity must stay 2.
    Run("INSERT INTO tblCalculations (ItemID, TimesIn, TimesInVal, A, B, C) VALUES (?, '7', 1, 1, 1, 1)",
        {big});

    Check();
    EXPECT_EQ(Rows("SELECT ItemID, Quantity, [Actual Quantity] FROM tblMainData ORDER BY ItemID"),
              (QStringList{"1|2|2", "4294967297|7|7"}));
}

// Either text has to read as 1.5 under either separator, giving 1.5 x 6 = 9 as stored. Were the
// comma or the point taken for a thousands mark, the timesing would become 15 and the quantity 90.
TEST_F(CheckTest, TimesingStoredUnderAnotherNumberFormatKeepsItsValue) {
    // Written where "." is the decimal separator, checked where it is ",", and the other way round.
    const qint32 point = Item("A", "Point", "nr", "9", "9");
    Dim(point, "1.5", 1.5, 6);
    const qint32 comma = Item("B", "Comma", "nr", "9", "9");
    Dim(comma, "1,5", 1.5, 6);
    const QString dump = "SELECT ItemID, Quantity, [Actual Quantity] FROM tblMainData ORDER BY ItemID";
    const QStringList before = Rows(dump);
    for (QChar decimal : {QChar(','), QChar('.')}) {
        vb::SetNumberSeparators(decimal);
        const QStringList log = Check();
        EXPECT_EQ(log.size(), 2) << log.join("\n").toStdString();
        EXPECT_EQ(Rows(dump), before);
        EXPECT_EQ(Rows("SELECT TimesInVal FROM tblCalculations ORDER BY DimID"), (QStringList{"1.5", "1.5"}));
    }
}

// The stored quantity of 1 disagrees on purpose with the 2.5 x 2 = 5 of its row. It therefore
// stays 1 where the timesing is accepted and turns to 5 only where the timesing is corrected:
// 2.4985 is 0.0015 away, 2.4995 only 0.0005.
TEST_F(CheckTest, TolerancesOfTheTimesingValue) {
    struct Case {
        const char* timesIn;
        double stored;
        const char* value;
        const char* quantity;
    } cases[] = {{"2..5", 2.5, "2.5", "1|1"},        // ".." reads as "."
                 {"2..5", 2.4985, "2.5", "5|5"},     // beyond 0.001: corrected, quantity recomputed
                 {"2..5", 2.4995, "2.4995", "1|1"}}; // within 0.001: left alone
    for (const Case& c : cases) {
        // Clears the row of the case before. Its item stays behind, but without rows the check
        // leaves it alone.
        Run("DELETE * FROM tblCalculations");
        const qint32 item = Item("C1", "Case", "m", "1", "1");
        const qint32 row = Dim(item, c.timesIn, c.stored, 2);
        Check();
        EXPECT_EQ(Value("SELECT TimesInVal FROM tblCalculations WHERE DimID = " + QString::number(row)),
                  c.value)
            << c.stored;
        EXPECT_EQ(Quantities(item), c.quantity) << c.stored;
    }
}

// The two fields are compared as numbers, not as texts: 12.5 matches "12.50" and is kept, while 10
// does not and is replaced by the quantity's text, trailing zero included.
TEST_F(CheckTest, ActualQuantityFollowsQuantityText) {
    const qint32 same = Item("D1", "Same", "t", "12.50", "12.5");
    Dim(same, "1", 1, 12.5);
    const qint32 differs = Item("D2", "Differs", "t", "12.50", "10");
    Dim(differs, "1", 1, 12.5);
    Check();
    EXPECT_EQ(Quantities(same), "12.50|12.5");
    EXPECT_EQ(Quantities(differs), "12.50|12.50");
}

// A quantity the older spreadsheet import stored with a thousands comma keeps the Actual Quantity it is
// priced at: "1,234" beside 1234, and a "%" item's "1,500" beside 15, as does one a decimal-comma machine
// stored ("1.234,5" beside 1234.5). Beside an Actual Quantity that is neither reading, the text is copied
// as any other.
TEST_F(CheckTest, GroupedQuantitiesKeepTheirActualQuantity) {
    // The dimensions match the grouped readings and their timesings are right, so no quantity is
    // recomputed and only the comparison with the Actual Quantity is at work. For the "%" item the
    // grouped 1,500 is divided by 100, which gives the 15 beside it.
    const struct {
        const char *units, *quantity, *actual, *dimension, *after;
    } cases[] = {{"m", "1,234", "1234", "1234", "1,234|1234"},
                 {"%", "1,500", "15", "1500", "1,500|15"},
                 {"m", "1.234,5", "1234.5", "1234.5", "1.234,5|1234.5"},
                 {"m", "1,234", "5", "1234", "1,234|1,234"}};
    std::vector<qint32> items;
    for (const auto& c : cases) {
        items.push_back(Item("K", "Grouped", c.units, c.quantity, c.actual));
        Dim(items.back(), c.dimension, QString(c.dimension).toDouble());
    }
    // One run covers all the cases; the results are then matched to them by position.
    Check();
    for (size_t k = 0; k < items.size(); ++k)
        EXPECT_EQ(Quantities(items[k]), cases[k].after) << cases[k].units << " " << cases[k].actual;
}

// A "%" item holds a hundredth of its Quantity as its Actual Quantity: 10 beside 0.1, 12.5 beside
// 0.125.
TEST_F(CheckTest, PercentItemsAreCorrectedOnlyWhereTheyDisagree) {
    // Right as stored: nothing is written, logged or counted, run after run.
    const qint32 right = Item("E1", "Contingency", "%", "10", "0.1");
    Dim(right, "10", 10);
    // The second run would show a correction that never settles and is made again each time.
    for (int run = 0; run < 2; ++run) {
        const QStringList log = Check();
        EXPECT_EQ(log.size(), 2) << log.join("\n").toStdString();
    }
    EXPECT_EQ(Quantities(right), "10|0.1");

    // An Actual Quantity that is not a hundredth of Quantity is put right quietly, in "." form.
    vb::NumberSeparatorsScope comma(QChar(','), QChar('.'));
    const qint32 actual = Item("E2", "Overheads", "%", "12.5", "12.5");
    Dim(actual, "12.5", 12.5);
    // The size stays 2 although the Actual Quantity is rewritten: bringing it into line with
    // Quantity is not logged, unlike a wrong timesing.
    EXPECT_EQ(Check().size(), 2);
    EXPECT_EQ(Quantities(actual), "12.5|0.125");

    // A wrong timesing recomputes the quantity: stored in "." form under a decimal comma too.
    const qint32 wrong = Item("E3", "Fees", "%", "10", "0.1");
    Dim(wrong, "12.13", 10);
    const QStringList log = Check();
    // The two items before this one are right by now, so the only item named is the one whose
    // timesing was stored as 10 instead of 12.13.
    ASSERT_EQ(log.size(), 4) << log.join("\n").toStdString();
    EXPECT_EQ(log[1], "E3 Fees");
    EXPECT_EQ(log[2], "Errors detected and corrected");
    EXPECT_EQ(Quantities(wrong), "12.13|0.1213");
}

// The timesings are right here, so it is the conversion of A and B from text that makes the check
// recompute the quantity and name the item.
TEST_F(CheckTest, DimensionsStoredAsTextBecomeNumbers) {
    // Left by an older run that stored the typed text: the sum read "12,5" as 12.
    const qint32 item = Item("E4", "Slab", "m2", "103.13", "103.13");
    const qint32 row = Dim(item, "1", 1, QStringLiteral("12,5"), QStringLiteral("8,25"));
    const qint32 plain = Dim(item, "1", 1, QStringLiteral("2.5"), 2.0);
    const QStringList log = Check();
    EXPECT_EQ(log.size(), 4) << log.join("\n").toStdString();
    EXPECT_EQ(Value("SELECT A, B FROM tblCalculations WHERE DimID = " + QString::number(row)), "12.5|8.25");
    EXPECT_EQ(Value("SELECT A, B FROM tblCalculations WHERE DimID = " + QString::number(plain)), "2.5|2");
    // 12.5 x 8.25 + 2.5 x 2 = 103.125 + 5. The sum is taken by the database itself, which proves
    // that the fields now hold numbers it can multiply; the item's quantity is this sum rounded to
    // 108.
    EXPECT_EQ(Value("SELECT SUM(TimesInVal * A * B * C) FROM tblCalculations"), "108.125");
    EXPECT_EQ(Quantities(item), "108|108");
    EXPECT_EQ(Check().size(), 2) << "nothing is left to correct";
}

// A recomputed quantity is written without padding zeros, whereas a text such as "12.50" that
// needed no recomputing keeps the form it had.
TEST_F(CheckTest, RecomputedQuantityIsStoredAsItsShortestText) {
    const qint32 item = Item("F1", "Rebar", "t", "0", "0");
    Dim(item, "12.5", 0);
    Check();
    EXPECT_EQ(Quantities(item), "12.5|12.5");
}

TEST_F(CheckTest, NumbersAreStoredInPointFormWhateverTheUsersFormat) {
    // The second separator is neither point nor comma, yet "2,5" still has to read as 2.5 and the
    // results, 2.5 and 2.5 x 5 = 12.5, still have to be written with a point.
    for (QChar decimal : {QChar(','), QChar(0x066B)}) {
        vb::NumberSeparatorsScope user(decimal, QChar());
        const qint32 item = Item("F2", "Rebar", "t", "0", "0");
        const qint32 row = Dim(item, "2,5", 0, 5);
        Check();
        EXPECT_EQ(Value("SELECT TimesInVal FROM tblCalculations WHERE DimID = " + QString::number(row)),
                  "2.5");
        EXPECT_EQ(Quantities(item), "12.5|12.5");
        // Leaves the next pass with only its own row to check.
        Run("DELETE FROM tblCalculations");
    }
}

// NetRateVal is brought to the number that the Net Rate text starts with: "4 each" gives 4, ".5"
// gives 0.5, and "12,50" gives 12.5 rather than 1250. A NetRateVal of Null stays Null even beside
// a rate of 12.50.
TEST_F(CheckTest, NumericRateFollowsNetRate) {
    const qint32 comma = Item("G1", "Comma", "m", "1", "1", "12,50", 1250.0);
    const qint32 same = Item("G2", "Same", "m", "1", "1", "12.50", 12.5);
    const qint32 empty = Item("G3", "Empty", "m", "1", "1", "12.50", QVariant());
    const qint32 signed_ = Item("G4", "Signed", "m", "1", "1", "-7.25", 3.0);
    const qint32 point = Item("G5", "Point", "m", "1", "1", ".5", 3.0);
    const qint32 words = Item("G6", "Words", "m", "1", "1", "4 each", 3.0);
    const qint32 zero = Item("G7", "Zero", "m", "1", "1", "0", 3.0);
    const qint32 plus = Item("G8", "Plus", "m", "1", "1", "+2", 3.0);
    // Reads back with 15 significant digits, so the last two decimals, 89, come out rounded to 9.
    const qint32 digits = Item("G9", "Digits", "m", "1", "1", "1234567.123456789", 3.0); // 16 digits
    for (qint32 item : {comma, same, empty, signed_, point, words, zero, plus, digits})
        Dim(item, "1", 1);
    const QStringList log = Check();
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(signed_)),
              "-7.25");
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(point)), "0.5");
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(words)), "4");
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(zero)), "0");
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(plus)), "2");
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(digits)),
              "1234567.12345679");
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(comma)), "12.5");
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(same)), "12.5");
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(empty)), "<null>");
    EXPECT_EQ(log.size(), 2); // rates are neither counted nor logged
}

// Both items start with the same figures and differ only in having a row. That row agrees with
// Quantity, so K2's changes come from comparing the fields with each other: Actual Quantity goes
// from 9 to 4 and the rate from 7 to 3.
TEST_F(CheckTest, AnItemWithoutDimensionRowsIsLeftAsItIs) {
    // Its Actual Quantity and NetRateVal disagree with Quantity and Net Rate, as those of the item beside
    // it do; only the one with rows is the check's to correct.
    const qint32 without = Item("K1", "Lump sum", "m", "4", "9", "3.00", 7.0);
    const qint32 with = Item("K2", "Measured", "m", "4", "9", "3.00", 7.0);
    Dim(with, "1", 1, 4);
    const QStringList log = Check();
    EXPECT_EQ(Quantities(without), "4|9");
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(without)), "7");
    EXPECT_EQ(Quantities(with), "4|4");
    EXPECT_EQ(Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(with)), "3");
    EXPECT_EQ(log.size(), 2) << log.join("\n").toStdString();
}

// Only a unit that is an empty text is cleared. The clearing has to come before the rates are
// brought into line with Net Rate: done afterwards, it would leave H1 at 0 instead of 12.5.
TEST_F(CheckTest, UnitlessRowsLoseTheirRateOutsideCostPlanMode) {
    const qint32 heading = Item("H", "Trade heading", "", QVariant(), QVariant(), "", 250.0);
    // An empty unit with a rate of its own and measured rows; a unit of Null and a blank unit are units
    // the clearing leaves alone.
    const qint32 rated = Item("H1", "Rated", "", "1", "1", "12.50", QVariant());
    Dim(rated, "1", 1);
    const qint32 nullUnit = Item("H2", "No unit", QVariant(), "1", "1", "3", 3.0);
    const qint32 blank = Item("H3", "Blank unit", " ", "1", "1", "4", 4.0);
    const auto rates = [&] {
        QStringList out;
        for (qint32 item : {heading, rated, nullUnit, blank})
            out << Value("SELECT NetRateVal FROM tblMainData WHERE ItemID = " + QString::number(item));
        return out.join(' ');
    };
    // CostPlanOn is a global that the check reads, so the test sets it before each run and leaves
    // it off at the end. The cost plan run comes first because the other one overwrites the rates.
    CostPlanOn = true;
    CheckCalculations(false);
    EXPECT_EQ(rates(), "250 <null> 3 4");
    CostPlanOn = false;
    CheckCalculations(false);
    EXPECT_EQ(rates(), "0 12.5 3 4");
}

// A line's Result follows its Calculation, and the name's Value is the sum of its lines: 2*3 = 6
// stays, 5 becomes 4, and the total goes from 11 to 10. None of this is logged.
TEST_F(CheckTest, SideCastLinesAndTotals) {
    Run("INSERT INTO tblWasteNames (Description, [Value]) VALUES ('Perimeter', 11)");
    const qint32 cast = qint32(con()->LastInsertId());
    Run("INSERT INTO tblWasteCalcs (LinkID, Calculation, Result) VALUES (?, '2*3', 6)", {cast});
    Run("INSERT INTO tblWasteCalcs (LinkID, Calculation, Result) VALUES (?, '4', 5)", {cast});
    const QStringList log = Check();
    EXPECT_EQ(Rows("SELECT Result FROM tblWasteCalcs ORDER BY ItemID"), QStringList({"6", "4"}));
    EXPECT_EQ(Value("SELECT [Value] FROM tblWasteNames"), "10");
    EXPECT_EQ(log.size(), 2);
}

// Rows are checked in the order they were added. The first item is corrected before the fault and
// keeps its 3, while the one after the fault is never reached and stays at 0.
TEST_F(CheckTest, UnevaluableTimesingStopsWithItsTextKeepingEarlierCorrections) {
    const qint32 first = Item("J1", "First", "m", "0", "0");
    Dim(first, "3", 0);
    const qint32 bad = Item("J2", "Bad", "m", "1", "1");
    Dim(bad, "abc", 1);
    const qint32 after = Item("J3", "After", "m", "0", "0");
    Dim(after, "4", 0);

    // The message has to be scripted before the run, as the check puts it up while it works;
    // Remaining then shows that it did appear.
    ui::ScriptedAnswers answers;
    answers.Expect("Error evaluating 'abc' as a constant.", ui::vbOK);
    const QStringList log = Check();
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Quantities(first), "3|3");
    EXPECT_EQ(Quantities(after), "0|0");
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1], "J1 First"); // no finishing line
}

// Unlike "abc", a timesing of "-" or "--" reads as 0 and raises no message. The first item
// therefore sums to 0 x 5 + 3 = 3, as stored, and the side cast's line and total both drop from 9
// to 0.
TEST_F(CheckTest, AStoredTimesingOfSignsAloneCountsZeroAndTheCheckGoesOn) {
    // Older bills hold such rows; they are refused only as they are typed.
    const qint32 dash = Item("S1", "Dash", "m", "3", "3");
    Dim(dash, "-", 0, 5);
    Dim(dash, "3", 3);
    const qint32 dashes = Item("S2", "Dashes", "m", "2", "2");
    const qint32 wrong = Dim(dashes, "--", 2);
    const qint32 after = Item("S3", "After", "m", "0", "0");
    Dim(after, "4", 0);
    Run("INSERT INTO tblWasteNames (Description, [Value]) VALUES ('Perimeter', 9)");
    const qint32 cast = qint32(con()->LastInsertId());
    Run("INSERT INTO tblWasteCalcs (LinkID, Calculation, Result) VALUES (?, '-', 9)", {cast});

    ui::ScriptedAnswers answers; // no question is expected
    const QStringList log = Check();
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Quantities(dash), "3|3");
    EXPECT_EQ(Value("SELECT TimesInVal FROM tblCalculations WHERE DimID = " + QString::number(wrong)), "0");
    EXPECT_EQ(Quantities(dashes), "0|0");
    EXPECT_EQ(Quantities(after), "4|4");
    EXPECT_EQ(Value("SELECT Result FROM tblWasteCalcs"), "0");
    EXPECT_EQ(Value("SELECT [Value] FROM tblWasteNames"), "0");
    // Start, two items, the error line and the finish. S1 is not named, since its stored 0 was
    // right already.
    ASSERT_EQ(log.size(), 5) << log.join("\n").toStdString();
    EXPECT_EQ(log.mid(1, 2), QStringList({"S2 Dashes", "S3 After"}));
    EXPECT_TRUE(log[4].startsWith("Finished checking at "));
}

// The stop must not leave a corrected item with a partial sum: 3 x 2 + 2 x 1.5 + 4 x 0.5 = 11. The
// last row goes in with its stored 4, as its "5" was never evaluated; using that would give 11.5.
TEST_F(CheckTest, AStoppedCheckRecomputesQuantitiesFromAllTheItemsRows) {
    // The item's rows lie on both sides of the row that stops the check, between another item's rows.
    const qint32 item = Item("M1", "Spread", "m", "0", "0");
    const qint32 other = Item("M2", "Other", "m", "2", "2");
    Dim(item, "3", 1, 2);                       // corrected: 3 x 2
    Dim(other, "2", 2);                         // right as it is
    Dim(item, "1", 1, QVariant());              // incomplete: counts nothing
    Dim(item, "2", 2, 1, 1, 1.5);               // right as it is: 2 x 1.5
    Dim(other, "abc", 0);                       // stops the check
    const qint32 late = Dim(item, "5", 4, 0.5); // never checked: its stored 4 x 0.5

    ui::ScriptedAnswers answers;
    answers.Expect("Error evaluating 'abc' as a constant.", ui::vbOK);
    Check();
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Quantities(item), "11|11");
    EXPECT_EQ(Quantities(other), "2|2");
    EXPECT_EQ(Value("SELECT TimesInVal FROM tblCalculations WHERE DimID = " + QString::number(late)), "4");
}

// The sum is 1 x 2 + 1 x 3 + 2 x 5 = 15. Counting the corrected row at its old timesing of 1 would
// give 10, and dropping the rows passed over before it would give 10 as well.
TEST_F(CheckTest, ARowCorrectedAfterRowsLeftAloneIsSummedWithItsOwnNewValue) {
    // Rows right as they are come before it, of its item and of another between them.
    const qint32 item = Item("Q1", "Piers", "nr", "0", "0");
    const qint32 other = Item("Q2", "Other", "nr", "3", "3");
    Dim(item, "1", 1, 2);                    // right: 1 x 2
    Dim(other, "3", 3);                      // right
    Dim(item, "1", 1, 3);                    // right: 1 x 3
    const qint32 row = Dim(item, "2", 1, 5); // corrected: 2 x 5
    Dim(other, "1", 1, 0);                   // right
    Check();
    EXPECT_EQ(Value("SELECT TimesInVal FROM tblCalculations WHERE DimID = " + QString::number(row)), "2");
    EXPECT_EQ(Quantities(item), "15|15");
    EXPECT_EQ(Quantities(other), "3|3");
}

// A fault inside a longer expression does not stop the check; it only leaves its note in
// LastErrorText. The repeated text must leave its note again, or "abc" would remain as the last
// one. The final "4" is evaluated without a fault and must not clear the note.
TEST_F(CheckTest, TheLastTimesingFaultIsLeftAsTheEvaluatorLeavesIt) {
    const qint32 item = Item("N1", "Faults", "m", "2", "2");
    Dim(item, "(2)+(3", 0, 1);  // reads as 0, noting "(3"
    Dim(item, "1+abc+2", 2, 1); // reads as 2, noting "abc"
    Dim(item, "(2)+(3", 0, 1);  // the same text again notes the same
    Dim(item, "4", 4, 0);
    LastErrorText = "before";
    Check();
    EXPECT_EQ(LastErrorText, "Error evaluating (3");
    EXPECT_EQ(Quantities(item), "2|2");
}

// A row lacking a dimension still gets its timesing corrected but adds nothing, so the stored 5
// falls to 0. A Null timesing gets the value 0.
TEST_F(CheckTest, IncompleteRowsAndOrphansDoNotStopTheCheck) {
    const qint32 incomplete = Item("K1", "No dimensions", "m", "5", "5");
    Dim(incomplete, "2", 0, QVariant(), 1);
    Dim(incomplete, QVariant(), QVariant());
    // No item has this number. The row's timesing is corrected all the same, and the missing item
    // must not keep the check from reaching the rows after it.
    const qint32 orphan = Dim(9999, "7", 0);
    const qint32 later = Item("K2", "Later", "m", "0", "0");
    Dim(later, "4", 0);

    Check();
    EXPECT_EQ(Quantities(incomplete), "0|0");
    EXPECT_EQ(Rows("SELECT TimesIn, TimesInVal FROM tblCalculations WHERE ItemID = " +
                   QString::number(incomplete) + " ORDER BY DimID"),
              QStringList({"2|2", "<null>|0"}));
    EXPECT_EQ(Value("SELECT TimesInVal FROM tblCalculations WHERE DimID = " + QString::number(orphan)), "7");
    EXPECT_EQ(Quantities(later), "4|4");
}

// With the table gone the check puts up its message and, answered No, ends without a finishing
// line: the log holds one line only.
TEST_F(CheckTest, ProjectWithoutDimensionTableIsReported) {
    Run("DROP TABLE tblCalculations");
    ui::ScriptedAnswers answers;
    answers.Expect("Unable to connect to the tblCalculation recordset. Please try again.", ui::vbNo);
    const QStringList log = Check();
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(log.size(), 1);
}

} // namespace
