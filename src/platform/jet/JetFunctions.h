#pragma once
// The older engine's SQL functions (IIf, Nz, Val, Format, Left, Mid, InStr, …) registered on a SQLite handle,
// and the number conversions the translated statements lean on.

#include <QChar>
#include <QString>
#include <QVariant>
#include <functional>

struct sqlite3;

namespace jet {

// Registers every function below on the handle (once per handle). Names follow the older engine; Round
// replaces SQLite's own (halves go to the even digit). Left and Right are registered as jet_left and
// jet_right, because SQLite reads LEFT and RIGHT as join words; the translator renames the calls.
//   IIf(c, a, b)  Nz(v [, d])  Val(s)  Str(n)  Format(v [, picture])  Left(s, n)  Right(s, n)
//   Mid(s, start [, n])  Len(s)  InStr([start,] s, find [, compare])  UCase(s)  LCase(s)  Trim(s)
//   CInt(v)  CLng(v)  CDbl(v)  CStr(v)  Int(n)  Fix(n)  Abs(n)  Round(n [, digits])
// and the translator's own helpers:
//   jetnum(v)  a number from a number or from a text that holds one (either decimal separator); other
//              texts and Null give Null
//   jetstr(v)  a number as the text the engine stored in a text column: shortest form, the user's decimal
//              separator ("10", "2,5")
//   jetcol(v, table, column)  v as the engine stored it in that column: a text into a number column as
//              jetnum, a number into a text column as jetstr, anything else unchanged
void RegisterJetFunctions(sqlite3* db);

// A function of the program's own on the handle, for the statements run on it after: `fn` gets the
// arguments (Null as a null QVariant, numbers as numbers, texts as texts) and gives the result (a null
// QVariant for Null). For a rule the program keeps in one place that a statement must follow too. False when
// the handle refuses it.
using ScalarFunction = std::function<QVariant(const QVariantList&)>;
bool AddScalarFunction(sqlite3* db, const char* name, int args, ScalarFunction fn);

// The decimal separator jetstr and CStr write; by default the one of the default QLocale. The program's
// number settings set it; an empty QChar restores the default.
void SetDecimalSeparator(QChar separator);
QChar DecimalSeparator();

// Reads a text as a number the way the engine converted text written into a number column: blanks around
// it ignored, "." or "," as the decimal separator when it holds only one kind; with both, read in the
// default locale (which allows its digit grouping). False for anything else, also for an empty text.
bool ParseNumber(const QString& text, double* value);
// What a declared column type holds, by the words of both engines (TEXT(50), LONGTEXT, DOUBLE, LONG, BIT, …).
enum class DeclKind { Text, Number, Other };
DeclKind DeclKindOf(const QString& declared);

// A number as jetstr writes it.
QString NumberText(double value, QChar decimalSeparator);
// Rounds halves to the even digit: BankersRound(2.5) = 2, BankersRound(0.125, 2) = 0.12.
double BankersRound(double value, int digits = 0);

} // namespace jet
