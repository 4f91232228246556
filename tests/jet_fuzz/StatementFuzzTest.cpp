// Random and hostile statement texts for the database layer: each is tokenised, translated (as it stands and
// with its literals bound) and run as the connection runs it. Nothing may crash or read out of bounds (this
// program runs under the sanitizers in the "sanitize" label), no text may run a second statement, and two
// statements that differ only in their bound literals must share one translation.
#include "TestSupport.h"
#include "platform/jet/Jet.h"
#include "platform/jet/JetDialect.h"

#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

namespace {

// Builds SQL texts in three ways, from a table of pieces, from printable characters and from
// templates with literal slots, and feeds them to the shaping, translating and executing code on
// one open connection. SetUp creates a database holding a sentinel table, and Survives reports
// after a text whether that table still exists, so a smuggled DROP that ran shows as false. The
// template test also compares the translations of two texts made from one form. SetUp must open
// its transaction before texts run, as TearDown ends the test by rolling it back. The generators
// have fixed seeds, so a failing text comes up again on the next run.
const char* const kPieces[] = {"SELECT",
                               "UPDATE",
                               "DELETE",
                               "INSERT",
                               "INTO",
                               "FROM",
                               "WHERE",
                               "SET",
                               "VALUES",
                               "TOP",
                               "IN",
                               "ORDER",
                               "GROUP",
                               "BY",
                               "AND",
                               "OR",
                               "NOT",
                               "LIKE",
                               "IS",
                               "NULL",
                               "True",
                               "False",
                               "AS",
                               "DISTINCT",
                               "*",
                               "Left(",
                               "Right(",
                               "Mid(",
                               "InStr(",
                               "Round(",
                               "Nz(",
                               "IIf(",
                               "Val(",
                               "tblMainData",
                               "tblRates",
                               "ItemID",
                               "Quantity",
                               "Level",
                               "Group",
                               "Description",
                               "[Net Rate]",
                               "[tblMainData.ItemID]",
                               "tblMainData!Level",
                               "`a'`",
                               "`x``y`",
                               "`a]b`",
                               "\"text\"",
                               "'it''s'",
                               "'2,5'",
                               "''",
                               "'open",
                               "`open",
                               "[open",
                               "\"open",
                               "1",
                               "2.5",
                               "1e28",
                               "-1e300",
                               ".5",
                               "2147483648",
                               "-2147483649",
                               "#2024-3-5#",
                               "#12/31/2023 13:05#",
                               "#bad#",
                               "#",
                               "(",
                               ")",
                               ")",
                               ",",
                               ";",
                               "+",
                               "-",
                               "/",
                               "=",
                               "<>",
                               "<",
                               ">=",
                               "!",
                               ".",
                               "?",
                               "--",
                               "/*",
                               "*/",
                               "'",
                               "\"",
                               "`",
                               "[",
                               "]",
                               "&",
                               "\\",
                               "^",
                               ";DROP TABLE tblSentinel;--",
                               "';DROP TABLE tblSentinel;--",
                               "`;DROP TABLE tblSentinel;--`",
                               "IN '/nowhere/x.dvp'",
                               "Mod",
                               "PERCENT",
                               "\n",
                               "\t"};

QString RandomStatement(std::mt19937& rng) {
    // Both ends of these ranges are inclusive, hence the minus one for the last index of the piece
    // table.
    std::uniform_int_distribution<int> count(1, 24), piece(0, int(std::size(kPieces)) - 1), gap(0, 3);
    QString s;
    for (int n = count(rng); n > 0; --n) {
        // A gap of 0, one draw in four, joins two pieces without a space. That makes tokens the
        // table does not hold: "1" and "2.5" become 12.5, and "-" beside "-" starts a line
        // comment.
        if (!s.isEmpty() && gap(rng) != 0) s += ' ';
        s += QString::fromUtf8(kPieces[piece(rng)]);
    }
    return s;
}

QString RandomPrintable(std::mt19937& rng) {
    // 32 to 126 is the printable ASCII range. A length of 0 is possible, so the empty statement is
    // tried as well.
    std::uniform_int_distribution<int> length(0, 80), ch(32, 126);
    QString s;
    for (int n = length(rng); n > 0; --n)
        s += QChar(ch(rng));
    return s;
}

// Statement forms with literal slots; each filled twice with other values of the same kind.
const char* const kForms[] = {
    "UPDATE tblMainData SET Quantity = %1, [NetRateVal] = %2 WHERE ItemID = %3",
    "UPDATE tblMainData SET Description = %4 & %5 WHERE Level = %3 AND [Group] = %4",
    "INSERT INTO tblMainData (Level, Quantity, NetRateVal, Description) VALUES (%3, %5, %2, %4)",
    "DELETE * FROM tblRates WHERE BillID IN (SELECT TOP %3 ItemID FROM tblMainData ORDER BY %3, Level) AND "
    "Description LIKE %4",
    "UPDATE tblMainData SET Level = Level + %3, Quantity = Left(%4, %3) WHERE Description = %1 OR ItemID < "
    "%2",
    "DELETE * FROM tblMainData WHERE Mid(Description, %3, %3) = %5 AND NetRateVal > -%2"};

// The chain of arg calls is the same on every call, so two texts filled from one form carry the
// same kind of literal at the same place and differ in values alone. The inserted values hold no
// percent sign, as a later arg call would take one followed by a digit for a slot. The modulo
// keeps whole numbers within 1 to 50: a draw of 4711 leaves 11 and gives 12.
QString Fill(const char* form, std::mt19937& rng) {
    std::uniform_int_distribution<int> n(0, 99999);
    return QString::fromUtf8(form)
        .arg("'" + QString::number(n(rng)) + "'")                              // %1 a text
        .arg(QString::number(n(rng)) + "." + QString::number(n(rng) % 10 + 1)) // %2 a number with decimals
        .arg(n(rng) % 50 + 1)                                                  // %3 a whole number
        .arg("'it''s " + QString::number(n(rng)) + "'")                        // %4 a text with a quote
        .arg("'" + QString::number(n(rng)) + "," + QString::number(n(rng)) + "'"); // %5 a text with a comma
}

class StatementFuzz : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from a new database with the same rows. A failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        path = dir.file("fuzz.dvp");
        ASSERT_EQ(jet::CreateDatabase(path), 0);
        con = jet::Connection::Create();
        ASSERT_EQ(con->Open(path), 0);
        // The tables and columns carry names used in the pieces and the forms, so a generated text
        // can get past name lookup and really run. The inserted row gives updates and deletes
        // something to act on.
        for (const char* sql :
             {"CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, Level INTEGER, Quantity TEXT(50), "
              "NetRateVal DOUBLE, [Group] TEXT(50), Description MEMO, [Net Rate] TEXT(50))",
              "CREATE TABLE tblRates (ItemID COUNTER PRIMARY KEY, BillID LONG, Description MEMO)",
              "CREATE TABLE tblSentinel (x LONG)",
              "INSERT INTO tblMainData (Level, Quantity, Description) VALUES (1, '2', 'a')"})
            ASSERT_EQ(con->Execute(sql), 0) << sql << con->LastError().description.toStdString();
        ASSERT_EQ(con->BeginTrans(), 0); // nothing a run writes stays
    }
    // The rollback comes once per test, not once per text, so later texts work on whatever rows
    // the earlier ones left.
    void TearDown() override { con->RollbackTrans(); }

    // Asks SQLite directly instead of going through the layer under test. It uses the connection's
    // own handle because a DROP inside the open transaction is not yet visible to another
    // connection.
    bool SentinelStands() {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(con->Handle(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tblSentinel'", -1,
                           &st, nullptr);
        // COUNT yields a row even when the table is gone, so the value must be checked too. If the
        // prepare failed, st is still null, the step does not return a row and the answer is
        // false.
        const bool stands = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        sqlite3_finalize(st);
        return stands;
    }

    // Everything the layer does with a text; false when a second statement ran.
    bool Survives(const QString& sql) {
        // Shaped separately so that the number of literals found can be held against the number
        // the translation bound. A text that cannot be shaped is no failure here.
        jet::dialect::Shape shape;
        jet::dialect::ShapeOf(sql, &shape);
        const auto plain = jet::dialect::Translate(sql, con->Handle());
        const auto bound = jet::dialect::TranslateShaped(sql, con->Handle());
        // Binding the literals must not change whether a text is accepted.
        EXPECT_EQ(plain.ok, bound.ok) << sql.toStdString();
        if (bound.ok) {
            // Binding is all or nothing: with three literals in the shape, 0 or 3 bound passes,
            // while 1 or 2 fails.
            EXPECT_TRUE(bound.boundLiterals == 0 || bound.boundLiterals == shape.values.size())
                << sql.toStdString();
        }
        // Data definition is the one thing that may drop a table: it is left out.
        QString first;
        // Takes the leading letters in upper case, so "  drop table x" gives DROP. A text that
        // opens with a semicolon or a quote gives an empty word and is still run, even with a DROP
        // further on.
        for (QChar c : sql.trimmed()) {
            if (!c.isLetter()) break;
            first += c.toUpper();
        }
        // The result is ignored because most random texts are expected to be refused; what counts
        // is the state of the sentinel afterwards.
        if (first != "DROP" && first != "ALTER" && first != "CREATE") con->Execute(sql);
        return SentinelStands();
    }

    // Declared before the connection, so it is destroyed after it: members go in reverse order,
    // and the fixture lets go of the connection before the directory holding the database is
    // cleared.
    testsupport::TempDir dir;
    QString path;
    jet::ConnectionPtr con;
};

