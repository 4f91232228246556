/*
 * Supplies the scalar functions that translated statements call inside SQLite, together with the
 * number reading, number writing and rounding they share. RegisterJetFunctions puts the table
 * kFunctions on a handle; each callback there reads its sqlite3_value arguments, mostly through
 * TextArg, NumArg and IntArg, computes with Qt types and sets a result or an error on the context.
 * Texts become numbers in ParseNumber, and numbers become text in NumberText or, under a picture,
 * in FormatPicture. The decimal separator is process-wide state read anew at each use, so a change
 * shows in the next number written. AddScalarFunction adds a caller's own function, with
 * CallScalar converting arguments and result through QVariant.
 */
#include "platform/jet/JetFunctions.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace jet {

namespace {

// Shared by all handles of the process, not kept per connection.
QChar g_decimal; // empty: the default locale's

// ---- Arguments and results ----

bool IsNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// The text is fetched before the byte count, because fetching may convert the value to UTF-8 and
// the count must be that of the converted text. Null gives a null QString; a number gives SQLite's
// own text form of it.
QString TextArg(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// A numeric argument: numbers as they are, texts that hold a number read as the engine read them.
bool NumArg(sqlite3_value* v, double* out) {
    // The type is looked at before anything converts the value. Null and blobs are no numbers and
    // leave *out untouched, so callers set it beforehand.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT:
        return ParseNumber(TextArg(v), out);
    default:
        return false;
    }
}

// A whole-number argument (0 when it is no number). A value beyond a Long is refused with "Overflow" (and
// false), never converted.
bool IntArg(sqlite3_context* ctx, sqlite3_value* v, int* out) {
    double d = 0;
    *out = 0;
    // Null or a text that is no number succeeds with 0. A Null count in FnLeft therefore gives an
    // empty text, while a Null start in FnMid becomes 0 and is refused there.
    if (!NumArg(v, &d)) return true;
    // The limits lie one beyond the int range because the cast cuts off the fraction: 2147483647.9
    // still fits as 2147483647. Written as a negation, the test also refuses NaN, and it must
    // precede the cast, which is undefined for values out of range.
    if (!(d > -2147483649.0 && d < 2147483648.0)) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return false;
    }
    *out = static_cast<int>(d);
    return true;
}

void ResultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; b is gone when this function returns.
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

void TypeMismatch(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
}
void InvalidCall(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
}

// A required numeric argument: false (with the error set) when it is neither Null nor a number.
bool RequireNum(sqlite3_context* ctx, sqlite3_value* v, double* out) {
    if (NumArg(v, out)) return true;
    TypeMismatch(ctx);
    return false;
}

// Null, blobs and texts that hold no number count as false; -1, 1 and the text "2" count as true.
bool Truth(sqlite3_value* v) {
    double d = 0;
    return NumArg(v, &d) && d != 0;
}

// ---- Number formats ----

QString Grouped(const QString& digits, QChar group) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // A separator goes before a digit when the digits left, itself included, are a multiple of
        // three. "1234567" gets one at i = 1 (6 left) and one at i = 4 (3 left): 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) out += group;
        out += digits[i];
    }
    return out;
}

