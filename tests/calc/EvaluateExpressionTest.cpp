// The evaluator against the table of typed texts: values, faults, and the one kind of text that fails.
#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "platform/vb/Vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Runs the expression evaluator over typed and stored texts and checks three things: the value,
// the error handed back, and the record left in LastErrorText and LastDbResult. A faulty part
// inside a larger expression is usually only recorded and counts as 0, while a whole text that is
// no number also raises an error. Evaluate() resets both globals before each call and gathers the
// outcome. This marker text goes into LastErrorText first, so a call that records nothing can be
// told from one that writes an empty text.
const QString kUntouched = QStringLiteral("<untouched>");

// LastDbResult is not kept here, so a test has to check it before it calls Evaluate() again.
struct Outcome {
    double value;
    bool failed;
    QString error; // LastErrorText after the call
    CalcError raised;
};

// The evaluator is a parameter so that typed and stored texts go through the same steps. The call
// must come before LastErrorText is copied, since the call is what may change it.
Outcome Evaluate(const QString& text, double (*evaluate)(const QString&, CalcError*) = EvaluateExpression) {
    LastErrorText = kUntouched;
    LastDbResult = 0;
    CalcError err;
    const double v = evaluate(text, &err);
    return {v, err.number != 0, LastErrorText, err};
}

// The record is separate from failure: "abc*2" gives 0 and records a fault without raising an
// error.
struct Case {
    const char* text;
    double value;
    const char* record; // nullptr: LastErrorText left as it was
};

class EvaluateTable : public ::testing::TestWithParam<Case> {};

TEST_P(EvaluateTable, GivesTheValueAndRecord) {
    const Case c = GetParam();
    const Outcome o = Evaluate(QString::fromUtf8(c.text));
    EXPECT_FALSE(o.failed) << c.text;
    // A tolerance is needed for results such as 8.6 and 200.1, which a double cannot hold exactly.
    EXPECT_NEAR(o.value, c.value, 1e-12) << c.text;
    if (c.record) {
        EXPECT_EQ(o.error, QString::fromUtf8(c.record)) << c.text;
        EXPECT_EQ(LastDbResult, 100) << c.text;
    } else {
        EXPECT_EQ(o.error, kUntouched) << c.text;
        EXPECT_EQ(LastDbResult, 0) << c.text;
    }
}

// Equal operators run from the left, powers too: 2^3^2 is 8^2 = 64. A sign binds tighter than a
// power, so -2^2 is 4. "%" takes a percentage of what follows: 50%200 is 100. An empty right part
// counts as 1 and an empty left part as 0, so "200+10%" adds 0.1 and "*5" is 0. "\" rounds its
// operands first, halves to even: 7.5\2 is 8\2 = 4, and 6.5\2 is 6\2 = 3. It binds looser than
// "*", so 8\3*2 is 8\6 = 1.
INSTANTIATE_TEST_SUITE_P(
    TypedTexts, EvaluateTable,
    ::testing::Values(
        Case{"2+3*4", 14, nullptr}, Case{"2*3+4", 10, nullptr}, Case{"10-4-3", 3, nullptr},
        Case{"8/4/2", 1, nullptr}, Case{"4/2*3", 6, nullptr}, Case{"2^3^2", 64, nullptr},
        Case{"-2^2", 4, nullptr}, Case{"2*-3", -6, nullptr}, Case{"2--3", 5, nullptr},
        Case{"-(2+3)", -5, nullptr}, Case{"3-(-2)", 5, nullptr}, Case{"((2))", 2, nullptr},
        Case{"50%200", 100, nullptr}, Case{"2*3%50", 3, nullptr}, Case{"200+10%", 200.1, nullptr},
        Case{"7\\2", 3, nullptr}, Case{"7.5\\2", 4, nullptr}, Case{"6.5\\2", 3, nullptr},
        Case{"-7\\2", -3, nullptr}, Case{"7\\0", 0, nullptr}, Case{"5-", 4, nullptr}, Case{"5+", 6, nullptr},
        Case{"5*", 5, nullptr}, Case{"*5", 0, nullptr}, Case{".", 0, nullptr}, Case{"2 * 3", 6, nullptr},
        Case{"sqr(16)", 4, nullptr}, Case{"SQR(16)", 4, nullptr}, Case{"cos(0)", 1, nullptr},
        Case{"factorial(5)", 120, nullptr}, Case{"factorial(3+2)", 120, nullptr},
        Case{"factorial(2.5)", 0, nullptr}, Case{"factorial(171)", 0, nullptr}, Case{"sqr(-1)", 0, nullptr},
        Case{"1E3", 1000, nullptr}, Case{"3-", 2, nullptr}, Case{"1E-3", 0, "Error evaluating 1E"},
        Case{"abc*2", 0, "Error evaluating abc"}, Case{"-abc", 0, "Error evaluating abc"},
        Case{"(1)+2)", 0, "Error evaluating 2)"}, Case{"", 0, nullptr}, Case{"   ", 0, nullptr},
        // beyond the table: how the rule reads other texts
        Case{"(4.5-0.2)*2", 8.6, nullptr}, Case{"2**3", 6, nullptr}, Case{"2+*3", 2, nullptr},
        Case{"1+abc+2", 2, "Error evaluating abc"}, Case{"3*()", 0, nullptr}, Case{"2^0.5^2", 2, nullptr},
        Case{"-2*3+1", -5, nullptr}, Case{"2*-3^2", 18, nullptr}, Case{"(2)+(3", 0, "Error evaluating (3"},
        Case{"(1)(2)", 0, "Error evaluating 1)(2"}, Case{"8\\3*2", 1, nullptr},
        Case{"(-8)^(1/3)", 0, nullptr}, Case{"sin(0)+tan(0)", 0, nullptr}, Case{"factorial(-3)", 1, nullptr},
        Case{"3000000000\\2", 0, nullptr}, Case{"--2", 2, nullptr}));

