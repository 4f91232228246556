#pragma once
// Reading a CITE bill file (.ebq): a header up to the first lone form feed, then record groups of fixed
// columns with continuation records and a separator line, page breaks at form feeds, and the "END OF BOQ"
// line. The whole file is read and checked before anything is imported.

#include <QString>
#include <optional>
#include <vector>

namespace cite {

// One record group: its first record's level and description, the description with its continuations, and
// the last record's quantity, units and rate texts.
struct CiteGroup {
    QString level;            // "0" to "4"
    QString firstDescription; // the first record's description (the library is searched for it)
    QString description;      // with each continuation's description after a space
    QString quantity;         // "," read as "."
    QString units;
    QString rate; // the first number of columns 82 to 91, or columns 91 to 95 when 82 to 90 are blank
    qint32 page = 1;
};

// FNLevelFromCite: the number in text less 1, held to 0..4; "0" for a text that is not a number.
QString LevelFromCite(const QString& text);

// The record groups of the file's lines, or nullopt with *error set when the file ends before its
// "END OF BOQ" line (path names the file in the message).
std::optional<std::vector<CiteGroup>> ParseCite(const QStringList& lines, const QString& path,
                                                QString* error);

// The file's lines read as Windows-1252 (any of CR LF, CR, LF ending a line), then parsed; nullopt with
// *error set when it cannot be read or is refused.
std::optional<std::vector<CiteGroup>> ReadCiteFile(const QString& path, QString* error);

} // namespace cite
