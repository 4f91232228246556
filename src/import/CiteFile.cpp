#include "import/CiteFile.h"

#include "calc/MovedMoney.h"
#include "calc/NamedLists.h"
#include "calc/mdlGlobal.h"

#include "platform/os/LimitedRead.h"
#include "platform/vb/Vb.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <map>
#include <new>

namespace cite {
namespace {

constexpr QChar kFormFeed = QChar(12);

// Three times the program's own file of a 100,000-item bill (38.8 MB; a record line is about 100 bytes).
constexpr qint64 kMaxCiteFileBytes = 128ll << 20;
// Each line read is kept as text: its characters and about this much beside them. The lines of a file may
// take kMaxCiteLineMemory, several times what a bill's file of the largest size takes; a hostile file of
// short lines is refused as its lines pass it.
constexpr qint64 kLineOverhead = 64;
constexpr qint64 kMaxCiteLineMemory = 1ll << 30;

// Stands in a line for a control character of the file (one the layout does not use: not a form feed, nor
// a line end): it keeps the columns after it in place, and no field takes it.
constexpr QChar kDropped = QChar(0xFFFF);

bool IsControl(QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != 12) || (u >= 0x7F && u <= 0x9F);
}

// Columns of a record, from 1.
QString Columns(const QString& line, int from, int count) {
    return vb::Trim(vb::Mid(line, from, count).remove(kDropped));
}

// Whether column `column` (from 1) of the line holds text, a control character being none.
bool TextAt(const QString& line, qsizetype column) {
    if (column < 1 || column > line.size()) return false;
    const QChar c = line.at(column - 1);
    return c != u' ' && c != kDropped && !IsControl(c);
}

// What a line holds, without its page marks and dropped characters, trimmed of blanks.
QString LineText(const QString& line) {
    const auto layout = [](QChar c) { return c == kFormFeed || c == kDropped; };
    if (std::none_of(line.cbegin(), line.cend(), layout)) return vb::Trim(line);
    return vb::Trim(QString(line).remove(kFormFeed).remove(kDropped));
}

// A blank record: a line of this many blanks.
constexpr qsizetype kCiteBlankWidth = 127;
// The column a record's description starts at.
constexpr int kCiteDescriptionColumn = 14;

// The columns from 82 on that may hold a rate (the net rate's, or from 91 another layout's).
constexpr int kMaxRateColumns = 14;

// A line that starts a record: a level digit in column 1.
bool StartsRecord(const QString& line) {
    return !line.isEmpty() && line.front() >= u'0' && line.front() <= u'9';
}

// A line in a record's shape: a level digit in column 1 and blanks in columns 2 and 13, before the
// reference and the description ("2024/117 Extension to school" is a title, not a record).
bool RecordShape(const QString& line) {
    return StartsRecord(line) && !TextAt(line, 2) && !TextAt(line, 13);
}

// Whether `more`, read after the record `last` of the group that `first` begins, starts a record of its
// own rather than continuing the group: its column 1 holds a level digit, and either the level differs or
// the group's record already holds its quantity, units or rate (a group's fields are in its last record).
bool StartsNextRecord(const QString& first, const QString& last, const QString& more) {
    if (!StartsRecord(more)) return false;
    return more.front() != first.front() || !Columns(last, 65, 11).isEmpty() ||
           !Columns(last, 77, 5).isEmpty() || !Columns(last, 82, kMaxRateColumns).isEmpty();
}

// A line of the trailer: the end record, a key of the trailer or header ("QHT=12.5") or "END OF FILE".
bool IsTrailerText(const QString& text) {
    const auto upper = [&](qsizetype i, bool digit) {
        const QChar c = text.at(i);
        return (c >= u'A' && c <= u'Z') || (digit && c >= u'0' && c <= u'9');
    };
    if (text.size() >= 4 && text.at(3) == u'=' && upper(0, false) && upper(1, true) && upper(2, true))
        return true;
    return text == QLatin1String("END OF BOQ") || text == QLatin1String("END OF FILE");
}

// Names at most ten lines of a kind in the notes, then how many more.
void NoteLines(QStringList* notes, const QString& lead, const QStringList& lines) {
    if (!notes || lines.isEmpty()) return;
    *notes << lead + "\n" + namedlist::FirstNamed(lines, 10, QStringLiteral("\n"));
}

// A plain decimal ("-12.50"): digits with at most one point and a leading minus.
bool IsPlainDecimal(const QString& text) {
    qsizetype digits = 0, points = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.')
            ++points;
        else if (c != u'-' || i != 0)
            return false;
    }
    return digits > 0 && points <= 1;
}

// A number's field: its text, and whether that text runs on past the field's columns into the text beside it
// (a record out of its columns, or a line of text where a record should be).
struct Field {
    QString text;
    bool overrun = false;
};

