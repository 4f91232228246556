#include "import/CiteFile.h"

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

// Whether column `column` (from 1) of the line holds text.
bool TextAt(const QString& line, qsizetype column) {
    return column >= 1 && column <= line.size() && line.at(column - 1) != u' ' &&
           line.at(column - 1) != kDropped;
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

// The file's lines read in order, each with its control characters marked (and counted), one line to be
// put back.
class LineReader {
public:
    explicit LineReader(const QStringList& lines) : lines_(lines) {}

    bool Next(QString& line) {
        if (back_) {
            line = std::move(*back_);
            back_.reset();
            lineNo_ = at_;
            return true;
        }
        if (at_ >= lines_.size()) return false;
        line = lines_.at(at_++);
        lineNo_ = at_;
        // Most lines hold none: only a line that does is copied.
        const QString& read = lines_.at(at_ - 1);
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
    // The number (from 1) of the line read last.
    qsizetype LineNo() const { return lineNo_; }
    qsizetype Count() const { return lines_.size(); }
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
    qsizetype at_ = 0, lineNo_ = 0;
    std::optional<QString> back_;
    qint64 dropped_ = 0;
};

bool IsBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Whether column `column` (from 1) of a line holds text, a control character being none.
bool HoldsText(const QString& line, qsizetype column) {
    return TextAt(line, column) && !IsControl(line.at(column - 1));
}

// How far a line strays from a record's layout: text in the blank columns before the description, the
// quantity and the units, then a width other than the file's records have.
std::pair<int, bool> OffLayout(const QString& line, qsizetype recordWidth) {
    int off = 0;
    for (const qsizetype column : {13, 64, 76})
        off += HoldsText(line, column) ? 1 : 0;
    return {off, line.size() != recordWidth};
}

// A piece of a line after a stray line break that is a line of its own: a record (with a description, its
// fields in their columns: not the tail of a record cut by the break), a page mark, a line of the trailer
// or a blank record.
bool StandsAlone(const QString& piece) {
    const QString text = LineText(piece);
    if (RecordShape(piece))
        return !Columns(piece, kCiteDescriptionColumn, 50).isEmpty() && OffLayout(piece, -1).first == 0;
    return piece.contains(kFormFeed) || IsTrailerText(text) ||
           (text.isEmpty() && piece.size() >= kCiteBlankWidth);
}

// The lone line breaks of a file of CR LF lines, with what was made of them.
struct StrayBreaks {
    qsizetype recordWidth = -1; // the width most of the file's records have
    QStringList dropped, ended; // "line 7 (column 30)", "line 8"

    // A line holding lone breaks as the lines it is read as (`lineNo` the number of the first): the piece
    // after a break that stands alone starts a line of its own; a break inside a record was typed into it
    // and is dropped, unless the record's columns fit worse without it, when it took a character's place
    // and is left there as a control character.
    QStringList Lines(const QString& line, qsizetype lineNo) {
        QStringList out;
        QString joined, kept; // the record without its breaks, and with them
        QStringList where;
        const auto finish = [&] {
            if (!where.isEmpty() && OffLayout(joined, recordWidth) <= OffLayout(kept, recordWidth)) {
                dropped << QStringLiteral("line %1 (column%2 %3)")
                               .arg(lineNo + out.size())
                               .arg(where.size() > 1 ? QStringLiteral("s") : QString(), where.join(", "));
                out << joined;
            } else {
                out << kept;
            }
        };
        qsizetype from = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i < line.size() && !IsBreak(line[i])) continue;
            const QString piece = line.mid(from, i - from);
            if (from > 0 && !kept.isEmpty() && StandsAlone(piece)) {
                finish();
                ended << QStringLiteral("line %1").arg(lineNo + out.size());
                joined = kept = piece;
                where.clear();
            } else {
                if (from > 0) {
                    where << QString::number(joined.size() + 1);
                    kept += line[from - 1];
                }
                joined += piece;
                kept += piece;
            }
            from = i + 1;
        }
        finish();
        return out;
    }
};

// Calls `each` with every line of the text until it returns false; in a file of CR LF lines (`crlf`) a lone
// CR or LF ends no line.
template <typename Each> void ForEachLine(const QString& text, bool crlf, Each each) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i])) continue;
        const bool pair = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        if (crlf && !pair) continue;
        if (!each(QStringView(text).sliced(start, i - start))) return;
        if (pair) ++i;
        start = i + 1;
    }
    if (start < text.size()) each(QStringView(text).sliced(start));
}

// Whether most of the text's lines end in CR LF (a hand edit may have left a lone CR or LF in it).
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