// A picture of 0 # , . % and literals ("\x" and "quoted text"), one section.
QString FormatPicture(double v, const QString& pic, bool withSign) {
    // Works in two passes: the picture is first reduced to counts of digit places, a few flags and
    // the literal text around them, then the value is laid out from those counts.
    const QLocale loc;
    const QChar dec = DecimalSeparator();
    const QChar group = loc.groupSeparator().isEmpty() ? QChar(',') : loc.groupSeparator().at(0);
    QString prefix, suffix;
    int intZeros = 0, decZeros = 0, decHashes = 0;
    bool inDecimals = false, seenDigit = false, grouping = false, percent = false, hasPoint = false;
    for (int i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        QString literal;
        if (c == '0' || c == '#') {
            seenDigit = true;
            if (inDecimals)
                (c == '0' ? decZeros : decHashes)++;
            else if (c == '0')
                ++intZeros;
            continue;
        }
        if (c == '.') {
            // The point counts as a digit place, so that literals after it go to the suffix even
            // when no 0 or # came before.
            inDecimals = hasPoint = seenDigit = true;
            continue;
        }
        // A comma asks for grouping only after a digit place and before the point, as in
        // "#,##0.00"; anywhere else it is a literal.
        if (c == ',' && seenDigit && !inDecimals) {
            grouping = true;
            continue;
        }
        // There is no continue here: the sign must also be written out as a literal. An escaped or
        // quoted % never gets here as c, so it prints without scaling the value.
        if (c == '%') percent = true;
        if (c == '\\' && i + 1 < pic.size())
            literal = pic[++i];
        else if (c == '"') {
            // i is left on the closing quote and the loop steps past it. A quote that is never
            // closed takes the rest of the picture as literal text.
            const int end = pic.indexOf('"', i + 1);
            literal = pic.mid(i + 1, (end < 0 ? pic.size() : end) - i - 1);
            i = end < 0 ? pic.size() : end;
        } else
            literal = c;
        (seenDigit ? suffix : prefix) += literal;
    }
    // Scaling comes before rounding, so the decimals of the picture apply to the percentage:
    // 0.1234 under "0.0%" becomes 12.34 and prints 12.3%.
    if (percent) v *= 100;
    const int decimals = decZeros + decHashes;
    const double scale = std::pow(10.0, decimals);
    // Halves go away from zero here, unlike in BankersRound: 2.5 under "0" prints 3. The sign is
    // dropped and put back at the end.
    const double rounded = std::round(std::fabs(v) * scale) / scale;
    QString text = QString::number(rounded, 'f', decimals);
    QString intPart = text.section('.', 0, 0);
    QString decPart = text.section('.', 1);
    // Takes away the zeros that only # places asked for: 1.5 under "0.0#" is first "1.50", then
    // "1.5". Zeros belonging to 0 places stay.
    while (decPart.size() > decZeros && decPart.endsWith('0'))
        decPart.chop(1);
    // Without a 0 place before the point a zero whole part is not shown: 0.5 under "#.##" prints
    // .5, and 0 under "#" prints nothing.
    if (intPart == "0" && intZeros == 0) intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend('0');
    // Grouping follows the zero padding so that padded zeros are grouped too: 5 under "0,000"
    // becomes "0005", then 0,005 with a comma as group sign.
    if (grouping) intPart = Grouped(intPart, group);
    QString body = intPart;
    // The point goes when all optional decimals were trimmed (3 under "0.##" is 3) but stays when
    // the picture itself ends in one (3 under "0." is "3.").
    if (hasPoint && (!decPart.isEmpty() || decimals == 0)) body += dec + decPart;
    // Testing the rounded value keeps a minus sign off a printed zero: -0.001 under "0.00" gives
    // 0.00.
    const bool negative = withSign && v < 0 && rounded != 0;
    return (negative ? "-" : "") + prefix + body + suffix;
}

QString FormatNumberValue(double v, const QString& picture) {
    const QString named = picture.trimmed().toLower();
    if (named.isEmpty() || named == "general number") return NumberText(v, DecimalSeparator());
    if (named == "fixed") return FormatPicture(v, "0.00", true);
    if (named == "standard") return FormatPicture(v, "#,##0.00", true);
    if (named == "percent") return FormatPicture(v, "0.00%", true);
    // The sections stand for positive, negative and zero. The second and third are printed without
    // a sign because they carry their own marks: -5 under "0;(0)" gives (5). An empty or absent
    // section falls back to the first, which does show the sign.
    const QStringList sections = picture.split(';');
    if (sections.size() >= 3 && v == 0 && !sections[2].isEmpty()) return FormatPicture(v, sections[2], false);
    if (sections.size() >= 2 && v < 0 && !sections[1].isEmpty()) return FormatPicture(v, sections[1], false);
    return FormatPicture(v, sections[0], true);
}