// The quantity: columns 65 to 75, right-aligned.
Field QuantityField(const QString& line) {
    constexpr int kFrom = 65, kTo = 75;
    Field f{Columns(line, kFrom, kTo - kFrom + 1)};
    f.overrun = !f.text.isEmpty() && ((TextAt(line, kFrom - 1) && TextAt(line, kFrom)) ||
                                      (TextAt(line, kTo) && TextAt(line, kTo + 1)));
    return f;
}

// The rate field: ten columns from 82 (this program's layout; a gross rate, when there is one, starts at 91
// after a blank), or, with 82 to 90 blank, ten from 91 (other writers' layout). The rate is the field's
// first word; a currency sign standing apart from its number is taken with it.
Field RateField(const QString& line) {
    const auto token = [&](int from, int to) -> std::optional<Field> {
        for (qsizetype c = from - 1; c < to - 1 && c < line.size(); ++c) {
            if (line.at(c) == u' ' || line.at(c) == kDropped) continue;
            const qsizetype last = std::min<qsizetype>(to, line.size());
            qsizetype end = c;
            while (end < last && line.at(end) != u' ')
                ++end;
            if (end - c == 1 && vb::IsCurrencySign(line.at(c))) {
                while (end < last && line.at(end) == u' ')
                    ++end;
                while (end < last && line.at(end) != u' ')
                    ++end;
            }
            return Field{line.mid(c, end - c).remove(kDropped).remove(u' '),
                         end == to && TextAt(line, to + 1)};
        }
        return std::nullopt;
    };
    if (std::optional<Field> net = token(82, 91)) return *net;
    return token(91, 100).value_or(Field{});
}

// An infinity or NaN in a record ends the parse naming its line, as a typed cell refuses one; so does a
// number too large to be stored exactly.
bool FiniteNumbers(const CiteGroup& g, qsizetype line, const QString& path, QString* error) {
    double value = 0;
    for (const auto& [what, text] : {std::pair{"quantity", g.quantity}, std::pair{"rate", g.rate}}) {
        const bool finite = vb::FiniteVal(text, &value);
        if (finite && vb::FitsPlainDecimal(value)) continue;
        *error = QStringLiteral("The CITE file %1, line %2: the %3 \"%4\" %5; nothing was imported.")
                     .arg(path)
                     .arg(line)
                     .arg(QLatin1String(what), text,
                          finite ? QStringLiteral("is too large to be stored exactly")
                                 : QStringLiteral("is not a number"));
        return false;
    }
    return true;
}

bool IsBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Whether any column from `column` (from 1) on holds text.
bool TextFrom(const QString& line, qsizetype column) {
    for (qsizetype c = column; c <= line.size(); ++c)
        if (TextAt(line, c)) return true;
    return false;
}

// How many of the blank columns that part a record's fields hold text: 13 before the description, 64
// before the quantity and 76 before the units.
int OffLayout(const QString& line) {
    int off = 0;
    for (const qsizetype column : {13, 64, 76})
        off += TextAt(line, column) ? 1 : 0;
    return off;
}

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

LineKind KindOf(const QString& line) {
    if (line.contains(kFormFeed)) return LineKind::PageMark;
    const QString text = LineText(line);
    if (text.isEmpty()) return LineKind::Blank;
    if (IsTrailerText(text)) return LineKind::Keyed;
    if (RecordShape(line)) {
        if (text.size() == 1) return LineKind::BareLevel;
        return TextFrom(line, kCiteDescriptionColumn) && OffLayout(line) == 0 ? LineKind::Record
                                                                              : LineKind::Piece;
    }
    const auto first = std::find_if(line.cbegin(), line.cend(), [](QChar c) { return c != u' '; });
    return first - line.cbegin() == kCiteDescriptionColumn - 1 && OffLayout(line) == 0
               ? LineKind::Continuation
               : LineKind::Piece;
}

bool HoldsRecord(LineKind kind) {
    return kind == LineKind::Record || kind == LineKind::BareLevel || kind == LineKind::Continuation;
}

// What the joining of cut records marks on a line that it could not join.
enum class CutMark : char {
    None,
    Stray,  // out of its columns right after a record, and not the rest of it: the file is refused
    Orphan, // a number alone where a record should start: not read, and named
};

// A file's lines with the records that line breaks cut joined again.
struct JoinedLines {
    QStringList lines;
    std::vector<qsizetype> numbers; // each line's number in the file (its first piece's)
    std::vector<CutMark> marks;
    std::vector<LineKind> kinds;
    QStringList joined, ended; // "line 7 (column 30)", "line 8"
};

// The file's lines as read: each line, and whether a lone CR or LF (in a file whose lines end in CR LF)
// ended the line before it.
struct FileLines {
    QStringList text;
    std::vector<bool> afterLone;
};