// The width most of the lines in a record's shape have; -1 when there are none.
qsizetype RecordWidth(const QString& text) {
    std::map<qsizetype, qsizetype> widths;
    ForEachLine(text, true, [&](QStringView line) {
        if (line.size() >= 13 && line[0] >= u'0' && line[0] <= u'9' && line[1] == u' ' && line[12] == u' ' &&
            std::none_of(line.cbegin(), line.cend(), IsBreak))
            ++widths[line.size()];
        return true;
    });
    const auto most = std::max_element(widths.cbegin(), widths.cend(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == widths.cend() ? -1 : most->first;
}

// The lines of the text; nullopt when they would take more than kMaxCiteLineMemory. Any of CR LF, CR and LF
// ends a line, but in a file whose lines end in CR LF a lone CR or LF is a stray (StrayBreaks), told in
// *notes.
std::optional<QStringList> SplitLines(const QString& text, QStringList* notes) {
    const bool crlf = EndsInCrLf(text);
    StrayBreaks stray;
    if (crlf) stray.recordWidth = RecordWidth(text);
    QStringList lines;
    qint64 memory = 0;
    bool fits = true;
    const auto add = [&](const QString& line) {
        memory += kLineOverhead + 2 * line.size();
        fits = memory <= kMaxCiteLineMemory;
        if (fits) lines << line;
        return fits;
    };
    ForEachLine(text, crlf, [&](QStringView line) {
        if (!crlf || std::none_of(line.cbegin(), line.cend(), IsBreak)) return add(line.toString());
        for (const QString& piece : stray.Lines(line.toString(), lines.size() + 1))
            if (!add(piece)) return false;
        return true;
    });
    if (!fits) return std::nullopt;
    if (notes) {
        NoteLines(notes, QStringLiteral("Line breaks inside records, dropped (each record read whole):"),
                  stray.dropped);
        NoteLines(notes,
                  QStringLiteral("Lone line breaks read as the end of a line (a record, a page mark or the "
                                 "end follows them):"),
                  stray.ended);
    }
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

// A record whose quantity is the word `word`: one with a rate and no unit takes the lump sum's unit, so that
// the bill prices it. The line as the notes name it, with what the record becomes.
QString WordQuantity(CiteGroup& g, qsizetype lineNo, const QString& word) {
    QString becomes = QStringLiteral("an item priced without a quantity");
    if (g.units.isEmpty() && g.rate.isEmpty()) {
        becomes = QStringLiteral("a heading (it has neither unit nor rate)");
    } else if (g.units.isEmpty()) {
        g.units = kLumpSumUnit;
        becomes += ", its unit \"" + kLumpSumUnit + "\"";
    }
    return QStringLiteral("line %1: \"%2\", %3").arg(lineNo).arg(word, becomes);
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

std::optional<std::vector<CiteGroup>> ParseCite(const QStringList& lines, const QString& path, QString* error,
                                                QStringList* notes, bool lastLineEnded) {
    LineReader in(lines);
    const Header header = ReadHeader(lines, in);
    const QChar decimal = header.decimal;
    QString line;

    std::vector<CiteGroup> groups;
    qint32 page = 1;
    qsizetype endLine = 0;
    bool endRecord = false;
    QStringList otherMark, words;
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

        CiteGroup g;
        g.page = page;
        g.levelMark = line.left(1);
        g.firstDescription = Columns(line, 14, 50);
        QString description = g.firstDescription, last = line, more;
        qsizetype lastLine = in.LineNo();
        bool ended = false;
        // Continuation records follow while a line holds more than 2 characters; a shorter one ends the
        // group, as do a page mark, the next record and the end record.
        while (in.Next(more)) {
            const QString moreText = LineText(more);
            if (more.contains(kFormFeed) || StartsNextRecord(line, last, more) ||
                (moreText == QLatin1String("END OF BOQ") && in.OnlyTrailerFollows())) {
                in.Back(more);
                ended = true;
                break;
            }
            if (moreText.size() <= 2) {
                ended = true;
                break;
            }
            last = more;
            lastLine = in.LineNo();
            description += QLatin1Char(' ') + Columns(more, 14, 50);
        }
        if (!ended && !lastLineEnded && lastLine == in.Count()) {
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
            words << WordQuantity(g, lastLine, *quantity);
        if (!FiniteNumbers(g, lastLine, path, error)) return std::nullopt;
        groups.push_back(std::move(g));
    }
    SetLevels(groups, header);
    if (notes) {
        if (in.Dropped() > 0)
            *notes
                << QStringLiteral("Control characters dropped from the file's text: %1.").arg(in.Dropped());
        NoteLines(
            notes,
            QStringLiteral("Numbers written with the decimal mark the file does not declare (\"DEC=%1\"):")
                .arg(decimal),
            otherMark);
        NoteLines(notes, QStringLiteral("Quantities that are words, read as no quantity:"), words);
        if (const qsizetype left = endLine ? in.TextLinesLeft() : 0; left > 0)
            *notes << QStringLiteral("Lines of text after the bill's end (line %1) that were not read: %2.")
                          .arg(endLine)
                          .arg(left);
        if (!endRecord)
            *notes << QStringLiteral("The file ends without its \"END OF BOQ\" line: it may be incomplete.");
    }
    return groups;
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
        QStringList breaks;
        const std::optional<QStringList> lines = SplitLines(vb::FromAnsi(*bytes), &breaks);
        if (!lines) return refuse(QStringLiteral("it holds too many lines to be a bill's file"));
        const bool lastLineEnded = bytes->isEmpty() || bytes->endsWith('\n') || bytes->endsWith('\r');
        auto groups = ParseCite(*lines, path, error, notes, lastLineEnded);
        if (groups && notes) *notes = breaks + *notes;
        return groups;
    } catch (const std::bad_alloc&) {
        return refuse(os::OutOfMemoryReason());
    }
}

} // namespace cite