// Date pictures: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss; "m" right after an hour is minutes.
QString FormatDateValue(const QDateTime& dt, const QString& picture) {
    const QString named = picture.trimmed().toLower();
    const QLocale loc;
    if (named == "short date") return loc.toString(dt.date(), QLocale::ShortFormat);
    if (named == "long date") return loc.toString(dt.date(), QLocale::LongFormat);
    // A time of exactly midnight is taken as a date without a time and is left out of the general
    // form.
    if (named.isEmpty() || named == "general date")
        return dt.time() == QTime(0, 0) ? loc.toString(dt.date(), QLocale::ShortFormat)
                                        : loc.toString(dt, QLocale::ShortFormat);
    QString out;
    // Decides whether "m" means month or minutes. An hour run sets it, separators keep it and any
    // other letter clears it: in "dd/mm hh:mm" the first mm is the month, the second the minutes.
    bool afterHour = false;
    for (int i = 0; i < picture.size();) {
        const QChar c = picture[i].toLower();
        int n = 1;
        // Each run of one letter, in either case, is handled as a unit and given to Qt separately,
        // so neighbouring parts cannot merge into another Qt format.
        while (i + n < picture.size() && picture[i + n].toLower() == c)
            ++n;
        if (c == 'y')
            out += n >= 3 ? dt.toString("yyyy") : dt.toString("yy");
        else if (c == 'd')
            out += dt.toString(n >= 4 ? "dddd" : n == 3 ? "ddd" : n == 2 ? "dd" : "d");
        else if (c == 'm' && afterHour)
            out += dt.toString(n >= 2 ? "mm" : "m");
        else if (c == 'm')
            out += dt.toString(n >= 4 ? "MMMM" : n == 3 ? "MMM" : n == 2 ? "MM" : "M");
        else if (c == 'h')
            out += dt.toString(n >= 2 ? "hh" : "h");
        else if (c == 'n')
            out += dt.toString(n >= 2 ? "mm" : "m");
        else if (c == 's')
            out += dt.toString(n >= 2 ? "ss" : "s");
        else
            out += picture.mid(i, n);
        if (c == 'h')
            afterHour = true;
        else if (c.isLetter())
            afterHour = false;
        i += n;
    }
    return out;
}

// An invalid result is how the caller learns that the text is no date. A date alone gets the time
// midnight, which FormatDateValue then leaves out of its general form.
QDateTime DateFromText(const QString& s) {
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) dt = QDateTime::fromString(s, "yyyy-MM-dd HH:mm:ss");
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// ---- The functions ----

void FnJetNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_value(ctx, argv[0]);
        return;
    case SQLITE_TEXT: {
        const QString s = TextArg(argv[0]).trimmed();
        bool whole = false;
        // Whole numbers are tried first so that they stay SQLite integers and keep all their
        // digits: "12" gives the integer 12, "12,5" the real 12.5. A text that is no number, the
        // empty one included, gives Null.
        const qlonglong n = s.toLongLong(&whole);
        if (whole) {
            sqlite3_result_int64(ctx, n);
            return;
        }
        double d = 0;
        if (ParseNumber(s, &d))
            sqlite3_result_double(ctx, d);
        else
            sqlite3_result_null(ctx);
        return;
    }
    default:
        sqlite3_result_null(ctx);
    }
}

// Texts, Null and blobs pass through unchanged. A real loses an empty fraction: 10.0 becomes "10",
// and 2.5 becomes "2,5" when the separator is a comma.
void FnJetStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER)
        ResultText(ctx, QString::number(sqlite3_value_int64(argv[0])));
    else if (t == SQLITE_FLOAT)
        ResultText(ctx, NumberText(sqlite3_value_double(argv[0]), DecimalSeparator()));
    else
        sqlite3_result_value(ctx, argv[0]);
}

// jetcol(value, table, column): the value as the engine stored it in that column.
void FnJetCol(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const char* decl = nullptr;
    const auto* table = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const auto* column = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
    // With no database name, SQLite searches the attached files as well. When the column cannot be
    // looked up, the value is passed on as it came.
    if (!table || !column ||
        sqlite3_table_column_metadata(sqlite3_context_db_handle(ctx), nullptr, table, column, &decl, nullptr,
                                      nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqlite3_result_value(ctx, argv[0]);
    // decl stays null for a column declared without a type; the empty text then yields
    // DeclKind::Other and no conversion.
    const DeclKind kind = DeclKindOf(QString::fromUtf8(decl ? decl : ""));
    const int type = sqlite3_value_type(argv[0]);
    // Only a text going into a number column and a number going into a text column are converted.
    // The argument array can be handed on whole because both functions read just its first
    // element.
    if (kind == DeclKind::Number && type == SQLITE_TEXT)
        FnJetNum(ctx, 1, argv);
    else if (kind == DeclKind::Text && (type == SQLITE_INTEGER || type == SQLITE_FLOAT))
        FnJetStr(ctx, 1, argv);
    else
        sqlite3_result_value(ctx, argv[0]);
}

// jetcat(a, b, …): the parts joined as texts (numbers as the user writes them), a Null part counting as no
// text; Null when every part is Null.
void FnJetCat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QString out;
    // Tells "all parts Null" from "all parts empty": (Null, Null) gives Null, but (Null, '') gives
    // an empty text.
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL:
            continue;
        case SQLITE_INTEGER:
            out += QString::number(sqlite3_value_int64(argv[i]));
            break;
        case SQLITE_FLOAT:
            out += NumberText(sqlite3_value_double(argv[i]), DecimalSeparator());
            break;
        default:
            out += TextArg(argv[i]);
        }
        any = true;
    }
    if (!any) return sqlite3_result_null(ctx);
    ResultText(ctx, out);
}