// Joins the pieces of records that line breaks cut. A piece (a line out of a record's columns) joins the
// line before it, or the record before one or two blank pieces, when the two read as one record in its
// columns; a break that took the place of a column is kept there as a control character. A line in a
// record's own shape joins only a record that the break plainly cut: one ending in a blank, in a file whose
// records end in text, or, in a file of padded records, one too short to be whole.
class RecordJoiner {
public:
    explicit RecordJoiner(const FileLines& in) : in_(in) {
        std::map<qsizetype, qsizetype> widths;
        qsizetype records = 0, endBlank = 0;
        kinds_.reserve(size_t(in.text.size()));
        for (const QString& line : in.text) {
            const LineKind kind = kinds_.emplace_back(KindOf(line));
            if (kind != LineKind::Record && kind != LineKind::Continuation) continue;
            ++records;
            if (line.endsWith(u' ')) ++endBlank;
            if (kind == LineKind::Record) ++widths[line.size()];
        }
        padded_ = records > 0 && endBlank * 2 > records;
        const auto most = std::max_element(widths.cbegin(), widths.cend(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        width_ = most == widths.cend() ? kCiteBlankWidth + 1 : std::max(most->first, kCiteBlankWidth);
    }

    JoinedLines Join() const {
        const FileLines& in = in_;
        JoinedLines out;
        std::vector<QStringList> columns; // the columns of each line's breaks dropped
        std::vector<bool> ended;
        for (qsizetype i = 0; i < in.text.size(); ++i) {
            const QString& line = in.text.at(i);
            const LineKind kind = kinds_[size_t(i)];
            const QString text = LineText(line);
            if (const Target t = JoinTarget(out, line, text, kind); t.at >= 0) {
                const QString before = out.lines.at(t.at);
                const QString whole = before + t.between + line;
                const QString kept = before + t.between + u'\n' + line;
                const bool fits = Fits(whole);
                if (fits || (t.direct && kind != LineKind::Blank && Fits(kept))) {
                    QStringList& at = columns[size_t(t.at)];
                    if (fits) {
                        qsizetype column = before.size() + 1;
                        for (qsizetype k = t.at + 1; k < out.lines.size(); ++k) {
                            at << QString::number(column);
                            column += out.lines.at(k).size();
                        }
                        at << QString::number(column);
                    }
                    out.lines[t.at] = fits ? whole : kept;
                    const LineKind joinedKind = KindOf(out.lines.at(t.at));
                    out.kinds[size_t(t.at)] = joinedKind;
                    // Whole again, it is no longer a piece out of its columns.
                    if (HoldsRecord(joinedKind) || joinedKind == LineKind::Keyed)
                        out.marks[size_t(t.at)] = CutMark::None;
                    const qsizetype keep = t.at + 1;
                    out.lines.resize(keep);
                    out.numbers.resize(size_t(keep));
                    out.marks.resize(size_t(keep));
                    out.kinds.resize(size_t(keep));
                    columns.resize(size_t(keep));
                    ended.resize(size_t(keep));
                    continue;
                }
            }
            out.marks.push_back(Unjoined(out, text, kind));
            out.lines << line;
            out.numbers.push_back(i + 1);
            out.kinds.push_back(kind);
            columns.emplace_back();
            ended.push_back(size_t(i) < in.afterLone.size() && in.afterLone[size_t(i)]);
        }
        for (size_t k = 0; k < columns.size(); ++k) {
            if (!columns[k].isEmpty())
                out.joined << QStringLiteral("line %1 (column%2 %3)")
                                  .arg(out.numbers[k])
                                  .arg(columns[k].size() > 1 ? QStringLiteral("s") : QString(),
                                       columns[k].join(QStringLiteral(", ")));
            if (ended[k]) out.ended << QStringLiteral("line %1").arg(out.numbers[k]);
        }
        return out;
    }

private:
    // The line that a line may be the rest of (-1 for none), and the blank pieces between them.
    struct Target {
        qsizetype at = -1;
        QString between;
        bool direct = true;
    };

    // Where `line` is to be tried as the rest of a record a break cut: the line before it, or the record
    // before one or two blank pieces between. A line of one or two characters is a separator unless it ends
    // a number (or the units) that a break cut, or the line before is plainly cut; blanks are tried only as
    // the end of a padded record.
    Target JoinTarget(const JoinedLines& out, const QString& line, const QString& text, LineKind kind) const {
        Target t;
        if (out.lines.isEmpty() || kind == LineKind::PageMark || kind == LineKind::Keyed) return t;
        qsizetype r = out.lines.size() - 1;
        while (kind != LineKind::Blank && r > 0 && out.lines.size() - r <= 2 &&
               out.kinds[size_t(r)] == LineKind::Blank && out.marks[size_t(r)] == CutMark::None) {
            t.between.prepend(out.lines.at(r));
            --r;
        }
        t.direct = r == out.lines.size() - 1;
        const QString& before = out.lines.at(r);
        const LineKind beforeKind = out.kinds[size_t(r)];
        if (beforeKind == LineKind::Blank || beforeKind == LineKind::PageMark) return t;
        const bool cut =
            before.endsWith(u' ') && (!padded_ || before.size() + t.between.size() + line.size() <= width_);
        const bool shortLine = text.size() <= 2;
        bool tries = false;
        if (kind == LineKind::Blank) {
            tries = padded_ && cut && !line.isEmpty() && before.size() < width_;
        } else if (t.direct) {
            // A number's last digits; a digit followed by blanks in a file of unpadded records is the start
            // of a record.
            const bool numberEnd = IsNumberText(text) && (padded_ || !line.endsWith(u' ')) &&
                                   (EndsInNumber(before) || (before.size() >= 77 && before.size() <= 80));
            // Blanks beside a short text that is no level digit tell a piece of a record from a separator
            // ("x").
            const bool padding = line.size() > text.size() && !StartsRecord(text);
            tries =
                cut || beforeKind == LineKind::Piece ||
                (shortLine ? numberEnd || padding || beforeKind == LineKind::Keyed : kind == LineKind::Piece);
        } else {
            tries = (kind == LineKind::Piece && !shortLine &&
                     (cut || (t.between.isEmpty() && EndsInNumber(before)))) ||
                    (kind == LineKind::BareLevel && cut);
        }
        if (tries) {
            t.at = r;
        } else if (!t.direct && kind == LineKind::Piece && !t.between.isEmpty() &&
                   HoldsRecord(KindOf(t.between + line))) {
            // The blanks a break cut from the start of a record: the first blank piece is the line to join.
            t.at = r + 1;
            t.between = t.between.mid(out.lines.at(r + 1).size());
        }
        return t;
    }

    // The mark of a line that joined no record: out of its columns right after a record (a number of one or
    // two characters, or a longer piece), or a number alone where a record should start.
    static CutMark Unjoined(const JoinedLines& out, const QString& text, LineKind kind) {
        if (out.lines.isEmpty() || kind == LineKind::Blank || kind == LineKind::PageMark)
            return CutMark::None;
        if (HoldsRecord(out.kinds.back()) &&
            (text.size() <= 2 ? IsNumberText(text) : kind == LineKind::Piece))
            return CutMark::Stray;
        if (kind == LineKind::Piece && IsOrphanNumber(text)) return CutMark::Orphan;
        return CutMark::None;
    }
    // Digits, points and commas alone: the end of a number.
    static bool IsNumberText(const QString& text) {
        return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || c == u'.' || c == u',';
        });
    }
    static bool EndsInNumber(const QString& line) { return !line.isEmpty() && IsNumberText(line.right(1)); }