// The same "abc" inside "abc*2" is only recorded. Here it is the whole text, so an error is raised
// too, and its description quotes the text while the record does not.
TEST(EvaluateExpression, ATextThatIsNoNumberFailsWithItsDescription) {
    const Outcome abc = Evaluate(QStringLiteral("abc"));
    EXPECT_TRUE(abc.failed);
    EXPECT_EQ(abc.value, 0);
    EXPECT_EQ(abc.raised.number, vb::kErrTypeMismatch);
    EXPECT_EQ(abc.raised.source, "EvaluateExpression");
    EXPECT_EQ(abc.raised.description, "Error evaluating 'abc' as a constant.");
    EXPECT_EQ(abc.error, "Error evaluating abc");
    EXPECT_EQ(LastDbResult, 100);

    // The outermost text keeps its blanks in both texts.
    const Outcome blanks = Evaluate(QStringLiteral(" a b "));
    EXPECT_TRUE(blanks.failed);
    EXPECT_EQ(blanks.raised.description, "Error evaluating ' a b ' as a constant.");
    EXPECT_EQ(blanks.error, "Error evaluating  a b ");

    // No operator splits these texts, so the fault names the whole text and not a part of it.
    for (const char* t : {"2(3)", "sin()", "foo(1)"}) {
        const Outcome o = Evaluate(QString::fromUtf8(t));
        EXPECT_TRUE(o.failed) << t;
        EXPECT_EQ(o.error, QStringLiteral("Error evaluating ") + t) << t;
    }
}

// "1/(1/0)" shows why the check has to be made at each step: in floating point, one divided by
// infinity is 0, and the final value would look valid. Values out of range raise an overflow,
// signs and empty parentheses a type mismatch. Whole division differs: the table above has 7\0 as
// 0 without a fault.
TEST(EvaluateExpression, RefusesInfinitiesAndTextsOfSignsAlone) {
    // No quantity can hold an infinity or NaN, wherever in the text it arises; signs alone are a slip.
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"1/0", vb::kErrOverflow},     {"5/0", vb::kErrOverflow},       {"0/0", vb::kErrOverflow},
        {"2^1024", vb::kErrOverflow},  {"10^400", vb::kErrOverflow},    {"1e308*10", vb::kErrOverflow},
        {"1/(1/0)", vb::kErrOverflow}, {"2*(0/0)+1", vb::kErrOverflow}, {"--", vb::kErrTypeMismatch},
        {"-", vb::kErrTypeMismatch},   {"+ -", vb::kErrTypeMismatch},   {"()", vb::kErrTypeMismatch}};
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const Outcome o = Evaluate(text);
        EXPECT_TRUE(o.failed) << c.text;
        EXPECT_EQ(o.value, 0) << c.text;
        EXPECT_EQ(o.raised.number, c.number) << c.text;
        EXPECT_EQ(o.raised.description, "Error evaluating '" + text + "' as a constant.") << c.text;
        EXPECT_EQ(o.error, "Error evaluating " + text) << c.text;
        EXPECT_EQ(LastDbResult, 100) << c.text;
    }
    // What the rule prescribes stays: an empty right part counts as 1, a lone point as 0.
    EXPECT_EQ(Evaluate(QStringLiteral("3-")).value, 2);
    EXPECT_FALSE(Evaluate(QStringLiteral(" . ")).failed);
    // A very large result is accepted as long as it is finite; the greatest double is about
    // 1.8e308.
    EXPECT_EQ(Evaluate(QStringLiteral("1e300*1e8")).value, 1e308);
}