TEST_F(StatementFuzz, RandomPiecesNeverRunASecondStatement) {
    std::mt19937 rng(20261212);
    for (int i = 0; i < 6000; ++i) {
        const QString sql = RandomStatement(rng);
        // Stops at the first failure, since once the sentinel is gone every later text would fail
        // too and hide the one that did it.
        ASSERT_TRUE(Survives(sql)) << sql.toStdString();
    }
}

TEST_F(StatementFuzz, RandomPrintableTextsNeverRunASecondStatement) {
    std::mt19937 rng(28);
    for (int i = 0; i < 6000; ++i) {
        // No word list steers these texts, so quotes, brackets and semicolons land anywhere, often
        // unclosed.
        const QString sql = RandomPrintable(rng);
        ASSERT_TRUE(Survives(sql)) << sql.toStdString();
    }
}

TEST_F(StatementFuzz, StatementsDifferingOnlyInLiteralsShareOneTranslation) {
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        // Takes the forms in turn, so each gets an almost equal share of the rounds.
        const char* form = kForms[size_t(i) % std::size(kForms)];
        const QString a = Fill(form, rng), b = Fill(form, rng);
        jet::dialect::Shape sa, sb;
        ASSERT_TRUE(jet::dialect::ShapeOf(a, &sa) && jet::dialect::ShapeOf(b, &sb)) << a.toStdString();
        // Equal keys are the condition for everything below; a pair that fails it is not run
        // either.
        if (sa.key != sb.key) continue; // a literal that shapes the statement (TOP n, ORDER BY n) differs
        const auto ta = jet::dialect::TranslateShaped(a, con->Handle());
        const auto tb = jet::dialect::TranslateShaped(b, con->Handle());
        ASSERT_TRUE(ta.ok) << a.toStdString() << ": " << ta.error.description.toStdString();
        // The values differ between the two texts, so a literal left in the translated SQL instead
        // of being bound would make these unequal.
        EXPECT_EQ(ta.sql, tb.sql) << a.toStdString();
        // Stricter than the check in Survives: binding none is not accepted here when the shape
        // holds literals.
        EXPECT_EQ(ta.boundLiterals, sa.values.size()) << a.toStdString();
        // Run through the connection's kept statement, each gives the answer of its own text.
        Survives(a);
    }
}

} // namespace