    // A number where a record should start: a digit first and no letter.
    static bool IsOrphanNumber(const QString& text) {
        return StartsRecord(text) &&
               std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
    }

    // Whether a joined line reads as one record in its columns (or a line of the header or trailer).
    bool Fits(const QString& line) const {
        const LineKind kind = KindOf(line);
        if (kind == LineKind::Keyed) return true;
        if (!HoldsRecord(kind) || (padded_ && line.size() > width_)) return false;
        const Field quantity = QuantityField(line), rate = RateField(line);
        return !quantity.overrun && !rate.overrun && FieldNumber(quantity.text, QChar()) &&
               FieldNumber(rate.text, QChar());
    }

    const FileLines& in_;
    std::vector<LineKind> kinds_; // the kind of each of the file's lines
    bool padded_ = false;
    qsizetype width_ = kCiteBlankWidth + 1;
};

// The file's lines read in order, each with its control characters marked (and counted), one line to be
// put back.
class LineReader {
public:
    explicit LineReader(const JoinedLines& joined) : lines_(joined.lines), joined_(joined) {}

    bool Next(QString& line) {
        if (back_) {
            line = std::move(*back_);
            back_.reset();
            current_ = at_ - 1;
            return true;
        }
        if (at_ >= lines_.size()) return false;
        current_ = at_++;
        line = lines_.at(current_);
        // Most lines hold none: only a line that does is copied.
        const QString& read = lines_.at(current_);
        if (std::none_of(read.cbegin(), read.cend(), IsControl)) return true;
        for (QChar& c : line) {
            if (!IsControl(c)) continue;
            c = kDropped;
            ++dropped_;
        }
        return true;
    }
    // Puts back the line read last, to be read again.
    void Back(QString line) { back_ = std::move(line); }
    // The number (from 1) in the file of the line read last.
    qsizetype LineNo() const { return joined_.numbers.at(size_t(current_)); }
    // What the joining of cut records marked on the line read last.
    CutMark Mark() const { return joined_.marks.at(size_t(current_)); }
    // Whether the line read last is the file's last.
    bool AtLastLine() const { return current_ == lines_.size() - 1; }
    qint64 Dropped() const { return dropped_; }

