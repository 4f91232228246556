// The older engine's functions as SQL functions, and the number conversions behind translated statements.

#include "platform/jet/JetDialect.h"
#include "platform/jet/JetFunctions.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Tries expressions by translating "SELECT" plus the expression and running the result on an
// in-memory SQLite database that has the functions registered. Eval turns the outcome into a text,
// failures included, so most tests are tables of expressions and expected texts. Number conversion
// depends on the default locale and on the layer's decimal separator, both of which outlast a
// test, so SetUp sets them and TearDown resets them.
class JetFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // A null QChar sets no separator of its own, so conversions follow the default locale
        // until a test names one.
        jet::SetDecimalSeparator(QChar());
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        jet::RegisterJetFunctions(db_);
    }
    void TearDown() override {
        sqlite3_close(db_);
        jet::SetDecimalSeparator(QChar());
        QLocale::setDefault(QLocale::c());
    }

    // The value of one expression, translated as a statement would be: "NULL", "ERROR" or the value as text.
    std::string Eval(const QString& expr) {
        const auto t = jet::dialect::Translate("SELECT " + expr);
        // Failures to translate or prepare come back under a prefix of their own, so a failed
        // comparison shows which stage refused the expression.
        if (!t.ok) return "TRANSLATE: " + t.error.description.toStdString();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, t.sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return "PREPARE: " + std::string(sqlite3_errmsg(db_));
        // Reals are written with 15 significant digits, so 10.0 reads "10" and 0.1 + 0.2 reads
        // "0.3". A whole number and an equal real therefore look alike here.
        std::string out;
        if (sqlite3_step(st) != SQLITE_ROW)
            out = "ERROR";
        else if (sqlite3_column_type(st, 0) == SQLITE_NULL)
            out = "NULL";
        else if (sqlite3_column_type(st, 0) == SQLITE_FLOAT)
            out = QString::number(sqlite3_column_double(st, 0), 'g', 15).toStdString();
        else
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The column's text belongs to the statement, so it is copied into out before this call. A
        // statement left open would also make sqlite3_close refuse to close the database.
        sqlite3_finalize(st);
        return out;
    }

    sqlite3* db_ = nullptr;
};

TEST_F(JetFunctions, BehaveAsTheEngineDid) {
    // Halves go to the even neighbour: CInt(2.5) is 2, CInt(3.5) is 4. Int goes down and Fix
    // towards zero, so -2.5 gives -3 and -2. Val stops at a comma and gives 12 for '12,5', where
    // CDbl gives 12.5. An expected "" means an empty text; a Null is written "NULL".
    const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"IIf(1 > 2, 'a', 'b')", "b"},
        {"IIf(NULL, 'a', 'b')", "b"},
        {"IIf('3', 'a', 'b')", "a"},
        {"Nz(NULL, 5)", "5"},
        {"Nz(NULL)", ""},
        {"Nz('x', 5)", "x"},
        {"Val(' 12.5 cm')", "12.5"},
        {"Val('1 2 3')", "123"},
        {"Val('12,5')", "12"},
        {"Val('abc')", "0"},
        {"Val('&H1F')", "31"},
        {"Val('-1.5E2x')", "-150"},
        {"Str(12.5)", " 12.5"},
        {"Str(-3)", "-3"},
        {"Format(1234.5, '#,##0.00')", "1,234.50"},
        {"Format(3, '00')", "03"},
        {"Format(0.5, 'Percent')", "50.00%"},
        {"Format(2.5, 'Fixed')", "2.50"},
        {"Format(1234567.891, 'Standard')", "1,234,567.89"},
        {"Format(-1.5, '0.0;(0.0)')", "(1.5)"},
        {"Format(0, '0.0;(0.0);\"nil\"')", "nil"},
        {"Format('2024-03-05 14:07:00', 'dd/mm/yyyy hh:mm')", "05/03/2024 14:07"},
        {"Format(NULL, '0')", ""},
        {"Left('Contract', 4)", "Cont"},
        {"Right('Contract', 3)", "act"},
        {"Left(NULL, 2)", "NULL"},
        {"Mid('Contract', 2, 3)", "ont"},
        {"Mid('Contract', 5)", "ract"},
        {"Mid('Contract', 0)", "ERROR"},
        {"Len('abc')", "3"},
        {"Len(NULL)", "NULL"},
        {"InStr('Abcabc', 'C')", "3"},
        {"InStr(4, 'Abcabc', 'c')", "6"},
        {"InStr(1, 'Abc', 'C', 0)", "0"},
        {"InStr('abc', '')", "1"},
        {"InStr(NULL, 'a')", "NULL"},
        {"UCase('aB')", "AB"},
        {"LCase('aB')", "ab"},
        {"Trim('  a b  ')", "a b"},
        {"CInt(2.5)", "2"},
        {"CInt(3.5)", "4"},
        {"CInt(40000)", "ERROR"},
        {"CLng('12,5')", "12"},
        {"CLng('x')", "ERROR"},
        {"CDbl('12,5')", "12.5"},
        {"CStr(2.5)", "2.5"},
        {"CStr(10.0)", "10"},
        {"Int(-2.5)", "-3"},
        {"Fix(-2.5)", "-2"},
        {"Int(7)", "7"},
        {"Abs(-3)", "3"},
        {"Abs('-2,5')", "2.5"},
        {"Round(2.5)", "2"},
        {"Round(3.5)", "4"},
        {"Round(-2.5)", "-2"},
        {"Round(0.125, 2)", "0.12"},
        {"Round(0.135, 2)", "0.14"},
        {"Round(2.345, 1)", "2.3"},
        {"Round(NULL, 2)", "NULL"},
        {"jetnum('12,5')", "12.5"},
        {"jetnum(' 7 ')", "7"},
        {"jetnum('-0.25')", "-0.25"},
        {"jetnum('')", "NULL"},
        {"jetnum('Incl')", "NULL"},
        {"jetnum('1,234.5')", "1234.5"},
        {"jetnum(3)", "3"},
        {"jetstr(10.0)", "10"},
        {"jetstr(2.5)", "2.5"},
        {"jetstr(0.1 + 0.2)", "0.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expr), c.value) << c.expr;
}