// A Null condition picks the third argument. SQLite has computed both branches before the call, so
// an error in the branch not chosen still stops the statement.
void FnIIf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, Truth(argv[0]) ? argv[1] : argv[2]);
}

// Without a replacement value, Null becomes an empty text, not 0.
void FnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!IsNull(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// The leading number of a text: blanks skipped anywhere, "." only, an exponent E or D, &H and &O.
double ValOf(const QString& text) {
    // Blanks are removed before reading, so digits on both sides of one join: "1 2.5abc" reads as
    // 12.5.
    QString s;
    for (QChar c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    // Base 16 or 8 also selects how many characters of the digit list are accepted. Reading stops
    // at the first other character: "&H1Fz" gives 31, and "&O18" gives 1.
    if (s.startsWith("&H", Qt::CaseInsensitive) || s.startsWith("&O", Qt::CaseInsensitive)) {
        const int base = s[1].toUpper() == 'H' ? 16 : 8;
        int end = 2;
        while (end < s.size() && QString("0123456789abcdef").left(base).contains(s[end].toLower()))
            ++end;
        return static_cast<double>(s.mid(2, end - 2).toLongLong(nullptr, base));
    }
    int i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i].isDigit())
        ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i].isDigit())
            ++i;
    }
    // Moves past the exponent only when at least one digit follows it: "3E" stays 3, while
    // "1.5D+2" is taken whole and gives 150.
    int mantissaEnd = i;
    if (i < s.size() && (s[i].toUpper() == 'E' || s[i].toUpper() == 'D')) {
        int j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && s[j].isDigit()) {
            while (j < s.size() && s[j].isDigit())
                ++j;
            mantissaEnd = j;
        }
    }
    QString num = s.left(mantissaEnd);
    // The C locale knows E but not D as exponent mark.
    num.replace('D', 'E').replace('d', 'e');
    bool ok = false;
    const double d = QLocale::c().toDouble(num, &ok);
    return ok ? d : 0.0;
}

// Numbers skip the text reader. For texts only a point is a decimal sign, so Val('2,5') is 2 where
// CDbl('2,5'), going through ParseNumber, is 2.5.
void FnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_error(ctx, "Invalid use of Null", -1);
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    sqlite3_result_double(ctx, ValOf(TextArg(argv[0])));
}

void FnStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double d = 0;
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    if (!RequireNum(ctx, argv[0], &d)) return;
    // A number that is not negative gets a blank in the place of the sign, and the point is used
    // whatever the user's separator is: 2.5 gives " 2.5".
    ResultText(ctx, (d >= 0 ? " " : "") + NumberText(d, '.'));
}

void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    const QString picture = argc > 1 && !IsNull(argv[1]) ? TextArg(argv[1]) : QString();
    double d = 0;
    // Numbers are tried before dates. A text such as 2024-01-05 is refused by ParseNumber and so
    // reaches the date reading; a text that is neither is returned as it is.
    if (NumArg(argv[0], &d)) return ResultText(ctx, FormatNumberValue(d, picture));
    const QString text = TextArg(argv[0]);
    const QDateTime dt = DateFromText(text);
    ResultText(ctx, dt.isValid() ? FormatDateValue(dt, picture) : text);
}

void FnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    int n = 0;
    // On false IntArg has already set the error, so nothing more may be set on the context.
    if (!IntArg(ctx, argv[1], &n)) return;
    if (n < 0) return InvalidCall(ctx);
    ResultText(ctx, TextArg(argv[0]).left(n));
}

void FnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    int n = 0;
    if (!IntArg(ctx, argv[1], &n)) return;
    if (n < 0) return InvalidCall(ctx);
    ResultText(ctx, TextArg(argv[0]).right(n));
}

void FnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    // For QString::mid a length of -1 means "to the end". That serves the form with two arguments,
    // while a negative length given by the caller is refused below.
    int start = 0, n = -1;
    if (!IntArg(ctx, argv[1], &start) || (argc > 2 && !IntArg(ctx, argv[2], &n))) return;
    if (start < 1 || (argc > 2 && n < 0)) return InvalidCall(ctx);
    // Positions count from 1: Mid('abcdef', 3, 2) takes two characters from index 2 and gives
    // "cd". A start beyond the end gives an empty text.
    ResultText(ctx, TextArg(argv[0]).mid(start - 1, n));
}

void FnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    // Counts UTF-16 units, not bytes: "é" as one code point is 1, a character outside the basic
    // plane is 2.
    sqlite3_result_int(ctx, TextArg(argv[0]).size());
}

// InStr([start,] s, find [, compare]); text comparison unless compare is 0, as text compares elsewhere.
void FnInStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The optional start comes first and shifts the two texts by one place; a comparison mode can
    // be given only together with a start.
    const bool withStart = argc >= 3;
    int start = 1, compare = 1;
    if ((withStart && !IntArg(ctx, argv[0], &start)) || (argc == 4 && !IntArg(ctx, argv[3], &compare)))
        return;
    sqlite3_value* s = argv[withStart ? 1 : 0];
    sqlite3_value* find = argv[withStart ? 2 : 1];
    if (IsNull(s) || IsNull(find)) return sqlite3_result_null(ctx);
    if (start < 1) return InvalidCall(ctx);
    const auto cs = compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString hay = TextArg(s);
    const QString needle = TextArg(find);
    // Tested before the empty search text, so looking for '' in an empty text gives 0, not the
    // start position.
    if (start > hay.size()) return sqlite3_result_int(ctx, 0);
    if (needle.isEmpty()) return sqlite3_result_int(ctx, start);
    // indexOf gives -1 when nothing is found, which becomes 0. The result counts from the
    // beginning of the text, not from start.
    sqlite3_result_int(ctx, hay.indexOf(needle, start - 1, cs) + 1);
}

void FnUCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    ResultText(ctx, TextArg(argv[0]).toUpper());
}

void FnLCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    ResultText(ctx, TextArg(argv[0]).toLower());
}

// Strips blanks only; tabs and line ends stay, which QString::trimmed would remove as well.
void FnTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    QString s = TextArg(argv[0]);
    int b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    ResultText(ctx, s.mid(b, e - b));
}

void ConvertWhole(sqlite3_context* ctx, sqlite3_value* v, double lo, double hi) {
    double d = 0;
    if (IsNull(v)) return sqlite3_result_error(ctx, "Invalid use of Null", -1);
    if (!RequireNum(ctx, v, &d)) return;
    // Rounding comes before the range test: for CInt 32767.4 becomes 32767 and passes, while
    // 32767.5 goes to the even 32768 and overflows. CInt(2.5) is 2.
    d = BankersRound(d);
    if (d < lo || d > hi) return sqlite3_result_error(ctx, "Overflow", -1);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
}

void FnCInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ConvertWhole(ctx, argv[0], -32768, 32767);
}
void FnCLng(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ConvertWhole(ctx, argv[0], -2147483648.0, 2147483647.0);
}

void FnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double d = 0;
    if (IsNull(argv[0])) return sqlite3_result_error(ctx, "Invalid use of Null", -1);
    if (RequireNum(ctx, argv[0], &d)) sqlite3_result_double(ctx, d);
}

void FnCStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (IsNull(argv[0])) return sqlite3_result_error(ctx, "Invalid use of Null", -1);
    FnJetStr(ctx, 1, argv);
}