    // Whether every line from the next on is blank, a page mark or of the trailer.
    bool OnlyTrailerFollows() const {
        for (qsizetype i = at_; i < lines_.size(); ++i) {
            const QString text = LineText(lines_.at(i));
            if (!text.isEmpty() && !IsTrailerText(text)) return false;
        }
        return true;
    }
    // The lines from the next on that hold text other than the trailer's.
    qsizetype TextLinesLeft() const {
        qsizetype n = 0;
        for (qsizetype i = at_; i < lines_.size(); ++i) {
            const QString text = LineText(lines_.at(i));
            if (!text.isEmpty() && !IsTrailerText(text)) ++n;
        }
        return n;
    }

private:
    const QStringList& lines_;
    const JoinedLines& joined_;
    qsizetype at_ = 0, current_ = 0;
    std::optional<QString> back_;
    qint64 dropped_ = 0;
};

// Whether most of the text's line breaks are CR LF pairs (a hand edit may have left a lone CR or LF in it).
bool EndsInCrLf(const QString& text) {
    qsizetype pairs = 0, lone = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i])) continue;
        const bool pair = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        ++(pair ? pairs : lone);
        if (pair) ++i;
    }
    return pairs > 0 && pairs >= lone;
}

// The lines of the text, any of CR LF, CR and LF ending a line; nullopt when they would take more than
// kMaxCiteLineMemory. In a file whose lines end in CR LF, the lines a lone CR or LF ended are marked.
std::optional<FileLines> SplitLines(const QString& text) {
    const bool crlf = EndsInCrLf(text);
    FileLines lines;
    qint64 memory = 0;
    bool lone = false;
    qsizetype start = 0;
    const auto add = [&](qsizetype end) {
        memory += kLineOverhead + 2 * (end - start);
        if (memory > kMaxCiteLineMemory) return false;
        lines.text << text.mid(start, end - start);
        lines.afterLone.push_back(crlf && lone);
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i])) continue;
        const bool pair = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        if (!add(i)) return std::nullopt;
        lone = !pair;
        if (pair) ++i;
        start = i + 1;
    }
    if (start < text.size() && !add(text.size())) return std::nullopt;
    return lines;
}

// What the header tells the reader: the decimal mark it declares and the report heading (QSN=).
struct Header {
    QChar decimal;
    std::optional<QString> heading;
};

// How many of the lines the header takes: up to its form-feed line when that comes before the first line in
// a record's shape (or the end record), else up to that line; in a file with neither, up to the first line
// that starts with a digit.
qsizetype HeaderLines(const QStringList& lines) {
    qsizetype digit = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.contains(kFormFeed)) return i + 1;
        if (RecordShape(line)) return i;
        if (LineText(line) == QLatin1String("END OF BOQ")) return digit < 0 ? i : digit;
        if (digit < 0 && StartsRecord(line)) digit = i;
    }
    return digit < 0 ? lines.size() : digit;
}

// The header, read from `in` (left at the first line after it).
Header ReadHeader(const QStringList& lines, LineReader& in) {
    Header h;
    QString line;
    for (qsizetype n = HeaderLines(lines); n > 0 && in.Next(line); --n) {
        const QString text = LineText(line);
        // Text after the form feed that ends the header is the first record's.
        if (line.contains(kFormFeed)) {
            if (!text.isEmpty()) in.Back(line.remove(kFormFeed));
            break;
        }
        if (text.startsWith(QLatin1String("DEC=")) && text.size() == 5 &&
            (text.at(4) == u'.' || text.at(4) == u','))
            h.decimal = text.at(4);
        if (text.startsWith(QLatin1String("QSN="))) h.heading = vb::Trim(text.mid(4));
    }
    return h;
}

// The bill's own file, sorted other than by code, opens with the report heading (level digit 1, its text
// the header's QSN=) and the first section (2), and writes the bill's levels 0 to 4 as 3 to 7: read so, the
// bill's rows keep their levels and the two framing headings come back at level 0. Any other file reads
// each digit less 1 (FNLevelFromCite).
void SetLevels(std::vector<CiteGroup>& groups, const Header& header) {
    const bool framed = groups.size() >= 2 && header.heading && groups[0].levelMark == QLatin1String("1") &&
                        groups[0].description == *header.heading && groups[1].levelMark == QLatin1String("2");
    for (CiteGroup& g : groups) {
        const QChar mark = g.levelMark.isEmpty() ? QChar() : g.levelMark.front();
        if (framed && mark >= u'1' && mark <= u'9')
            g.level = QString::number(std::clamp(mark.digitValue() - 3, 0, 4));
        else
            g.level = LevelFromCite(g.levelMark);
    }
}

// A record whose quantity is a word ("Item", "Sum"): its group, line and word, and whether it took the lump
// sum's unit.
struct WordQuantity {
    size_t group = 0;
    qsizetype line = 0;
    QString word;
    bool lumpUnit = false;
};