TEST_F(JetFunctions, FollowTheUsersDecimalSeparator) {
    // The functions were registered in SetUp under the English locale, so these results hold only
    // if the locale is looked up at each call.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Eval("jetstr(2.5)"), "2,5");
    EXPECT_EQ(Eval("CStr(2.5)"), "2,5");
    EXPECT_EQ(Eval("jetnum('1.234,5')"), "1234.5");
    EXPECT_EQ(Eval("jetnum('12,5')"), "12.5");
    EXPECT_EQ(Eval("jetnum('12.5')"), "12.5"); // either separator reads back
    EXPECT_EQ(Eval("Str(2.5)"), " 2.5");       // Str always writes a point
    // A separator set explicitly wins over the German locale, which is still the default here.
    jet::SetDecimalSeparator('.');
    EXPECT_EQ(Eval("jetstr(2.5)"), "2.5");
}

TEST_F(JetFunctions, WholeNumberArgumentsBeyondALongOverflow) {
    // Each call has a count, position or mode outside the 32-bit range, such as 3e9 against a
    // largest value of 2147483647.
    for (const char* expr :
         {"Right('abc', 1e28)", "Left('abc', -1e28)", "Mid('abc', 1, 3e9)", "Mid('abc', 1e10)",
          "InStr(1e300, 'abc', 'b')", "InStr(1, 'abc', 'B', 9e99)", "Round(1.5, 1e12)"}) {
        SCOPED_TRACE(expr);
        // Eval would give only "ERROR", so the steps are written out here to reach SQLite's
        // message. Translating and preparing must succeed, since the overflow arises only when the
        // function runs.
        const auto t = jet::dialect::Translate(QString("SELECT ") + expr);
        ASSERT_TRUE(t.ok);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, t.sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ERROR);
        EXPECT_STREQ(sqlite3_errmsg(db_), "Overflow");
        sqlite3_finalize(st);
    }
    // The largest long is still accepted, and a count beyond the text's length gives the whole
    // text.
    EXPECT_EQ(Eval("Right('abc', 2147483647)"), "abc");
}

TEST_F(JetFunctions, AmpersandJoinsTextsWithNullAsNoText) {
    // SQLite's own || gives Null as soon as one side is Null and binds tighter than +. Here Null
    // counts as no text unless both sides are Null, and 'n' & 2 + 3 adds first, giving n5. The
    // comparison comes after the join, so 'a' & 'b' = 'ab' is true.
    const struct {
        const char* expr;
        const char* value;
    } cases[] = {{"'a' & Null & 'b'", "ab"},
                 {"Null & Null", "NULL"},
                 {"1.5 & 'x'", "1.5x"},
                 {"'n' & 2 + 3", "n5"},
                 {"'a' & 'b' = 'ab'", "1"},
                 {"Left('abc' & 'def', 4)", "abcd"},
                 {"Nz(Null & Null, 'none')", "none"},
                 {"'(' & (1 & 2) & ')'", "(12)"}};
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expr), c.value) << c.expr;
}

} // namespace
