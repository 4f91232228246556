#pragma once
// The expression evaluator of timesing and calculation texts, and the small value routines used everywhere to
// read field values and texts safely.

#include <QString>
#include <QVariant>
#include <optional>

// An error raised by a calculation routine to its caller.
struct CalcError {
    int number = 0;
    QString source;
    QString description;
};

// Error number of a Factorial argument that is not a whole number (the application-defined base + 1001).
constexpr int kErrFactorialArgument = -2147221504 + 1001;

// The value of a timesing or calculation text: + - * / % \ ^, parentheses, signs, sin cos tan sqr factorial.
// Faults of the text are recorded in LastDbResult (100) and LastErrorText, which this never clears; the value
// is computed on as far as the text allows. A text that as a whole is no number fails: the result is 0
// and `error` (when given) receives the conversion's error number, "EvaluateExpression" and
// "Error evaluating '<text>' as a constant.". So does, with "Error evaluating <text>" recorded, a text of
// signs, operators and parentheses alone ("--"), and one in which any operation gives an infinity or NaN
// ("1/0", "0/0", "2^1024"; number kErrOverflow): the result is always finite.
double EvaluateExpression(const QString& text, CalcError* error = nullptr);
// The same for a text the project already holds: one of signs, operators and parentheses alone ("-", "--"),
// which older projects hold and which is refused only as it is typed, reads as 0, with its fault recorded as
// above and no error.
double EvaluateStoredExpression(const QString& text, CalcError* error = nullptr);

// n × (n − 1) × … × 2, and 1 for every n below 2. A fraction or a product beyond the range of a double fails:
// the result is 0 and `error` (when given) says why.
double Factorial(double n, CalcError* error = nullptr);

// The default when the value is Null, otherwise the value in the kind in which it came.
QVariant NullToDefault(const QVariant& value, const QVariant& defaultValue);
// The value when it reads as a number in the user's format, otherwise the default.
QVariant NumericOrDefault(const QVariant& value, const QVariant& defaultValue);
// The value as a double when it reads as a number this program formatted in the user's format
// (vb::CDblFormatted), otherwise 0. Not for a typed or stored number text.
double NumericOrZeroFormatted(const QVariant& value);
// 1 when the value is below 0.0001 (zero and every negative value too), otherwise the value; Null stays Null.
QVariant SafeDivisor(const QVariant& value);
double SafeDivisor(double value);
// Every "'" doubled, for use inside a quoted SQL literal.
QString EscapeQuotes(const QString& text);
// The text itself when it reads as a number; otherwise its leading number when that is not 0; otherwise 0.
QVariant TextToNumber(const QString& text);
// A stored figure as a number: a number as it is, a text when the whole of it reads as a stored number;
// nothing for any other text or a figure beyond the range of a number.
std::optional<double> StoredFigure(const QVariant& v);
