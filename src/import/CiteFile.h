#pragma once
// Reading a CITE bill file (.ebq): a header, then record groups of fixed columns (a first record, its
// continuation records and a separator line), page marks at form feeds, and the "END OF BOQ" line. The
// whole file is read and checked before anything is imported.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace cite {

// One record group: its first record's level and description, the description with its continuations, and
// the last record's quantity, units and rate texts.
struct CiteGroup {
    QString level;            // "0" to "4"
    QString firstDescription; // the first record's description (the library is searched for it)
    QString description;      // with each continuation's description after a space
    QString quantity;         // a plain number ("-1234.5") or empty
    QString units;
    QString rate; // as the quantity: the net rate (from column 82), or from column 91 when 82 to 90 are blank
    qint32 page = 1;
    qsizetype line = 0;      // the line of the last record, which holds the fields
    qsizetype firstLine = 0; // the line of the first record
    QString levelMark = {};  // column 1 of the first record, from which the level is read
};

// FNLevelFromCite: the number in text less 1, held to 0..4; "0" for a text that is not a number.
QString LevelFromCite(const QString& text);

// A quantity or rate field read whole: grouping marks, a currency sign before the number and brackets for a
// negative are taken; `decimal` is the decimal mark the file declares ("." or ","), or null when it declares
// none (then a lone "," is the decimal mark, as is the last of two different marks). The number in plain
// form with "." as its point, the text as it is when it holds no digit (a word such as "inc"), or nullopt
// when it is no number.
std::optional<QString> FieldNumber(const QString& text, QChar decimal);

// The record groups of the file's lines, or nullopt with *error set when the file is refused, naming the
// line (a quantity or rate field that is no number or runs past its columns, or a record that the end of the
// file cuts short: `lastLineEnded` false when the file's last line has no line break). A record that a line
// break cut is joined again and read whole. Every record before "END OF BOQ" (or the end of the file) is
// read; what the reading changed, dropped or passed over (records joined, lines read as they stand that a
// break may have cut from a record, numbers in the decimal mark the file did not declare, quantities that
// are words and the money of their rates, numbers alone where a record should start, text out of a record's
// columns after it (a footer), text under a record's figures, control characters, lines after the end, a
// missing "END OF BOQ") is told in *notes. A quantity
// that is a word ("Item", "Sum") is no quantity: the record is an item priced without one, with the unit
// "item" when it has a rate and no unit. Each group is on the page its reference names ("01/3/A"), a
// heading on the page of the items after it.
std::optional<std::vector<CiteGroup>> ParseCite(const QStringList& lines, const QString& path, QString* error,
                                                QStringList* notes = nullptr, bool lastLineEnded = true);

// A file's bytes read as ReadCiteFile reads the file's.
std::optional<std::vector<CiteGroup>> ParseCiteBytes(const QByteArray& bytes, const QString& path,
                                                     QString* error, QStringList* notes = nullptr);

// The file's lines read as Windows-1252 (any of CR LF, CR, LF ending a line; in a file of CR LF lines a
// lone CR or LF that ends a line is told in *notes), then parsed; nullopt with *error set when it cannot be
// read or is refused.
std::optional<std::vector<CiteGroup>> ReadCiteFile(const QString& path, QString* error,
                                                   QStringList* notes = nullptr);

} // namespace cite
