/*
 * Checks the Basic-style functions for numbers, strings, ANSI text, units and colours against
 * tables of expected results. Where a table would not reach far enough, a second and simpler
 * calculation gives the expected result: a pattern for the number grammar, Qt's own parser for the
 * nearest double, and rounding by hand on decimal digits for Format. The generated inputs come
 * from fixed starting values, so a failure repeats on the next run. Number separators are shared
 * state that most conversions read, so the number tests set them through a fixture and change them
 * inside a test with a scoped object.
 */
#include "platform/vb/Vb.h"
#include "platform/vb/VbAnsi.h"

#include <QRegularExpression>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

using namespace vb;

namespace {

// Runs a test under chosen number separators and restores the system's afterwards.
class Separators {
public:
    // The destructor goes back to the system's separators, not to the pair that was set before.
    // After an inner object ends, the fixture's '.' and ',' are therefore no longer in force, and
    // what follows in that test must not depend on them.
    Separators(QChar decimal, QChar group) { SetNumberSeparators(decimal, group); }
    ~Separators() { ResetNumberSeparators(); }
};

// GoogleTest builds a new fixture for each test, so each one starts with '.' for decimals and ','
// for groups whatever the machine's locale or the test before it.
class VbNumbers : public ::testing::Test {
protected:
    Separators sep{'.', ','};
};

} // namespace