// Int, Fix and Abs keep whole numbers whole.
template <double (*Fn)(double)> void Whole(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double d = 0;
    if (IsNull(argv[0])) return sqlite3_result_null(ctx);
    // Decided by the stored type, not by the value: the integer 12 gives an integer, the text "12"
    // gives the real 12.0.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
        return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(Fn(static_cast<double>(n))));
    }
    if (RequireNum(ctx, argv[0], &d)) sqlite3_result_double(ctx, Fn(d));
}

// Int goes down and Fix goes toward zero, which differ for negatives: -2.5 gives -3 with Int and
// -2 with Fix.
double Floor(double d) {
    return std::floor(d);
}
double Trunc(double d) {
    return std::trunc(d);
}
double Absolute(double d) {
    return std::fabs(d);
}

void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    double d = 0;
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1]))) return sqlite3_result_null(ctx);
    if (!RequireNum(ctx, argv[0], &d)) return;
    int digits = 0;
    if (argc > 1 && !IntArg(ctx, argv[1], &digits)) return;
    // Since negative digits are refused, the scale in BankersRound is at least 1 here. Round(2.5)
    // is 2 and Round(3.5) is 4.
    if (digits < 0) return InvalidCall(ctx);
    sqlite3_result_double(ctx, BankersRound(d, digits));
}

struct FunctionDef {
    const char* name;
    // The exact number of arguments, or -1 for any number.
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    // True allows SQLite to compute a call with constant arguments once and reuse the result
    // within the statement.
    bool deterministic;
};

// A function with optional arguments has one entry for each count it accepts. An entry replaces
// SQLite's built-in function of the same name and count, on the registered handle only; case does
// not matter in names.
const FunctionDef kFunctions[] = {
    {"jetnum", 1, FnJetNum, false},  // reads the user's locale for grouped texts
    {"jetstr", 1, FnJetStr, false},  // writes the user's decimal separator
    {"jetcol", 3, FnJetCol, true},   // the schema stands still while a statement runs
    {"jetcat", -1, FnJetCat, false}, // writes the user's decimal separator
    {"IIf", 3, FnIIf, true},
    {"Nz", 1, FnNz, true},
    {"Nz", 2, FnNz, true},
    {"Val", 1, FnVal, true},
    {"Str", 1, FnStr, true},
    {"Format", 1, FnFormat, false},
    {"Format", 2, FnFormat, false},
    {"jet_left", 2, FnLeft, true},
    {"jet_right", 2, FnRight, true},
    {"Mid", 2, FnMid, true},
    {"Mid", 3, FnMid, true},
    {"Len", 1, FnLen, true},
    {"InStr", 2, FnInStr, true},
    {"InStr", 3, FnInStr, true},
    {"InStr", 4, FnInStr, true},
    {"UCase", 1, FnUCase, true},
    {"LCase", 1, FnLCase, true},
    {"Trim", 1, FnTrim, true},
    {"CInt", 1, FnCInt, false},
    {"CLng", 1, FnCLng, false},
    {"CDbl", 1, FnCDbl, false},
    {"CStr", 1, FnCStr, false},
    {"Int", 1, Whole<Floor>, false},
    {"Fix", 1, Whole<Trunc>, false},
    {"Abs", 1, Whole<Absolute>, false},
    {"Round", 1, FnRound, false},
    {"Round", 2, FnRound, false},
};

} // namespace

// Looks for words anywhere in the declared type, and the first group that matches wins, so the
// order of the loops matters: "LONGTEXT" contains LONG but is Text because the text words come
// first. An unknown or empty type is Other.
DeclKind DeclKindOf(const QString& declared) {
    const QString t = declared.toUpper();
    for (const char* w : {"TEXT", "CHAR", "MEMO", "CLOB", "STRING"})
        if (t.contains(QLatin1String(w))) return DeclKind::Text;
    for (const char* w : {"DATE", "TIME"})
        if (t.contains(QLatin1String(w))) return DeclKind::Other;
    for (const char* w : {"INT", "LONG", "DOUB", "REAL", "FLOA", "CURR", "NUM", "DEC", "BIT", "YESNO", "BOOL",
                          "COUNTER", "SHORT", "BYTE", "SINGLE"})
        if (t.contains(QLatin1String(w))) return DeclKind::Number;
    return DeclKind::Other;
}