// A record whose quantity is the word `word`: one with a rate and no unit takes the lump sum's unit, so that
// the bill prices it.
WordQuantity ReadWordQuantity(CiteGroup& g, size_t group, qsizetype lineNo, const QString& word) {
    WordQuantity w{group, lineNo, word};
    if (g.units.isEmpty() && !g.rate.isEmpty()) {
        g.units = kLumpSumUnit;
        w.lumpUnit = true;
    }
    return w;
}

// The records whose quantities are words, each named with what it becomes at its level, then the money of
// their rates: the bill prices an item without a quantity at nothing, so that money is not in its total.
void NoteWordQuantities(const std::vector<CiteGroup>& groups, const std::vector<WordQuantity>& words,
                        QStringList* notes) {
    if (!notes || words.empty()) return;
    QStringList lines;
    size_t priced = 0;
    double rates = 0;
    for (const WordQuantity& w : words) {
        const CiteGroup& g = groups[w.group];
        QString becomes;
        if (!g.units.isEmpty()) {
            becomes = QStringLiteral("an item priced without a quantity");
            if (w.lumpUnit) becomes += ", its unit \"" + kLumpSumUnit + "\"";
            double rate = 0;
            if (vb::FiniteVal(g.rate, &rate) && rate != 0) {
                ++priced;
                rates += rate;
            }
        } else if (g.level == QLatin1String("4")) {
            becomes = QStringLiteral("an item without a quantity, unit or rate");
        } else {
            becomes = QStringLiteral("a heading at level %1 (it has neither unit nor rate)").arg(g.level);
        }
        lines << QStringLiteral("line %1: \"%2\", %3").arg(w.line).arg(w.word, becomes);
    }
    NoteLines(notes, QStringLiteral("Quantities that are words, read as no quantity:"), lines);
    if (priced > 0)
        *notes << (priced == 1 ? QStringLiteral("The lump sum among them is imported as an item without a "
                                                "quantity, ")
                               : QStringLiteral("The lump sums among them are imported as items without a "
                                                "quantity, ")) +
                      itemamount::RatesOutsideTotal(priced, rates) + ".";
}

// The page a record's reference names ("01/3/A" and "01/003/12" are on page 3); 0 when it names none.
qint32 ReferencePage(const QString& record) {
    static const QRegularExpression form(QStringLiteral("^[^/\\s]{1,2}/([0-9]{1,6})/"));
    const QRegularExpressionMatch m = form.match(Columns(record, 3, 10));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Files each group on the page its reference names. The page marks alone would file the items after a
// collection page (which has no mark) a page early. A group without a reference (a heading) takes the page
// of the next item on its marked page, or, with none, its marked page moved as the last reference moved it.
void SetPages(std::vector<CiteGroup>& groups, const std::vector<qint32>& printed) {
    const size_t n = groups.size();
    std::vector<qint32> ahead(n, 0);
    qint32 next = 0, nextMarked = -1;
    for (size_t i = n; i-- > 0;) {
        if (printed[i] > 0) {
            next = printed[i];
            nextMarked = groups[i].page;
        }
        ahead[i] = groups[i].page == nextMarked ? next : 0;
    }
    qint32 moved = 0;
    for (size_t i = 0; i < n; ++i) {
        CiteGroup& g = groups[i];
        if (printed[i] > 0) {
            moved = printed[i] - g.page;
            g.page = printed[i];
        } else {
            g.page = ahead[i] > 0 ? ahead[i] : std::max(1, g.page + moved);
        }
    }
}

} // namespace

QString LevelFromCite(const QString& text) {
    if (!vb::IsNumeric(text)) return QStringLiteral("0");
    const double level = vb::CDblFormatted(text) - 1;
    if (level < 0) return QStringLiteral("0");
    if (level > 4) return QStringLiteral("4");
    return vb::CStr(level);
}