// Blanks, tabs and line feeds are skipped even between digits, so "1\t2\n3" is 123. Reading stops
// at the first character that cannot continue the number: "1,5" gives 1 although ',' is the group
// mark, and "1e" gives 1 because the exponent has no digits. Four hex digits are a signed 16-bit
// figure, so &HFFFF is -1 while &H10000 is 65536.
TEST_F(VbNumbers, ValReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12.5abc", 12.5}, {"  1 2", 12}, {"12 cm", 12},      {"1,5", 1},       {"Arial", 0}, {"", 0},
        {"-3.5", -3.5},    {".5", 0.5},   {"1e3x", 1000},     {"2D2", 200},     {"1e", 1},    {"&HFF", 255},
        {"&HFFFF", -1},    {"&O17", 15},  {"&H10000", 65536}, {"1\t2\n3", 123}, {"+4", 4},    {"- 7", -7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
}

// Every stored number text and dimension text is written so: the evaluator and other programs split an
// exponent's sign.
TEST_F(VbNumbers, PlainDecimalsHoldNoExponent) {
    // The text holds at most 15 significant digits, which turns 0.1 + 0.2 into "0.3" and cuts
    // 123456789.123456789 after six decimals. Zeros fill the places an exponent would have stood
    // for, and a negative zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.5"},
        {-1.1102230246251565e-16, "-0.000000000000000111022302462516"},
        {1e-05, "0.00001"},
        {5e14, "500000000000000"},
        {123456789.123456789, "123456789.123457"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {-2.5e-7, "-0.00000025"},
        {1.5e20, "150000000000000000000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(PlainDecimal(value), text) << value;
    // The limit lies at 1e15 in magnitude and is itself refused: 999999999999999 is the largest
    // whole number that fits. Infinity and NaN are refused as well.
    EXPECT_TRUE(FitsPlainDecimal(-999999999999999.0));
    for (double tooLarge : {1e15, -5e15, HUGE_VAL, std::nan("")})
        EXPECT_FALSE(FitsPlainDecimal(tooLarge)) << tooLarge;
}

// The older runtimes' spellings of an infinity or NaN read as no number, as "inf" and "nan" do.
TEST_F(VbNumbers, FiniteValRefusesEverySpellingOfAnInfinity) {
    // Starting from 7 shows that a refusal writes 0 to the output. ParseStoredNumber differs here:
    // it leaves its output as it was.
    double value = 7;
    for (const char* text :
         {"1.#INF", "-1.#INF", "1.#IND", "-1.#QNAN", " 1.#SNAN ", "inf", "-Infinity", "NaN"}) {
        EXPECT_FALSE(FiniteVal(text, &value)) << text;
        EXPECT_EQ(value, 0) << text;
    }
    // A '#' alone does not make an infinity. "1.#" and "1.#5" lack the letters and "12 #INF" lacks
    // the point before the '#', so the number at the start is read as usual.
    for (const char* text : {"1.5", "1.#", "1.#5", "12 #INF", "1e3"})
        EXPECT_TRUE(FiniteVal(text, &value)) << text;
}

// 0.125 and 0.375 are exact in binary, so they are true halves: the first goes down to 0.12 and
// the second up to 0.38, each to an even last digit. Format treats halves differently and rounds
// them away from zero.
TEST_F(VbNumbers, RoundHalvesToEven) {
    struct Case {
        double x;
        int n;
        double r;
    } cases[] = {
        {2.5, 0, 2},      {3.5, 0, 4},        {-2.5, 0, -2}, {0.125, 2, 0.12},
        {0.375, 2, 0.38}, {1.2345, 3, 1.234}, {2.6, 0, 3},   {-0.5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Round(c.x, c.n), c.r) << c.x << "," << c.n;
}

TEST_F(VbNumbers, ConversionsFollowTheUserDecimalSeparator) {
    int err = -1;
    EXPECT_DOUBLE_EQ(CDblFormatted("2.5", &err), 2.5);
    EXPECT_EQ(err, 0);
    EXPECT_DOUBLE_EQ(CDblFormatted(" 1,234.5 "), 1234.5);
    {
        // Under a decimal comma the same texts change meaning. The block holds everything that
        // needs the comma, since the object's end also ends the fixture's separators; the checks
        // after it use texts that are no number under any separators.
        Separators comma(',', '.');
        EXPECT_DOUBLE_EQ(CDblFormatted("2,5", &err), 2.5);
        EXPECT_EQ(err, 0);
        EXPECT_DOUBLE_EQ(CDblFormatted("1.234,5"), 1234.5);
        // The comma is read as the decimal separator, giving 2.5, and the half then goes to the
        // even 2.
        EXPECT_EQ(CLng("2,5"), 2);
        EXPECT_EQ(CStr(2.5), "2,5");
        // The blank in front is the place kept for the sign of a figure that is not negative.
        EXPECT_EQ(Str(2.5), " 2.5"); // Str always writes "."
        EXPECT_TRUE(IsNumeric(QString("-0,5")));
        EXPECT_EQ(Format(1234.5, "#,##0.00"), "1.234,50");
    }
    EXPECT_DOUBLE_EQ(CDblFormatted("abc", &err), 0);
    EXPECT_EQ(err, kErrTypeMismatch);
    // An empty text is a type mismatch here, whereas Val reads it as 0 without complaint.
    EXPECT_DOUBLE_EQ(CDblFormatted("", &err), 0);
    EXPECT_EQ(err, kErrTypeMismatch);
}

TEST_F(VbNumbers, StoredNumbersReadWithTheSeparatorOfAnyLocale) {
    EXPECT_TRUE(LocaleDecimalSeparators().contains('.'));
    EXPECT_TRUE(LocaleDecimalSeparators().contains(','));
    EXPECT_TRUE(LocaleDecimalSeparators().contains(QChar(0x066B))); // the Arabic decimal separator
    for (QChar decimal : {QChar('.'), QChar(',')}) {
        // The same lists must pass under both settings, which shows that a stored number reads
        // alike whatever the user's separator is. The fixture's destructor puts the system's
        // separators back.
        SetNumberSeparators(decimal);
        const struct {
            const char* text;
            double value;
        } good[] = {{"1.5", 1.5}, {"1,5", 1.5}, {"1\u066B5", 1.5}, {" -2.25 ", -2.25}, {"+3", 3},
                    {".5", 0.5},  {"5.", 5},    {"1e3", 1000},     {"2,5E-1", 0.25},   {"007", 7}};
        for (const auto& c : good) {
            double v = -1;
            EXPECT_TRUE(ParseStoredNumber(QString::fromUtf8(c.text), &v)) << c.text;
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
        // The whole text must be one finite number. Group marks are refused because either mark
        // may be a decimal separator: "1.000,5" holds two of them. Hex forms, an exponent without
        // digits and a figure beyond the range of a double are refused too.
        for (const char* bad : {"nan", "NaN", "inf", "-inf", "Infinity", "1e999", "", ".", "-", "1.000,5",
                                "1,000.5", "1 000", "12kg", "1e", "0x10", "&H10", "1.5.2"}) {
            double v = -1;
            EXPECT_FALSE(ParseStoredNumber(QString::fromUtf8(bad), &v)) << bad;
            // The output keeps its -1, so a caller can set a default before the call and ignore a
            // failure.
            EXPECT_EQ(v, -1) << bad;
        }
    }
    // Each separator in the text is replaced, not just the first, so a text holding several
    // numbers can be converted in one call.
    EXPECT_EQ(ToDecimalPoint(QString::fromUtf8("1,5 2\u066B5 3.5")), "1.5 2.5 3.5");
}

TEST_F(VbNumbers, WholeNumberConversionsRoundToEvenAndCheckRange) {
    int err = 0;
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4 and -1.5 to -2.
    EXPECT_EQ(CInt(QString("2.5")), 2);
    EXPECT_EQ(CInt(QString("3.5")), 4);
    EXPECT_EQ(CLng(-1.5), -2);
    EXPECT_EQ(CLng(QString("&H10")), 16);
    // Rounding comes before the range check: 32767.4 becomes 32767 and still fits the 16-bit
    // range, while 32768 overflows and gives 0 with the error set.
    EXPECT_EQ(CInt(32767.4, &err), 32767);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(CInt(32768.0, &err), 0);
    EXPECT_EQ(err, kErrOverflow);
    // CLng has the 32-bit range, whose upper end is 2147483647, so 3e9 overflows.
    EXPECT_EQ(CLng(3e9, &err), 0);
    EXPECT_EQ(err, kErrOverflow);
    EXPECT_EQ(CLng(QString("x"), &err), 0);
    EXPECT_EQ(err, kErrTypeMismatch);
}

TEST_F(VbNumbers, IsNumeric) {
    // Group marks, blanks around the number, exponents and hex forms all count as numeric.
    for (const char* yes : {"1", " 2.5 ", "-3", "1,000", "1e5", ".5", "&H1F"})
        EXPECT_TRUE(IsNumeric(QString(yes))) << yes;
    // The whole text has to be a number: "12 cm" fails although Val would read 12 from it.
    for (const char* no : {"", " ", "abc", "1a", "1.2.3", "-", "12 cm"})
        EXPECT_FALSE(IsNumeric(QString(no))) << no;
    EXPECT_TRUE(IsNumeric(QVariant(3)));
    EXPECT_FALSE(IsNumeric(QVariant()));
}

TEST_F(VbNumbers, NumbersAreReadByTheGrammarOfTheOlderEngine) {
    // The grammar as a pattern: Val reads its longest match at the start, CDblFormatted only a text that is
    // one.
    const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    const auto valByPattern = [&](const QString& text) {
        const QRegularExpressionMatch m = number.match(QString(text).remove(QRegularExpression("[ \t\n]")));
        return m.hasMatch() ? m.captured(0).replace('d', 'e').replace('D', 'e').toDouble() : 0.0;
    };
    for (const char* text :
         {"12",   "-3.5",         "+.5",     ".5e2", "1.",  "1.e3",   "1e",      "1e+",   "1e-2x",  "2d3",
          "2D-1", "e5",           ".",       "-",    "+-1", "--1",    "1.2.3",   "12 cm", " 4 5 6", "7\t8",
          "0x10", "\u0661\u0662", "3\u0661", "",     "  ",  "9e9999", "1.5E+3kg"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_DOUBLE_EQ(Val(t), valByPattern(t)) << text;
        int err = 0;
        const double v = CDblFormatted(t, &err);
        const QRegularExpressionMatch whole = number.match(t.trimmed());
        // The pattern is tied only to the start of the text. Comparing the match's length with the
        // trimmed text tells a whole number from a number with something after it.
        const bool isNumber = whole.hasMatch() && whole.capturedLength() == t.trimmed().size();
        // An overflow is left out because "9e9999" fits the grammar and still gives an error, so
        // the rule that a number gives no error does not hold for it.
        if (err != kErrOverflow) {
            EXPECT_EQ(err == 0, isNumber) << text;
        }
        if (err == 0) {
            EXPECT_DOUBLE_EQ(v, valByPattern(t)) << text;
        }
    }
}

TEST_F(VbNumbers, NumbersReadToTheNearestDoubleAsQtReadsThem) {
    // Long mantissas, halfway cases, the edges of the normal range, underflow and overflow.
    QStringList texts = {"0.1",
                         "2.675",
                         "1.7976931348623157e308",
                         "1.8e308",
                         "2.2250738585072014e-308",
                         "2.2250738585072011e-308",
                         "4.9e-324",
                         "1e-400",
                         "9007199254740993",
                         "0.30000000000000004",
                         "123456789012345678901234567890",
                         "1e22",
                         "1e23",
                         "-0",
                         "000.000",
                         "8.5",
                         "-12.75e-3"};
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // A small xorshift generator. Its state must not be 0, since it would then yield 0 for ever.
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 3000; ++i) {
        // Up to 17 digits, about as many as a double can tell apart, with a minus on one text in
        // four on average.
        QString t = (next() % 4 == 0 ? "-" : "") + QString::number(next() % 100000000000000000ull);
        // The point goes somewhere after the first character, possibly at the very end, so forms
        // like "12." and "-.5" occur as well.
        if (next() % 2) t.insert(int(next() % t.size()) + 1, '.');
        // Exponents run from -320 to 319, which reaches the subnormal numbers at one end and
        // overflow at the other.
        if (next() % 3 == 0) t += "e" + QString::number(int(next() % 640) - 320);
        texts << t;
    }
    for (const QString& t : texts) {
        bool ok = false;
        const double qt = t.toDouble(&ok);
        int err = 0;
        const double read = CDblFormatted(t, &err);
        if (ok && std::isfinite(qt)) {
            EXPECT_EQ(err, 0) << t.toStdString();
            // The bytes are compared rather than the values because == takes 0 and -0 as equal,
            // and "-0" has to keep its sign.
            EXPECT_EQ(std::memcmp(&read, &qt, sizeof qt), 0) << t.toStdString();
        }
        const double val = Val(t);
        if (ok) {
            EXPECT_EQ(std::memcmp(&val, &qt, sizeof qt), 0) << t.toStdString();
        }
        double stored = 0;
        // Not every text in the list has to be accepted as a stored number, but one that is
        // accepted must give the same bits as Qt.
        if (ParseStoredNumber(t, &stored)) {
            EXPECT_EQ(std::memcmp(&stored, &qt, sizeof qt), 0) << t.toStdString();
        }
    }
}

namespace {

// A number in the picture "0.000…" (`decimals` places) as its 15 significant digits round it (from 10^13 on,
// all the digits of its shortest text): the text Format gives, worked out the plain way.
QString FixedFromFifteenDigits(double value, int decimals) {
    const double magnitude = std::fabs(value);
    const bool large = magnitude >= 1e13 && magnitude < 1e17;
    // In the 'e' form the precision counts the digits after the first one, so 14 gives 15
    // significant digits.
    const QString e = QString::number(magnitude, 'e', large ? QLocale::FloatingPointShortest : 14);
    const int at = static_cast<int>(e.indexOf('e'));
    // The number of digits before the decimal point, one more than the exponent: 3 for 123 and -1
    // for 0.05.
    const int point = e.mid(at + 1).toInt() + 1;
    QString digits = e.left(at).remove('.');
    int wholeLength = point;
    if (point <= 0) {
        // For a figure below 0.1 the zeros straight after the point become digits of their own.
        // 0.05 has a point of -1 and gets one zero, so its digits start 05 and line up with the
        // decimal places.
        digits.prepend(QString(-point, '0'));
        wholeLength = 0;
    } else if (digits.size() < point) {
        digits += QString(point - digits.size(), '0');
    }
    const int keep = wholeLength + decimals;
    if (digits.size() > keep) {
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        // The carry runs from the last kept digit to the left and stops at the first digit that is
        // not 9. If nothing is kept, as for 0.5 to 0 places, i starts at -1 and the carry becomes
        // the whole number 1 at once.
        for (int i = keep - 1; up; --i) {
            if (i < 0) {
                digits.prepend('1');
                // The new leading 1 belongs to the whole part, so the point has to move with it.
                ++wholeLength;
                break;
            }
            const bool carry = digits[i] == '9';
            digits[i] = carry ? QChar('0') : QChar(digits[i].unicode() + 1);
            if (!carry) break;
        }
    } else {
        digits += QString(keep - digits.size(), '0');
    }
    QString whole = digits.left(wholeLength);
    // All leading zeros go, and the return line puts a single 0 back if nothing is left. An empty
    // whole part therefore also tells the zero check that only the decimals can hold a figure.
    while (whole.startsWith('0'))
        whole.remove(0, 1);
    const QString fraction = digits.mid(wholeLength);
    // A figure that rounds to nothing carries no minus: -0.005 to 0 places shows "0.".
    const bool zero = whole.isEmpty() && !fraction.contains(QRegularExpression("[1-9]"));
    return (value < 0 && !zero ? "-" : "") + (whole.isEmpty() ? "0" : whole) + "." + fraction;
}

// Values over every magnitude, and amounts as typed with few digits.
std::vector<double> FormatTestValues() {
    std::vector<double> values = {0,
                                  1.005,
                                  2.675,
                                  -0.005,
                                  1.0 / 3,
                                  0.1 + 0.2,
                                  9.9999999999999995,
                                  1e15,
                                  999999999999999.0,
                                  -472.0,
                                  123456789012345.5,
                                  123456789012344.5,
                                  1234567890123455.0,
                                  4.35,
                                  -1234.565,
                                  1e-300,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  1.7e308,
                                  0.045,
                                  1234567.125};
    std::uint64_t state = 88172645463325252ull; // a fixed sequence: bit patterns over every magnitude
    for (int i = 0; i < 3000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double v;
        // Taking random bits as a double spreads the values evenly over the exponents, which
        // random decimal figures would not do. Infinities and NaNs can come up this way and are
        // left out.
        std::memcpy(&v, &state, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
        // And amounts as typed, with few digits.
        values.push_back(double(state % 100000000) / std::pow(10.0, double(state % 7)));
    }
    return values;
}

} // namespace

// With 13 whole digits and two decimals a figure just fits in 15 significant digits, as
// 9,999,999,999,999.99 does. A 14th whole digit makes the pence need a sixteenth, so from 1e13 on
// the digits of the shortest text are used.
TEST_F(VbNumbers, LargeAmountsKeepEveryPenny) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12987338131375.74, "12,987,338,131,375.74"}, // 16 digits: 15 would print ...375.70
        {-12345678901234.56, "-12,345,678,901,234.56"},
        {9999999999999.99, "9,999,999,999,999.99"},
        {1234567890123.45, "1,234,567,890,123.45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, "#,##0.00"), QString(c.text)) << c.text;
}

// Whole pence take a quicker way to their text than other figures: it must show every figure alike.
TEST_F(VbNumbers, WholePenceShowAsTheGeneralWayShowsThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const double figures[] = {
        0, -0.0, 0.5, -2.5, 0.01, -0.01, 0.005, -0.005, 1.005, -1.005, 2.675, 0.125, 0.995, 99.99, 100.5,
        1234567.89, -987654.32, 1e12, -1e12, 9999999999999.99, -9999999999999.99, 1e13, 1e13 + 0.125,
        12987338131375.74, 0.1 + 0.2, 1e-300, nan};
    // Pictures with no decimals, one or three decimals, several sections or a percent sign are
    // included, so the two functions must also agree where the picture does not show pence.
    const char* pictures[] = {"##,##0.00", "#,####.00", "#.00", "00", "000", "0", "#,##0", "###,###,##0",
                              "#,##0.00", "0.0", "0.000;(0.000);\\-", "0.00%"};
    // clang-format on
    for (const char* picture : pictures)
        for (const double figure : figures)
            EXPECT_EQ(FormatNumber(figure, picture), FormatNumberGeneral(figure, picture))
                << QString::number(figure, 'g', 17).toStdString() << " in " << picture;
}

TEST_F(VbNumbers, FormatRoundsTheFifteenSignificantDigits) {
    for (const double v : FormatTestValues())
        for (const int decimals : {0, 2, 4, 340}) // 340 places show the digits of the smallest numbers
            if (decimals < 340 || std::fabs(v) < 1e-290) {
                // With 0 decimals the picture is "0.", whose point is shown even with nothing
                // after it, so -472 gives "-472." on both sides.
                EXPECT_EQ(Format(v, "0." + QString(decimals, '0')), FixedFromFifteenDigits(v, decimals))
                    << QString::number(v, 'g', 17).toStdString() << " to " << decimals;
            }
}

TEST_F(VbNumbers, RoundedAsFormattedIsWhatTheTextReadsBackAs) {
    std::vector<double> values = FormatTestValues();
    values.insert(values.end(), {-0.004, -0.005, 962333.955, -962333.955, 1e17 + 0.5, -1e-320, 0.995});
    // Figures rounded already, near where reading them back as themselves stops being sure.
    values.insert(values.end(), {-0.0, 0.1, 1.23, -42.57, 99999999.99, -99999999.99, 100000000.01, 0.000001,
                                 12345.678901, 1e8 - 1e-6, 0.05, 2.675, 1.005, 4.35 * 100});
    for (const double v : values)
        for (const int decimals : {0, 2, 4, 6, 7}) {
            // The expected result is made the long way, by formatting the figure and reading the
            // text back. RoundedAsFormatted must reach the same double, and give no value exactly
            // when the text cannot be read.
            const QString text = FormatNumber(v, "0." + QString(decimals, '0'));
            double read = 0;
            const bool readable = ParseStoredNumber(text, &read);
            const std::optional<double> rounded = RoundedAsFormatted(v, decimals);
            ASSERT_EQ(rounded.has_value(), readable) << text.toStdString();
            if (!readable) continue;
            // Comparing bits tells 0 from -0: -0.004 to 2 places shows as "0.00", which reads back
            // as a positive zero, so a result of -0 would fail.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*rounded), std::bit_cast<std::uint64_t>(read))
                << QString::number(v, 'g', 17).toStdString() << " to " << decimals << ": "
                << text.toStdString();
        }
    for (const double v : {qInf(), -qInf(), qQNaN()})
        EXPECT_FALSE(RoundedAsFormatted(v, 2));
}

TEST_F(VbNumbers, FormatPictures) {
    // A '#' shows no digit for a leading zero, so 0.5 is ".50" under "#.00", while each '0' forces
    // a digit and makes 5 "05" under "00". A comma among the digit places asks for groups of three
    // wherever it stands. The point is shown even if no decimals follow, as in "5.". Sections
    // split by ';' serve positive, negative and zero figures in that order.
    struct Case {
        double value;
        const char* picture;
        const char* text;
    } cases[] = {
        {1234.5, "#,##0.00", "1,234.50"},
        {0.5, "###,###,###.00", ".50"},
        {0.5, "#.00", ".50"},
        {0, "#.00", ".00"},
        {0.5, "##,##0.00", "0.50"},
        {1234567.891, "###,###,###.000", "1,234,567.891"},
        {121.5, "#.##0", "121.500"},
        {0.25, "#.##0", ".250"},
        {12345.678, "#,####.00", "12,345.68"},
        {5, "00", "05"},
        {123, "00", "123"},
        {7, "0000", "0007"},
        {2.5, "0", "3"}, // pictures round halves away from zero
        {1.005, "0.00", "1.01"},
        {0.125, "0.00", "0.13"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {-0.001, "0.00", "0.00"},
        {5, "##0.##", "5."},
        {2.546, "##0.##", "2.55"},
        {0, "##0.##", "0."},
        {12.5, "###0.00", "12.50"},
        {1234567, "###,###,##0", "1,234,567"},
        {0, "###,###,##0", "0"},
        {99.999, "0.00", "100.00"},
        {0.5, "0%", "50%"},
        {3, "$#,##0.00", "$3.00"},
        {3, "0 \"m2\"", "3 m2"},
        {-3, "0;(0)", "(3)"},
        {0, "0.0;-0.0;\"nil\"", "nil"},
        {1234.5, "Fixed", "1234.50"},
        {1234.5, "Standard", "1,234.50"},
        {0.5, "standard", "0.50"},
        {0.256, "Percent", "25.60%"},
        {1, "Yes/No", "Yes"},
        {1e20, "#,##0", "100,000,000,000,000,000,000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.value, c.picture), c.text) << c.value << " " << c.picture;
        // A fixed-point figure in thousandths shows as the double of the same decimal figure does.
        if (std::fabs(c.value) < 1e15) {
            EXPECT_EQ(FormatScaled(std::llround(c.value * 1000), 3, c.picture), c.text)
                << c.value << " " << c.picture;
        }
    }
}

TEST_F(VbNumbers, AFixedPointFigureKeepsEveryDigit) {
    EXPECT_EQ(FormatScaled(8338248455855885, 2, "#,##0.00"), "83,382,484,558,558.85");
    EXPECT_EQ(FormatScaled(-1800000000000005, 2, "0.0"), "-18000000000000.1"); // a picture's own rounding
    // The smallest 64-bit figure has no positive counterpart in the same type, so its magnitude
    // cannot be had by simply changing the sign.
    EXPECT_EQ(FormatScaled(std::numeric_limits<qint64>::min(), 2, "#,##0.00"), "-92,233,720,368,547,758.08");
    EXPECT_EQ(FormatScaled(-4, 2, "0.0"), "0.0"); // rounds to nothing: no sign
    EXPECT_EQ(FormatScaled(123456789012345678, 0, "###,###,##0"), "123,456,789,012,345,678");
    EXPECT_EQ(FormatScaled(5, 0, "0.00%"), "500.00%");
}

TEST_F(VbNumbers, AStoredFigureLongerThanADoubleKeepsEveryDigit) {
    // A text whose digits fit 64 bits is shown from those digits and not from its double. The 19
    // digits of -23011500000000070.04 are therefore all kept, pence included, while a double holds
    // only 15 to 17 of them.
    const struct {
        const char* text;
        const char* picture;
        const char* shown;
    } cases[] = {
        {"71643325188097.04", "###,###,###.00", "71,643,325,188,097.04"}, // its double reads .05
        {"-23011500000000070.04", "###,###,###.00", "-23,011,500,000,000,070.04"},
        {"23011500000000070.04", "Fixed", "23011500000000070.04"},
        {"0.00000000000000001234567890123456", "0.00", "0.00"},
        {"12345678901234567890", "0", "12345678901234600000"}, // past 64 bits: the double's 15 digits
        {"12.5", "###,###,###.00", "12.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatStored(QString(c.text), c.picture), c.shown) << c.text << " " << c.picture;
    // The decimal separator of the stored text and those of the shown text may both follow the
    // user's format.
    Separators german{',', '.'};
    EXPECT_EQ(FormatStored(QString("71643325188097,04"), "###,###,###.00"), "71.643.325.188.097,04");
}

TEST_F(VbNumbers, FormatOfTextsNullAndDates) {
    // A text that is no number comes back unchanged whatever the picture, a text that is one is
    // formatted as a number, and a null gives an empty text.
    EXPECT_EQ(Format(QString("Arial"), "0.00"), "Arial");
    EXPECT_EQ(Format(QString("12.5"), "0.00"), "12.50");
    EXPECT_EQ(Format(QVariant(), "0.00"), "");
    EXPECT_EQ(Format(2.5), "2.5");
    const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 4));
    EXPECT_EQ(Format(t, "yyyymmddhhnn"), "202403070905");
    // Case does not matter in the picture, so "mm" needs its surroundings: after the year it is
    // the month, and right after the hours it is the minutes, here 05. "nn" means minutes wherever
    // it stands.
    EXPECT_EQ(Format(t, "YYYYMMDDHHmmSS"), "20240307090504");
    EXPECT_EQ(Format(t, "dd/mm/yyyy hh:nn:ss"), "07/03/2024 09:05:04");
    EXPECT_EQ(Format(t, "d-m-yy"), "7-3-24");
    EXPECT_EQ(Format(QDate(2024, 12, 25), "yyyy"), "2024");
}

TEST(VbStrings, PositionsCountFromOne) {
    EXPECT_EQ(Left("abcdef", 2), "ab");
    EXPECT_EQ(Left("ab", 5), "ab");
    EXPECT_EQ(Right("abcdef", 2), "ef");
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 5), "ef");
    EXPECT_EQ(Mid("abc", 9), "");
    EXPECT_EQ(InStr("abcabc", "c"), 3);
    // The search starts at position 4, but the result still counts from the start of the text. 0
    // means not found.
    EXPECT_EQ(InStr(4, "abcabc", "c"), 6);
    EXPECT_EQ(InStr("abc", "C"), 0);
    EXPECT_EQ(InStr("abc", "C", vbTextCompare), 3);
    // An empty search text is found at the start position itself.
    EXPECT_EQ(InStr(2, "abc", ""), 2);
    EXPECT_EQ(InStr("", "a"), 0);
    EXPECT_EQ(InStrRev("a\\b\\c.dvp", "\\"), 4);
    // A match has to end at or before position 4. The second "bc" takes up 5 and 6, so the first
    // one, at 2, is found.
    EXPECT_EQ(InStrRev("abcabc", "bc", 4), 2);
    EXPECT_EQ(InStrRev("abc", "x"), 0);
    EXPECT_EQ(Replace("a.b.c", ".", ","), "a,b,c");
    EXPECT_EQ(Replace("a.b.c", ".", ",", 1, 1), "a,b.c");
    EXPECT_EQ(Replace("a.b.c", ".", ",", 3), "b,c"); // the result starts at `start`
    EXPECT_EQ(Replace("O'Brien", "'", "''"), "O''Brien");
    // A count of -1 replaces every occurrence.
    EXPECT_EQ(Replace("AbAb", "ab", "x", 1, -1, vbTextCompare), "xx");
    EXPECT_EQ(Trim("  a b \t "), "a b \t"); // spaces only
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(UCase("aBc"), "ABC");
    EXPECT_EQ(LCase("aBc"), "abc");
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(String(4, '-'), "----");
    EXPECT_EQ(Len("abc"), 3);
}

TEST(VbStrings, AnsiCodePage) {
    // "£", "²", "³", "é" and the characters at 0x80-0x9F take their 1252 bytes; what lies outside is "?".
    EXPECT_EQ(ToAnsi(QString::fromUtf8("£5 m² m³ – é€")), QByteArray("\xA3"
                                                                     "5 m\xB2 m\xB3 \x96 \xE9\x80"));
    // The emoji is two UTF-16 units but becomes one "?", so a pair of surrogates is taken as a
    // single character.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("Ωx😀y\u0081")), QByteArray("?x?y?"));
    const QByteArray all = [] {
        QByteArray b;
        // Every byte from 1 to 255 except the five that code page 1252 leaves without a character,
        // so that the whole set can go to Unicode and back unchanged.
        for (int i = 1; i < 256; ++i)
            if (i != 0x81 && i != 0x8D && i != 0x8F && i != 0x90 && i != 0x9D) b += char(i);
        return b;
    }();
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
    // FitsAnsi says whether ToAnsi keeps every character: a "?" of the text itself fits.
    EXPECT_TRUE(FitsAnsi(FromAnsi(all)));
    // Looking for a "?" in the converted bytes would not do as a test of fit, because the text may
    // contain one of its own.
    EXPECT_TRUE(FitsAnsi(QString::fromUtf8("£5 m² – é€ ?")));
    for (const char* outside : {"Ω", "😀", "\u0081", "x\u05D0", "\u0E07"})
        EXPECT_FALSE(FitsAnsi(QString::fromUtf8(outside))) << outside;
}

TEST(VbUnits, TwipsPixelsAndColours) {
    // 1440 twips make an inch and the screen counts 96 pixels to it, so one pixel is 15 twips.
    EXPECT_EQ(TwipsToPixels(1440), 96);
    EXPECT_EQ(PixelsToTwips(96), 1440);
    EXPECT_EQ(TwipsToPixels(15), 1);
    EXPECT_EQ(RGB(255, 0, 0), vbRed);
    // Red sits in the lowest byte and blue in the third, so pure blue is 255 * 65536 = 16711680.
    // This is the reverse of the usual 0xRRGGBB order, which is why ColorFromLong and
    // LongFromColor are needed.
    EXPECT_EQ(RGB(0, 0, 255), 16711680);
    EXPECT_EQ(RGB(192, 192, 192), 12632256);
    EXPECT_EQ(ColorFromLong(RGB(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(LongFromColor(QColor(10, 20, 30)), RGB(10, 20, 30));
}

TEST_F(VbNumbers, TypedNumbersReadWhatTheUserMeant) {
    // The forms around the number and the texts that are none; the locales' table is the import tests'.
    const struct {
        char decimal;
        const char* text;
        std::optional<double> value;
    } cases[] = {{'.', " 8.25 ", 8.25},
                 {'.', "-2,5", -2.5},
                 {'.', "+3", 3},
                 {'.', "1e3", 1000},
                 {'.', "1,5E-2", 0.015},
                 {'.', ".5", 0.5},
                 {'.', "1,234,567.5", 1234567.5},
                 {',', "1.234.567", 1234567},
                 {'.', "1.234.567", 1234567},
                 {'.', "£12.50", 12.5},
                 {'.', "-£ 5", -5},
                 {'.', "£-5", -5},
                 {'.', "", std::nullopt},
                 {'.', "-", std::nullopt},
                 {'.', "1,2,3", std::nullopt},
                 {'.', "12,5x", std::nullopt},
                 {'.', "inf", std::nullopt},
                 {'.', "nan", std::nullopt},
                 {'.', "1e400", std::nullopt},
                 {',', "1,5,0", std::nullopt},
                 {'.', "abc", std::nullopt},
                 {'.', "1e", std::nullopt},
                 {'.', "1.2.3", std::nullopt},
                 {'.', "£", std::nullopt},
                 {'.', "1 234", std::nullopt},
                 {'.', "-£-5", std::nullopt},
                 {'.', "0x10", std::nullopt}};
    for (const auto& c : cases) {
        Separators user(c.decimal, QChar());
        EXPECT_EQ(ReadTypedNumber(QString::fromUtf8(c.text)), c.value) << c.text << " under " << c.decimal;
    }
    // A grouping blank of the user's format may be typed as any blank.
    Separators french(',', QChar(0x202F));
    EXPECT_EQ(ReadTypedNumber(QStringLiteral("1 234,5")), 1234.5);
    EXPECT_EQ(ReadTypedNumber(QString::fromUtf8("1\u00a0234,5")), 1234.5);
}

// The typed texts whose reading the user's locale decides, under C, de_DE and fr_FR (whose grouping mark
// is a blank): a single "." groups only where it is the user's grouping mark, so a French user's "2.350"
// is 2.35, as a pasted text reads it.
TEST_F(VbNumbers, TypedTextsUnderEachLocale) {
    struct Locale {
        const char* name;
        QChar decimal, group;
    };
    const Locale locales[] = {{"C", '.', ','}, {"de_DE", ',', '.'}, {"fr_FR", ',', QChar(0x202F)}};
    struct Case {
        const char* text;
        // The order must match that of the locales, since both are read with the same index.
        std::optional<double> read[3]; // under each of `locales`
    } cases[] = {
        {"2.350", {2.35, 2350, 2.35}},
        {"1.500", {1.5, 1500, 1.5}},
        {"0.125", {0.125, 0.125, 0.125}},
        {"1234.5", {1234.5, 1234.5, 1234.5}},
        {"2,350", {2350, 2.35, 2.35}},
        {"1234,5", {1234.5, 1234.5, 1234.5}},
        {"1.234,5", {1234.5, 1234.5, 1234.5}},
        {"1,234.5", {1234.5, 1234.5, 1234.5}},
        {"1.234.567", {1234567, 1234567, 1234567}},
        {"1.234.567,5", {1234567.5, 1234567.5, 1234567.5}},
        {"1 234,5", {std::nullopt, std::nullopt, 1234.5}},
        {"-2.350", {-2.35, -2350, -2.35}},
        {"\u20ac2.350", {2.35, 2350, 2.35}},
        {"2.35.0", {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (int l = 0; l < 3; ++l) {
        // Made anew in each round, so the separators change with the locale before any text is
        // read.
        Separators user(locales[l].decimal, locales[l].group);
        for (const Case& c : cases)
            EXPECT_EQ(ReadTypedNumber(QString::fromUtf8(c.text)), c.read[l])
                << c.text << " under " << locales[l].name;
    }
}

// A stored number text: any locale's single decimal separator, else a text grouped as this program
// formats it in the user's locale; anything else is no number, and the caller's fallback applies.
TEST_F(VbNumbers, StoredNumberTextsReadWithEitherSeparatorOrTheUsersGrouping) {
    // Stricter than the reading of typed numbers: "1.234,5" is refused under a decimal point,
    // where ReadTypedNumber takes it as 1234.5. A missing value stands for no number, so a stored
    // 0 stays distinct from a text that cannot be read.
    struct Case {
        char decimal;
        const char* text;
        std::optional<double> read;
    } cases[] = {{'.', "12,5", 12.5},
                 {',', "12.5", 12.5},
                 {'.', " 0.125 ", 0.125},
                 {',', "0,125", 0.125},
                 {'.', "1,234.5", 1234.5},
                 {',', "1.234,5", 1234.5},
                 {'.', "1.234,5", std::nullopt},
                 {'.', "12 each", std::nullopt},
                 {'.', "", std::nullopt},
                 {'.', "1e400", std::nullopt},
                 {'.', "-3", -3}};
    for (const Case& c : cases) {
        Separators user(c.decimal, QChar());
        EXPECT_EQ(ReadStoredNumber(QString::fromUtf8(c.text)), c.read) << c.text << " under " << c.decimal;
    }
}

TEST_F(VbNumbers, DigitsGroupedInThousandsAndCurrencySigns) {
    // The first group has one to three digits and each later one exactly three. "0,125" is not
    // grouped, since a lone 0 in front suggests a decimal figure, yet "00,125" is.
    for (const char* grouped : {"1,234", "12,345", "123,456,789", "00,125"})
        EXPECT_TRUE(GroupedInThousands(QString::fromLatin1(grouped), u',')) << grouped;
    // Only digits and the given mark may occur, so "1,234.5" fails because of its decimal part; a
    // caller has to split that off first.
    for (const char* not_grouped :
         {"1234", "0,125", "1234,567", "1,23", "1,2345", ",123", "1,", "1,,234", "1.234", "1,234.5"})
        EXPECT_FALSE(GroupedInThousands(QString::fromLatin1(not_grouped), u',')) << not_grouped;
    for (const char16_t sign : {u'£', u'$', u'€', u'¥', u'\u20b9'})
        EXPECT_TRUE(IsCurrencySign(QChar(sign)));
    for (const char16_t other : {u'R', u'%', u'-', u'#'})
        EXPECT_FALSE(IsCurrencySign(QChar(other)));
}

TEST_F(VbNumbers, TypedNumbersAreStoredAsTheStoredReadersReadThem) {
    // A stored "1.500" would read as 1.5 in any locale, so a grouped number loses its group marks
    // before it is stored. A text without grouping stays as typed, down to the last zero of
    // "12.50" and a text that is no number.
    const struct {
        char decimal;
        const char* typed;
        const char* stored;
    } cases[] = {{',', "1.500", "1500"},      {'.', "1,500", "1500"}, {',', "1.234,5", "1234,5"},
                 {'.', "1,234.50", "1234.5"}, {'.', "0,75", "0,75"},  {',', "0.125", "0.125"},
                 {'.', "12.50", "12.50"},     {'.', "2x3", "2x3"},    {'.', "", ""}};
    for (const auto& c : cases) {
        Separators user(c.decimal, QChar());
        const QString stored = TypedNumberAsStored(QString::fromLatin1(c.typed));
        EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.typed << " under " << c.decimal;
        double read = 0;
        if (const std::optional<double> typed = ReadTypedNumber(QString::fromLatin1(c.typed))) {
            // Stops the test if the stored text cannot be read, because the comparison after it
            // would then only see the starting 0.
            ASSERT_TRUE(ParseStoredNumber(stored, &read)) << c.typed;
            EXPECT_EQ(read, *typed) << c.typed;
        }
    }
}