// The stored form differs from the typed one only for texts with nothing but signs or empty
// parentheses: it returns 0 and leaves the record, but raises no error.
TEST(EvaluateExpression, AStoredTextOfSignsAloneReadsAsZeroWithItsFault) {
    for (const char* t : {"-", "--", "+ -", "()"}) {
        const QString text = QString::fromLatin1(t);
        const Outcome o = Evaluate(text, EvaluateStoredExpression);
        EXPECT_FALSE(o.failed) << t;
        EXPECT_EQ(o.value, 0) << t;
        EXPECT_EQ(o.error, "Error evaluating " + text) << t;
        EXPECT_EQ(LastDbResult, 100) << t;
    }
    // Every other text reads as when typed.
    EXPECT_EQ(Evaluate(QStringLiteral("2*3"), EvaluateStoredExpression).value, 6);
    // These guard against the milder rule spreading: other faults must raise the same error in
    // both forms. Each Outcome holds its own copy of the error, so the second call does not
    // disturb the first.
    for (const char* t : {"abc", "1/0"}) {
        const Outcome stored = Evaluate(QString::fromLatin1(t), EvaluateStoredExpression);
        const Outcome typed = Evaluate(QString::fromLatin1(t));
        EXPECT_TRUE(stored.failed) << t;
        EXPECT_EQ(stored.raised.number, typed.raised.number) << t;
        EXPECT_EQ(stored.raised.description, typed.raised.description) << t;
    }
}

TEST(EvaluateExpression, AMissingParenthesisIsRecordedThenOverwritten) {
    // The scan records "Missing ) in (2+3"; reading the text as a number then fails and overwrites it.
    const Outcome o = Evaluate(QStringLiteral("(2+3"));
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.error, "Error evaluating (2+3");
    EXPECT_EQ(LastDbResult, 100);

    // Here the unclosed part is only the right side of "*". It counts as 0, so the result is 2*0 =
    // 0 and the fault is recorded without an error.
    const Outcome inner = Evaluate(QStringLiteral("2*(3+1"));
    EXPECT_FALSE(inner.failed);
    EXPECT_EQ(inner.value, 0);
    EXPECT_EQ(inner.error, "Error evaluating (3+1");

    // A ")" too many hides the operators after it, so the whole text is read as a number.
    const Outcome tooMany = Evaluate(QStringLiteral("4)*(2"));
    EXPECT_TRUE(tooMany.failed);
    EXPECT_EQ(tooMany.error, "Error evaluating 4)*(2");
}

// The separators are shared by the whole process, so the test puts them back at the end. Its
// checks are EXPECT and not ASSERT, so a failed one does not skip that step.
TEST(EvaluateExpression, FollowsTheUsersDecimalSeparator) {
    vb::SetNumberSeparators(QChar(','));
    EXPECT_DOUBLE_EQ(EvaluateExpression(QStringLiteral("2,5*2")), 5.0);
    EXPECT_DOUBLE_EQ(EvaluateExpression(QStringLiteral("(1,5+0,25)*4")), 7.0);
    vb::SetNumberSeparators(QChar('.'));
    EXPECT_DOUBLE_EQ(EvaluateExpression(QStringLiteral("2.5*2")), 5.0);
    vb::ResetNumberSeparators();
}

TEST(EvaluateExpression, NumbersAreReadToTheNearestDouble) {
    // Short numbers are read by a quicker way than long ones; both give the nearest double, as strtod does.
    const vb::NumberSeparatorsScope dot(QChar('.'), QChar(','));
    // The list includes exact ties. 9007199254740993 is 2^53 + 1 and lies halfway between two
    // doubles, so it goes to the even one, 9007199254740992. 4503599627370497.5 goes to ...498 for
    // the same reason. The comparison is exact, since a tolerance would hide an error in the last
    // bit.
    for (const char* text : {"0.1", "0.3", "12.45", "0.215", "3.65", "9007199254740992", "9007199254740993",
                             "123456789.123456789", "0.0000000000000000000001", "0.00000000000000000000001",
                             "1.7976931348623157", "4503599627370497.5", "12.", ".5", "007.50"})
        EXPECT_EQ(EvaluateExpression(QString::fromLatin1(text)), std::strtod(text, nullptr)) << text;
}