std::optional<QString> FieldNumber(const QString& text, QChar decimal) {
    QString s = vb::Trim(text);
    // Most fields are plain decimals: read so without the forms below.
    if (decimal != u',' && IsPlainDecimal(s)) return s;
    if (std::none_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) return s;
    bool negative = false;
    const auto takeSign = [&] {
        if (s.startsWith(u'-') || s.startsWith(u'+')) {
            if (negative) return false;
            negative = s.front() == u'-';
            s = vb::Trim(s.mid(1));
        }
        return true;
    };
    if (s.startsWith(u'(') && s.endsWith(u')')) {
        negative = true;
        s = vb::Trim(s.mid(1, s.size() - 2));
    }
    if (!takeSign()) return std::nullopt;
    if (!s.isEmpty() && vb::IsCurrencySign(s.front())) s = vb::Trim(s.mid(1));
    if (!takeSign()) return std::nullopt;

    static const QRegularExpression form(QStringLiteral("^([0-9.,]*)((?:[eE][+-]?[0-9]+)?)$"));
    const QRegularExpressionMatch m = form.match(s);
    if (!m.hasMatch()) return std::nullopt;
    const QString mantissa = m.captured(1);
    if (decimal.isNull()) {
        const qsizetype comma = mantissa.lastIndexOf(u','), point = mantissa.lastIndexOf(u'.');
        if (comma >= 0 && point >= 0)
            decimal = comma > point ? u',' : u'.';
        else if (comma >= 0)
            decimal = mantissa.count(u',') == 1 ? u',' : u'.';
        else
            decimal = mantissa.count(u'.') > 1 ? u',' : u'.';
    }
    const QChar group = decimal == u'.' ? u',' : u'.';
    const qsizetype at = mantissa.indexOf(decimal);
    QString whole = at < 0 ? mantissa : mantissa.left(at);
    const QString fraction = at < 0 ? QString() : mantissa.mid(at + 1);
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (!digits.match(fraction).hasMatch() || (whole.isEmpty() && fraction.isEmpty())) return std::nullopt;
    if (whole.contains(group)) {
        if (!vb::GroupedInThousands(whole, group)) return std::nullopt;
        whole.remove(group);
    } else if (!digits.match(whole).hasMatch()) {
        return std::nullopt;
    }
    return QString(negative ? QStringLiteral("-") : QString()) + whole +
           (at < 0 ? QString() : u'.' + fraction) + m.captured(2);
}

