#pragma once
// Joining again the records of a CITE file that line breaks cut: a break typed into a record, or a file whose
// lines another program wrapped. Each line of the file is kept, joined to the record it is the rest of, or
// marked for the reader to pass over and name.

#include "import/CiteLine.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace cite {

// The file's lines as read: each line, and whether a lone CR or LF (in a file whose lines end in CR LF)
// ended the line before it.
struct FileLines {
    QStringList text;
    std::vector<bool> afterLone;
};

// What the joining of cut records marks on a line that it could not join.
enum class CutMark : char {
    None,
    Stray,  // text out of a record's columns right after a record, and not the rest of it: not read, named
    Orphan, // a number alone where a record should start: not read, named
};

// A line read as it stands though it would also read as the rest of the record before it.
struct Doubt {
    qsizetype line = 0;    // its number in the file
    QString text;          // what it holds, trimmed
    qsizetype record = 0;  // the number of the record before it (its first piece's)
    QString before, whole; // that record as read, and with the line as its rest (empty when apart from it)
    QString own = {};      // the line as it stands, where it is read as a record of its own
};

// A file's lines with the records that line breaks cut joined again.
struct JoinedLines {
    QStringList lines;
    std::vector<qsizetype> numbers; // each line's number in the file (its first piece's)
    std::vector<CutMark> marks;
    std::vector<LineKind> kinds;
    QStringList joined, ended; // "line 7 (column 30)", "line 8"
    // Each record joined (as `joined` names it): its first line as it stood, and the record read whole.
    std::vector<Doubt> joinedRecords;
    // Lines read as they stand though they would also read as the rest of the record before them (a
    // separator of one or two characters, a record in its own shape).
    std::vector<Doubt> doubtful;
    // Lines of one or two characters typed inside a record that a break cut, passed over (the record read
    // whole around them).
    std::vector<Doubt> passed;
    // Lines of one or two characters inside a trimmed record that a break cut, which it reads priced with
    // and without (`before` with the line, `whole` without it).
    std::vector<Doubt> either;
};

// Joins the pieces of records that line breaks cut. A piece (a line out of a record's columns) joins the
// line before it, or the record before one or two blank pieces, when the two read as one record in its
// columns (across blank pieces, when the record is plainly cut or the line prices it); a break that took
// the place of a column is kept there as a control character. A line of one or two characters is the
// separator after a record, and a line in a record's own shape a record, unless the record before is plainly
// cut: one a lone CR or LF ended in a file of CR LF lines, one ending in a blank in a file whose records end
// in text, or, in a file of padded records, one shorter than the records' width that the line makes up to it
// (the rest of such a record filled with blanks to the width again counts as its text alone). Where such a
// line would also complete the record before, or price it, it is read as it stands and named. A line of one
// or two characters between a cut record and its rest is passed over and named.
class RecordJoiner {
public:
    explicit RecordJoiner(const FileLines& in);

    JoinedLines Join() const;

    // Whether most records end in blanks (this program pads each to its width), and that width.
    bool Padded() const { return padded_; }
    qsizetype Width() const { return width_; }

private:
    // The line that a line may be the rest of (-1 for none), and the blank pieces between them.
    struct Target {
        qsizetype at = -1;
        QString between;
        bool direct = true;
        bool doubtful = false; // read as it stands, though it would complete the record before
        qsizetype record = -1; // the record it would complete
    };

    qsizetype RecordBefore(const JoinedLines& out, LineKind kind, QString* between, bool* overStray) const;
    bool FiguresFromShortLine(const QString& before, const QString& between, const QString& line) const;
    Target JoinTarget(const JoinedLines& out, const QString& line, const QString& text, LineKind kind,
                      bool afterLone) const;
    QString Refilled(const JoinedLines& out, const QString& line, LineKind kind) const;
    bool StrayInside(const JoinedLines& out, qsizetype at) const;
    std::pair<QString, QString> EitherReading(const JoinedLines& out, qsizetype at) const;
    bool Cut(const QString& before, qsizetype total) const;
    bool MadeUp(const QString& before, qsizetype total) const;
    bool WouldPrice(const QString& before, const QString& whole, LineKind kind) const;
    bool ChangesFigures(const QString& before, const QString& whole) const;
    bool WouldComplete(const QString& before, const QString& line, LineKind kind, bool shortLine) const;
    bool Fits(const QString& line) const;

    const FileLines& in_;
    std::vector<LineKind> kinds_; // the kind of each of the file's lines
    bool padded_ = false;
    qsizetype width_ = kCiteRecordWidth + 1;
};

} // namespace cite