TEST(EvaluateExpression, StoredTextsReadWithTheSeparatorOfAnyLocale) {
    // Timesing texts come back from files written under other number formats.
    for (QChar user : {QChar('.'), QChar(',')}) {
        vb::SetNumberSeparators(user);
        for (const char* text : {"1.5*6", "1,5*6", "1\u066B5*6", "(0.5+1)*6", "6*1,5"})
            EXPECT_DOUBLE_EQ(EvaluateExpression(QString::fromUtf8(text)), 9.0)
                << text << " under " << char(user.unicode());
        // With digit grouping the user's own format still reads.
        EXPECT_DOUBLE_EQ(
            EvaluateExpression(user == '.' ? QStringLiteral("1,000.5*2") : QStringLiteral("1.000,5*2")),
            2001.0);
        // C's own number reader accepts these words, but here they are no numbers and the value is
        // 0.
        for (const char* text : {"nan", "inf", "-inf*2"}) {
            CalcError err;
            EXPECT_EQ(EvaluateExpression(QString::fromUtf8(text), &err), 0) << text;
        }
        // A new error object, so that the number checked below can only come from this call.
        CalcError err;
        EvaluateExpression(QStringLiteral("nan"), &err);
        EXPECT_NE(err.number, 0);
    }
    vb::ResetNumberSeparators();
}

// The sum is 1 and ten thousand more ones, so 10001. It is long enough to show up an evaluator
// that goes one call deeper for each operator.
TEST(EvaluateExpression, LongTextsAreEvaluatedWhole) {
    // A long run of one operator and deep parentheses within the text limit.
    QString sum = QStringLiteral("1");
    for (int i = 0; i < 10000; ++i)
        sum += QStringLiteral("+1");
    EXPECT_EQ(EvaluateExpression(sum), 10001);

    QString nested;
    // Each of the 200 levels adds 1 to the innermost 1, which makes 201. The closing parentheses
    // must match the opening ones in number, or the text would be read as faulty.
    for (int i = 0; i < 200; ++i)
        nested += QStringLiteral("(1+");
    nested += QLatin1Char('1');
    for (int i = 0; i < 200; ++i)
        nested += QLatin1Char(')');
    EXPECT_EQ(EvaluateExpression(nested), 201);

    // An even number of minus signs cancels out, so the result is 2 and not -2.
    QString signs = QString(5000, QLatin1Char('-')) + QLatin1Char('2');
    EXPECT_EQ(EvaluateExpression(signs), 2);

    // Beyond 32,767 characters the value is 0 and nothing is recorded.
    LastErrorText = kUntouched;
    // One character past the limit. The zero comes without a record, unlike the zero of a faulty
    // text, so a caller cannot learn the cause from LastErrorText.
    EXPECT_EQ(EvaluateExpression(QString(32768, QLatin1Char('1'))), 0);
    EXPECT_EQ(LastErrorText, kUntouched);
}

// Whole arguments below 1 give 1, as 1 itself does. A fraction is refused with an error of its
// own, whose description shows the argument. Inside an expression that error is dropped: the table
// above has factorial(2.5) as 0 with nothing recorded.
TEST(Factorial, WholeNumbersOnly) {
    EXPECT_EQ(Factorial(5), 120);
    EXPECT_EQ(Factorial(1), 1);
    EXPECT_EQ(Factorial(-4), 1);
    CalcError err;
    EXPECT_EQ(Factorial(2.5, &err), 0);
    EXPECT_EQ(err.number, kErrFactorialArgument);
    EXPECT_EQ(err.source, "Factorial");
    EXPECT_EQ(err.description, "Argument must be an integer in Factorial(2.5)");
    CalcError overflow;
    // 170! is about 7.26e306 and still fits in a double; 171! would be about 1.24e309, so the
    // boundary lies between them.
    EXPECT_EQ(Factorial(171, &overflow), 0);
    EXPECT_EQ(overflow.number, vb::kErrOverflow);
    EXPECT_GT(Factorial(170), 7e306);
    // Counting up to such an argument would never end, so the function has to stop at the
    // overflow. Infinity is passed without an error object, which is optional, and still gives 0.
    EXPECT_EQ(Factorial(1e300, &overflow), 0);
    EXPECT_EQ(Factorial(std::numeric_limits<double>::infinity()), 0);
}

} // namespace