namespace {

// ParseCite on the file's lines with the records that line breaks cut joined again.
std::optional<std::vector<CiteGroup>> Parse(const JoinedLines& joined, const QString& path, QString* error,
                                            QStringList* notes, bool lastLineEnded) {
    LineReader in(joined);
    const Header header = ReadHeader(joined.lines, in);
    const QChar decimal = header.decimal;
    QString line;

    std::vector<CiteGroup> groups;
    std::vector<qint32> printedPages;
    std::vector<WordQuantity> words;
    qint32 page = 1;
    qsizetype endLine = 0;
    bool endRecord = false;
    QStringList otherMark, orphans;
    const auto refuse = [&](qsizetype lineNo, const QString& what) {
        *error = QStringLiteral("The CITE file %1, line %2: %3; nothing was imported.")
                     .arg(path)
                     .arg(lineNo)
                     .arg(what);
        return std::nullopt;
    };
    // A number in the decimal mark the file did not declare ("1,5" in a file of "DEC=.") is read in that mark
    // and its line named; a field that is no number in either is refused.
    const auto field = [&](const char* what, const Field& f, qsizetype lineNo) -> std::optional<QString> {
        if (f.overrun)
            return refuse(lineNo,
                          QStringLiteral("the %1 \"%2\" runs past its columns into the text beside it "
                                         "(a record out of its columns)")
                              .arg(QLatin1String(what), f.text.left(40)));
        if (std::optional<QString> number = FieldNumber(f.text, decimal)) return number;
        if (!decimal.isNull())
            if (std::optional<QString> number = FieldNumber(f.text, decimal == u'.' ? u',' : u'.')) {
                otherMark << QStringLiteral("line %1: the %2 \"%3\" read as %4")
                                 .arg(lineNo)
                                 .arg(QLatin1String(what), f.text, *number);
                return number;
            }
        return refuse(lineNo,
                      QStringLiteral("the %1 \"%2\" is not a number").arg(QLatin1String(what), f.text));
    };
    while (in.Next(line)) {
        // A form feed marks a new page; the records go on after it.
        if (line.contains(kFormFeed)) {
            ++page;
            line.remove(kFormFeed);
        }
        const QString text = LineText(line);
        if (text.isEmpty()) continue;
        if (IsTrailerText(text)) {
            endLine = in.LineNo();
            endRecord = text == QLatin1String("END OF BOQ");
            break;
        }
        // A number alone, with no record before it that it completes, is no heading.
        if (in.Mark() == CutMark::Orphan) {
            orphans << QStringLiteral("line %1: \"%2\"").arg(in.LineNo()).arg(text.left(40));
            continue;
        }

        CiteGroup g;
        g.page = page;
        g.levelMark = line.left(1);
        g.firstDescription = Columns(line, 14, 50);
        printedPages.push_back(ReferencePage(line));
        QString description = g.firstDescription, last = line, more;
        qsizetype lastLine = in.LineNo();
        bool lastAtEnd = in.AtLastLine();
        // A line out of a record's columns that the record before it did not take as its rest.
        std::optional<std::pair<qsizetype, QString>> stray;
        if (in.Mark() == CutMark::Stray) stray = {in.LineNo(), text};
        bool ended = false;
        // Continuation records follow while a line holds more than 2 characters; a shorter one ends the
        // group, as do a page mark, the next record and the end record.
        while (in.Next(more)) {
            const QString moreText = LineText(more);
            if (more.contains(kFormFeed) || StartsNextRecord(line, last, more) ||
                (moreText == QLatin1String("END OF BOQ") && in.OnlyTrailerFollows()) ||
                in.Mark() == CutMark::Orphan) {
                in.Back(more);
                ended = true;
                break;
            }
            if (moreText.size() <= 2 && in.Mark() != CutMark::Stray) {
                ended = true;
                break;
            }
            if (in.Mark() == CutMark::Stray && !stray) stray = {in.LineNo(), moreText};
            last = more;
            lastLine = in.LineNo();
            lastAtEnd = in.AtLastLine();
            description += QLatin1Char(' ') + Columns(more, 14, 50);
        }
        if (!ended && !lastLineEnded && lastAtEnd) {
            *error = QStringLiteral("The CITE file %1 is cut short inside its record at line %2; nothing was "
                                    "imported.")
                         .arg(path)
                         .arg(lastLine);
            return std::nullopt;
        }
        g.description = vb::Trim(description);
        g.line = lastLine;
        const Field quantityField = QuantityField(last);
        const std::optional<QString> quantity = field("quantity", quantityField, lastLine);
        if (!quantity) return std::nullopt;
        const std::optional<QString> rate = field("rate", RateField(last), lastLine);
        if (!rate) return std::nullopt;
        g.rate = *rate;
        g.units = Columns(last, 77, 5);
        // Other programs write a lump sum's "Item" or "Sum" where a quantity goes: it is no quantity, and
        // the record an item priced without one (a heading when it has neither unit nor rate). An infinity
        // or NaN spelt out is refused below.
        double value = 0;
        if (quantity->isEmpty() || !vb::FiniteVal(*quantity, &value) ||
            std::any_of(quantity->cbegin(), quantity->cend(), [](QChar c) { return c.isDigit(); }))
            g.quantity = *quantity;
        else
            words.push_back(ReadWordQuantity(g, groups.size(), lastLine, *quantity));
        if (!FiniteNumbers(g, lastLine, path, error)) return std::nullopt;
        if (stray)
            return refuse(stray->first,
                          QStringLiteral("\"%1\" is out of a record's columns and is not the rest "
                                         "of the record before it")
                              .arg(stray->second.left(40)));
        groups.push_back(std::move(g));
    }
    SetLevels(groups, header);
    SetPages(groups, printedPages);
    if (notes) {
        // What the line breaks did comes first, before anything the caller's notes already hold.
        QStringList breaks;
        NoteLines(&breaks, QStringLiteral("Line breaks inside records, dropped (each record read whole):"),
                  joined.joined);
        NoteLines(&breaks,
                  QStringLiteral("Lone line breaks read as the end of a line (a record, a page mark or the "
                                 "end follows them):"),
                  joined.ended);
        *notes = breaks + *notes;
        if (in.Dropped() > 0)
            *notes
                << QStringLiteral("Control characters dropped from the file's text: %1.").arg(in.Dropped());
        NoteLines(
            notes,
            QStringLiteral("Numbers written with the decimal mark the file does not declare (\"DEC=%1\"):")
                .arg(decimal),
            otherMark);
        NoteWordQuantities(groups, words, notes);
        NoteLines(notes, QStringLiteral("Numbers alone where a record should start, not read:"), orphans);
        if (const qsizetype left = endLine ? in.TextLinesLeft() : 0; left > 0)
            *notes << QStringLiteral("Lines of text after the bill's end (line %1) that were not read: %2.")
                          .arg(endLine)
                          .arg(left);
        if (!endRecord)
            *notes << QStringLiteral("The file ends without its \"END OF BOQ\" line: it may be incomplete.");
    }
    return groups;
}

} // namespace

std::optional<std::vector<CiteGroup>> ParseCite(const QStringList& lines, const QString& path, QString* error,
                                                QStringList* notes, bool lastLineEnded) {
    const FileLines file{lines, {}};
    return Parse(RecordJoiner(file).Join(), path, error, notes, lastLineEnded);
}

std::optional<std::vector<CiteGroup>> ReadCiteFile(const QString& path, QString* error, QStringList* notes) {
    const auto refuse = [&](const QString& why) {
        *error = "The CITE file " + path + " cannot be read: " + why + ".";
        return std::nullopt;
    };
    QString why;
    const std::optional<QByteArray> bytes = os::ReadFileAtMost(path, kMaxCiteFileBytes, &why);
    if (!bytes) return refuse(why);
    try {
        const std::optional<FileLines> lines = SplitLines(vb::FromAnsi(*bytes));
        if (!lines) return refuse(QStringLiteral("it holds too many lines to be a bill's file"));
        const bool lastLineEnded = bytes->isEmpty() || bytes->endsWith('\n') || bytes->endsWith('\r');
        return Parse(RecordJoiner(*lines).Join(), path, error, notes, lastLineEnded);
    } catch (const std::bad_alloc&) {
        return refuse(os::OutOfMemoryReason());
    }
}

} // namespace cite
