#pragma once
// The run-time helpers the program's logic was written against: number reading and conversion, picture
// formats, banker's rounding, string functions with 1-based positions, twips and RGB colour longs.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace vb {

// Error numbers of failed conversions.
constexpr int kErrOverflow = 6;
constexpr int kErrTypeMismatch = 13;

// ---- The user's number separators (CDblFormatted, CLng, CInt, IsNumeric, CStr and Format follow them) ----
// Defaults come from the system locale. Tests set them; a group separator of 0 picks the one that does not
// clash with the decimal separator.
void SetNumberSeparators(QChar decimal, QChar group = QChar());
void ResetNumberSeparators();
QChar DecimalSeparator();
QChar ThousandsSeparator();
// While it lives the separators are the ones given; then those in force before (set or not) come back.
class NumberSeparatorsScope {
public:
    NumberSeparatorsScope(QChar decimal, QChar group);
    ~NumberSeparatorsScope();
    NumberSeparatorsScope(const NumberSeparatorsScope&) = delete;
    NumberSeparatorsScope& operator=(const NumberSeparatorsScope&) = delete;

private:
    QChar decimal_, group_;
};

// The decimal separators that the platform's locales use ("." and "," among them).
const QString& LocaleDecimalSeparators();
// The text with each of those separators other than "." replaced by ".".
QString ToDecimalPoint(QString text);

// ---- Numbers ----
// The leading number of a text: blanks, tabs and line feeds are skipped anywhere, "." is the only decimal
// separator, an exponent (E or D) may follow; "&H" and "&O" read hexadecimal and octal. No number gives 0.
double Val(const QString& text);
// Val's leading number for a text read from a file, or false (*value 0) when the text spells an infinity or
// NaN ("inf", "-nan") or its number lies beyond the range of a double ("1e309"): such a value would stop
// every later sum of the document it reached.
bool FiniteVal(const QString& text, double* value);
// Conversions of a text this program formatted in the user's format (CStr, Format): the user's grouping
// mark is dropped wherever it stands in the whole part and only the user's decimal separator is one, so
// "12,5" is 125 under a decimal point and "0.125" is 125 under a decimal comma. Not for a typed number
// (ReadTypedNumber) nor a stored one (ReadStoredNumber). `err` receives 0, kErrTypeMismatch or
// kErrOverflow; on failure the result is 0. CLng and CInt round halves to even.
double CDblFormatted(const QString& text, int* err = nullptr);
qint32 CLng(const QString& text, int* err = nullptr);
qint16 CInt(const QString& text, int* err = nullptr);
qint32 CLng(double value, int* err = nullptr);
qint16 CInt(double value, int* err = nullptr);
// A number stored as text by a machine of any locale (written without digit grouping): blanks around it,
// an optional sign, digits with at most one decimal separator of any locale, and an optional exponent. False
// for anything else ("nan" and "inf" included) and for a value beyond the range of a double.
bool ParseStoredNumber(const QString& text, double* value);
// A number text stored in a document: ParseStoredNumber's reading, else (a text stored grouped, as this
// program formatted it in the user's locale) CDblFormatted's; nothing when neither reads the whole text.
std::optional<double> ReadStoredNumber(const QString& text);
// A stored quantity or rate text as a number: the whole text when ParseStoredNumber reads it (the program
// stores such texts as they were written under the user's locale), else its leading number with the
// decimal separator of any locale; 0 when none.
double StoredVal(const QString& text);
// ---- Typed numbers, and the digit grouping and currency signs every reader of numbers meets ----
// Whether `whole` is digits grouped in thousands by `group`: a first group of one to three digits that is
// not a lone 0, then one or more groups of exactly three ("1,234", "12,500,000"; not "0,125", "1234,567").
// Digits alone are no grouping.
bool GroupedInThousands(QStringView whole, QChar group);
// A currency sign ("£", "$", "€", "₹", ...).
bool IsCurrencySign(QChar c);
// A number as the user typed it into a window, whatever their locale: an optional sign, an optional
// currency sign, digits with "." or "," marks, an optional exponent; blanks around it. A mark groups digits
// only where its part of the text has the shape of grouped digits (GroupedInThousands: "1.234",
// "12.500,5"); any other single mark is the decimal one ("0.125", "1234,567"). A single "." groups
// only where it is the user's own grouping mark: elsewhere it is the decimal point ("2.350" is 2.35 where a
// blank groups digits, as it is where a pasted text is read).
// The user's format holds where it reads the text: its decimal separator is a decimal one ("1.500" is 1.5
// under a decimal point) and its grouping groups ("1.500" is 1500 where "." groups). So no reading is
// ever a thousand times what another locale's user meant by a text that is not grouped. Nothing for an
// empty text, any other text, and a value beyond the range of a double.
std::optional<double> ReadTypedNumber(const QString& typed);
// A typed text as a text field stores it: as typed, unless the readers of stored texts (ParseStoredNumber:
// either decimal separator, never grouping) would read another number from it ("1.234" typed under a
// decimal comma); then the number's PlainDecimal with the user's decimal separator. A text that is no typed
// number stays as it is.
QString TypedNumberAsStored(const QString& typed);
// True when CDblFormatted would read the text.
bool IsNumeric(const QString& text);
bool IsNumeric(const QVariant& value);
// A number as text in the user's format (up to 15 significant digits).
QString CStr(double value);
// A number as text with "." and a leading space for a number that is not negative.
QString Str(double value);
// A number as every reader of the program's stored numbers and dimension texts takes it back: decimal,
// never with an exponent, at most 15 significant digits, "." as the point, no trailing zeros ("-0" is "0").
// Meant for values that FitsPlainDecimal.
QString PlainDecimal(double value);
// Whether PlainDecimal holds the value to its last significant digit: finite and below 1e15 in size (beyond,
// a double keeps no pennies and the text would pad its digits with zeros).
bool FitsPlainDecimal(double value);
// Rounds to `digits` decimals, halves to even: Round(2.5) = 2, Round(0.125, 2) = 0.12.
double Round(double value, int digits = 0);

