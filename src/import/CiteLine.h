#pragma once
// One line of a CITE file as its fixed columns read: the text it holds, the fields in their columns, and what
// kind of line it is (a record, a separator, a page mark, a key of the header or trailer, or text out of a
// record's columns).

#include "report/CiteLayout.h"

#include <QString>

namespace cite {

inline constexpr QChar kFormFeed = QChar(12);

// Stands in a line for a control character of the file (one the layout does not use: not a form feed, nor
// a line end): it keeps the columns after it in place, and no field takes it.
inline constexpr QChar kDropped = QChar(0xFFFF);

// The columns from the net rate's on that may hold a rate (to the end of the five that other writers use
// from 91).
inline constexpr int kMaxRateColumns = kCitePeerRateColumn + kCiteUnitsWidth - kCiteRateColumn;

// A control character other than the form feed.
bool IsControl(QChar c);

// Columns of a record, from 1, trimmed.
QString Columns(const QString& line, int from, int count);

// Whether column `column` (from 1) of the line holds text, a control character being none.
bool TextAt(const QString& line, qsizetype column);

// What a line holds, without its page marks and dropped characters, trimmed of blanks.
QString LineText(const QString& line);

// A line that starts a record: a level digit in column 1.
bool StartsRecord(const QString& line);

// A number where a record should start: a digit first and no letter.
bool IsOrphanNumber(const QString& text);

// A line in a record's shape: a level digit in column 1 and blanks in columns 2 and 13, before the
// reference and the description ("2024/117 Extension to school" is a title, not a record).
bool RecordShape(const QString& line);

// A line of the trailer: the end record, a key of the trailer or header ("QHT=12.5") or "END OF FILE".
bool IsTrailerText(const QString& text);

// A number's field: its text, and whether that text runs on past the field's columns into the text beside it
// (a record out of its columns, or a line of text where a record should be).
struct Field {
    QString text;
    bool overrun = false;
};

// The quantity: columns 65 to 75, right-aligned.
Field QuantityField(const QString& line);
// The description (columns 14 to 63), the units (77 to 81) and the reference (3 to 12), trimmed.
QString DescriptionField(const QString& line);
QString UnitsField(const QString& line);
QString ReferenceField(const QString& line);

// The rate field: ten columns from 82 (this program's layout; a gross rate, when there is one, starts at 91
// after a blank), or, with 82 to 90 blank, ten from 91 (other writers' layout). The rate is the field's
// first word; a currency sign standing apart from its number is taken with it.
Field RateField(const QString& line);

// Whether the record holds a quantity, units or rate (a group's fields are in its last record).
bool HoldsFigures(const QString& record);

// What a line of the file is when a line break may have cut a record in two.
enum class LineKind {
    Blank,        // a separator or blank record
    PageMark,     // holds a form feed
    Keyed,        // a line of the header or trailer ("QHT=12.5", "END OF BOQ")
    Record,       // a level digit, then text in its columns
    BareLevel,    // a level digit alone: a heading without a description, or a rate's last digit
    Continuation, // a description from column 14, nothing before it
    Piece,        // text out of a record's columns: a title, or the rest of a record a break cut
};

LineKind KindOf(const QString& line);

// A record, a bare level digit or a continuation.
bool HoldsRecord(LineKind kind);

} // namespace cite