void RegisterJetFunctions(sqlite3* db) {
    for (const auto& f : kFunctions) {
        // SQLITE_INNOCUOUS lets views and triggers call these functions even when the handle does
        // not trust its schema.
        const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    }
}

namespace {

// Null and blobs both arrive in the caller's function as an invalid QVariant.
QVariant ValueOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(TextArg(v));
    default:
        return QVariant();
    }
}

void CallScalar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // The user data is the heap copy made by AddScalarFunction, which lives as long as the
    // registration.
    const auto& fn = *static_cast<const ScalarFunction*>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args << ValueOf(argv[i]);
    const QVariant result = fn(args);
    // Must come before the type switch, because a null QVariant can still carry a type such as int
    // and would be returned as 0.
    if (result.isNull() || !result.isValid()) return sqlite3_result_null(ctx);
    switch (result.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_result_double(ctx, result.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return sqlite3_result_int64(ctx, result.toLongLong());
    default: {
        const QByteArray text = result.toString().toUtf8();
        sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

bool AddScalarFunction(sqlite3* db, const char* name, int args, ScalarFunction fn) {
    // An empty function is refused at registration, as calling it later would throw from inside
    // SQLite.
    if (!db || !fn) return false;
    // SQLite also runs the deleter when the registration itself fails, so deleting held here on an
    // error would free it twice.
    auto* held = new ScalarFunction(std::move(fn));
    // SQLite owns the copy from here and deletes it when the function is replaced or the handle closes.
    return sqlite3_create_function_v2(db, name, args, SQLITE_UTF8 | SQLITE_INNOCUOUS, held, CallScalar,
                                      nullptr, nullptr,
                                      [](void* p) { delete static_cast<ScalarFunction*>(p); }) == SQLITE_OK;
}

// A null QChar returns to the separator of the default locale.
void SetDecimalSeparator(QChar separator) {
    g_decimal = separator;
}

QChar DecimalSeparator() {
    if (!g_decimal.isNull()) return g_decimal;
    const QString d = QLocale().decimalPoint();
    return d.isEmpty() ? QChar('.') : d.at(0);
}

// *value is written only on success. A lone comma is a decimal sign in every locale, so "12,5" is
// 12.5 and "1,234" is 1.234. Several commas, or a comma with a point, are left to the default
// locale: "1.234,5" is 1234.5 where the point groups thousands.
bool ParseNumber(const QString& text, double* value) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return false;
    QLocale c = QLocale::c();
    // Without this the C locale would accept commas as group signs.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double d = 0;
    const bool point = s.contains('.');
    const bool comma = s.contains(',');
    if (!comma)
        d = c.toDouble(s, &ok);
    else if (!point && s.count(',') == 1)
        d = c.toDouble(QString(s).replace(',', '.'), &ok);
    else
        d = QLocale().toDouble(s, &ok);
    // Qt also reads words such as "inf" and "nan" as numbers; they are turned away here.
    if (!ok || !std::isfinite(d)) return false;
    *value = d;
    return true;
}

QString NumberText(double value, QChar decimalSeparator) {
    if (value == 0) return "0"; // also -0
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0.3. Large values take a
    // capital exponent, as in 1E+20.
    QString s = QString::number(value, 'g', 15).toUpper();
    if (decimalSeparator != '.') s.replace('.', decimalSeparator);
    return s;
}

double BankersRound(double value, int digits) {
    if (!std::isfinite(value)) return value;
    const double scale = std::pow(10.0, digits);
    const double x = value * scale;
    // Near 2^52 a double has practically no fraction left to round, and an overflow of the scaling
    // would spoil the value, so both return it unchanged.
    if (!std::isfinite(x) || std::fabs(x) >= 4.5e15) return value;
    // A half goes to the even neighbour: 2.5 has floor 2 and stays 2; -2.5 has floor -3, which is
    // odd, and becomes -2. With two digits, 1.015 scales to 101.49999999999999, counts as a half
    // over the odd 101 and gives 1.02.
    const double fl = std::floor(x);
    const double diff = x - fl;
    double r;
    // Decimal halves that binary cannot hold exactly (0.125 * 100) still count as halves.
    if (std::fabs(diff - 0.5) < 1e-9 * std::max(1.0, std::fabs(x)))
        r = std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
    else
        r = std::round(x);
    return r / scale;
}

} // namespace jet