// ---- Format ----
// Numbers: named formats "General Number", "Currency", "Fixed", "Standard", "Percent", "Scientific",
// "Yes/No", "True/False", "On/Off", or a picture of "0", "#", ",", ".", "%" and literals ("\x", "text"), with
// up to three sections (positive;negative;zero). Separators are the user's. Dates and times: named formats
// ("General Date", "Long Date", "Short Date", "Long Time", "Short Time") or pictures of d dd ddd dddd m mm
// mmm mmmm yy yyyy h hh n nn s ss ("m" after "h" is minutes), letters in either case. A text that is not a
// number prints unchanged; Null prints as an empty text.
QString Format(const QVariant& value, const QString& picture = {});
QString FormatNumber(double value, const QString& picture);
// FormatNumber without its quick way for whole pence: the same text, worked from the double's digits.
QString FormatNumberGeneral(double value, const QString& picture);
// The figure `units` × 10^-`scale` (pence at scale 2) in `picture`, worked on its exact digits however many
// there are: a sum of whole pence past 15 digits shows every penny. "Fixed" and "Standard" are known by name.
QString FormatScaled(qint64 units, int scale, const QString& picture);
// The number that FormatNumber's text of `value` in a picture of `decimals` places ("0.00" for 2) reads back
// as (rounded half away from zero from its 15 significant digits), without the text; 0 when it shows no
// digit but zeros. Nothing for a value that is not finite.
std::optional<double> RoundedAsFormatted(double value, int decimals);
QString FormatDate(const QDateTime& value, const QString& picture);
// Format for a value read from a document: a text that ParseStoredNumber reads is that number (either decimal
// separator, never grouping, whatever machine stored it); any other value as Format shows it.
QString FormatStored(const QVariant& value, const QString& picture);

// ---- Strings (positions count from 1) ----
enum CompareMethod { vbBinaryCompare = 0, vbTextCompare = 1 };
QString Left(const QString& s, int length);
QString Right(const QString& s, int length);
QString Mid(const QString& s, int start, int length = -1);
int Len(const QString& s);
// Position of `find` in `s` from `start`, or 0; an empty `find` gives `start`.
int InStr(const QString& s, const QString& find, CompareMethod compare = vbBinaryCompare);
int InStr(int start, const QString& s, const QString& find, CompareMethod compare = vbBinaryCompare);
// The last position of `find` at or before `start` (-1: the end), or 0.
int InStrRev(const QString& s, const QString& find, int start = -1, CompareMethod compare = vbBinaryCompare);
// Replaces up to `count` (-1: all) occurrences; the result starts at `start`, as the original function's
// does.
QString Replace(const QString& s, const QString& find, const QString& with, int start = 1, int count = -1,
                CompareMethod compare = vbBinaryCompare);
// Trim functions remove spaces only (not tabs or line ends).
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString UCase(const QString& s);
QString LCase(const QString& s);
QString Space(int n);
QString String(int n, QChar c);
// Text in the Windows ANSI code page (1252), one byte a character, and back. Writing, a character outside
// the code page (one beyond the 16-bit range included, and the control codes at its five unassigned bytes)
// becomes "?"; reading, a byte the code page leaves unassigned keeps its value.
QString FromAnsi(QByteArrayView bytes);
QByteArray ToAnsi(QStringView text);

// ---- Screen units and colours ----
constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerPixel = 15; // at 96 dots an inch
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);

// Colours as longs: red + green * 256 + blue * 65536.
constexpr qint32 vbBlack = 0x000000;
constexpr qint32 vbRed = 0x0000FF;
constexpr qint32 vbGreen = 0x00FF00;
constexpr qint32 vbYellow = 0x00FFFF;
constexpr qint32 vbBlue = 0xFF0000;
constexpr qint32 vbMagenta = 0xFF00FF;
constexpr qint32 vbCyan = 0xFFFF00;
constexpr qint32 vbWhite = 0xFFFFFF;
constexpr qint32 RGB(int red, int green, int blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}
QColor ColorFromLong(qint32 rgb);
qint32 LongFromColor(const QColor& c);

} // namespace vb
