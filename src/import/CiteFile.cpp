#include "import/CiteFile.h"
#include "import/ExcelImportUnits.h"
#include "import/RecordJoiner.h"

#include "calc/ItemAmount.h"
#include "calc/MovedMoney.h"
#include "calc/NamedLists.h"
#include "calc/mdlGlobal.h"

#include "platform/os/LimitedRead.h"
#include "platform/text/Pattern.h"
#include "platform/vb/Vb.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <map>
#include <new>

namespace cite {
namespace {

// Three times the program's own file of a 100,000-item bill (38.8 MB; a record line is about 100 bytes).
constexpr qint64 kMaxCiteFileBytes = 128ll << 20;
// Each line read is kept as text: its characters and about this much beside them. The lines of a file may
// take kMaxCiteLineMemory, several times what a bill's file of the largest size takes; a hostile file of
// short lines is refused as its lines pass it.
constexpr qint64 kLineOverhead = 64;
constexpr qint64 kMaxCiteLineMemory = 1ll << 30;

// Whether `more`, read after the record `last` of the group that `first` begins, starts a record of its
// own rather than continuing the group: its column 1 holds a level digit, and either the level differs or
// the group's record already holds its quantity, units or rate (a group's fields are in its last record).
bool StartsNextRecord(const QString& first, const QString& last, const QString& more) {
    if (!StartsRecord(more)) return false;
    return more.front() != first.front() || HoldsFigures(last);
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

// The file's lines read in order, each with its control characters marked (and counted), one line to be
// put back.
class LineReader {
public:
    explicit LineReader(const JoinedLines& joined) : lines_(joined.lines), joined_(joined) {
        for (qsizetype i = lines_.size(); i-- > 0 && lastText_ < 0;) {
            const QString text = LineText(lines_.at(i));
            if (!text.isEmpty() && !IsTrailerText(text)) lastText_ = i;
        }
    }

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
    // Whether the line read last was joined from pieces a line break cut.
    bool Joined() const {
        return std::any_of(joined_.joinedRecords.cbegin(), joined_.joinedRecords.cend(),
                           [&](const Doubt& d) { return d.line == LineNo(); });
    }
    // What the joining of cut records marked on the line read last.
    CutMark Mark() const { return joined_.marks.at(size_t(current_)); }
    // Whether the line read last is the file's last.
    bool AtLastLine() const { return current_ == lines_.size() - 1; }
    qint64 Dropped() const { return dropped_; }

    // Whether every line from the next on is blank, a page mark or of the trailer.
    bool OnlyTrailerFollows() const { return at_ > lastText_; }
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
    qsizetype lastText_ = -1; // the last line that holds text other than the trailer's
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

// What the header tells the reader: the decimal mark it declares and the report heading (QSN=); the lines
// of one or two characters between its keys, which it does not read.
struct Header {
    QChar decimal;
    std::optional<QString> heading;
    QStringList strays;
    QStringList titles;         // lines above the keys in a record's shape, which are no heading of the bill
    QStringList pieces;         // lines of text among the keys that are none (a key a line break cut apart)
    bool headingJoined = false; // the QSN= line read from pieces a line break cut
};

// A key of the header ("PAN=1"), not the end record.
bool IsHeaderKey(const QString& text) {
    return IsTrailerText(text) && text != QLatin1String("END OF BOQ") && text != QLatin1String("END OF FILE");
}

// Whether the line at `at` is one or two characters inside the header (a digit a break typed there is no
// heading): a key of the header or its form feed follows it, before anything else.
bool StrayInHeader(const QStringList& lines, qsizetype at) {
    if (LineText(lines.at(at)).size() > 2) return false;
    for (qsizetype i = at + 1; i < lines.size(); ++i) {
        const QString text = LineText(lines.at(i));
        if (lines.at(i).contains(kFormFeed)) return text.isEmpty();
        if (text.size() > 2) return IsHeaderKey(text);
    }
    return false;
}

// A title may stand above the header's keys: as many lines of text as this, before any page mark.
constexpr qsizetype kMaxTitleLines = 4;

// The line of the header's first key, when only a title stands above it; 0 when the file opens otherwise.
qsizetype FirstHeaderKey(const QStringList& lines) {
    for (qsizetype i = 0, titles = 0; i < lines.size() && titles <= kMaxTitleLines; ++i) {
        const QString text = LineText(lines.at(i));
        if (lines.at(i).contains(kFormFeed) || text == QLatin1String("END OF BOQ")) return 0;
        if (IsHeaderKey(text)) return i;
        if (!text.isEmpty()) ++titles;
    }
    return 0;
}

// How many of the lines the header takes, from its title's: from its first key, up to its form-feed line
// when that comes before the first line in a record's shape (or the end record), else up to that line; in a
// file with neither, up to the first line that starts with a digit.
qsizetype HeaderLines(const QStringList& lines) {
    qsizetype digit = -1;
    for (qsizetype i = FirstHeaderKey(lines); i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.contains(kFormFeed)) return i + 1;
        if (RecordShape(line) && !StrayInHeader(lines, i)) return i;
        if (LineText(line) == QLatin1String("END OF BOQ")) return digit < 0 ? i : digit;
        if (digit < 0 && StartsRecord(line)) digit = i;
    }
    return digit < 0 ? lines.size() : digit;
}

// The header, read from `in` (left at the first line after it).
Header ReadHeader(const QStringList& lines, LineReader& in) {
    Header h;
    QString line;
    bool keys = false;
    for (qsizetype n = HeaderLines(lines); n > 0 && in.Next(line); --n) {
        const QString text = LineText(line);
        keys = keys || IsHeaderKey(text);
        const QString named = QStringLiteral("line %1: \"%2\"").arg(in.LineNo());
        if (!keys && text.size() > 2 && RecordShape(line))
            h.titles << named.arg(DescriptionField(line).left(40));
        if (keys && text.size() > 2 && !IsTrailerText(text)) h.pieces << named.arg(text.left(40));
        // Text after the form feed that ends the header is the first record's.
        if (line.contains(kFormFeed)) {
            if (!text.isEmpty()) in.Back(line.remove(kFormFeed));
            break;
        }
        if (text.startsWith(QLatin1String("DEC=")) && text.size() == 5 &&
            (text.at(4) == u'.' || text.at(4) == u','))
            h.decimal = text.at(4);
        if (text.startsWith(QLatin1String("QSN="))) {
            h.heading = vb::Trim(text.mid(4));
            h.headingJoined = in.Joined();
        }
        if (!text.isEmpty() && text.size() <= 2)
            h.strays << QStringLiteral("line %1: \"%2\"").arg(in.LineNo()).arg(text);
    }
    return h;
}

// The bill's own file, sorted other than by code, opens with the report heading (level digit 1, its text
// the header's QSN=) and the first section (2), and writes the bill's levels 0 to 4 as 3 to 7: read so, the
// bill's rows keep their levels and the two framing headings come back at level 0. Any other file reads
// each digit less 1 (FNLevelFromCite), a peer's that opens with its report heading included.
bool Framed(const std::vector<CiteGroup>& groups, const Header& header) {
    return groups.size() >= 2 && header.heading && groups[0].levelMark == QLatin1String("1") &&
           groups[0].description == *header.heading && groups[1].levelMark == QLatin1String("2");
}

// Whether a file not framed so may have been: its header holds text that is no key or its report heading
// was joined from pieces (a key a line break cut), the report heading (or a piece of it) is among its first
// headings, or an empty heading marked 1 comes first where the header's report heading is empty. Each level
// it reads is then named. A sound file whose header names no report heading is a peer's, read less 1 whatever
// its first marks.
bool NearlyFramed(const std::vector<CiteGroup>& groups, const Header& header) {
    if (groups.size() < 2) return false;
    if (!header.pieces.isEmpty() || header.headingJoined) return true;
    if (!header.heading) return false;
    if (header.heading->isEmpty())
        return groups[0].levelMark == QLatin1String("1") && groups[0].description.isEmpty();
    const auto partOfHeading = [&](const CiteGroup& g) {
        return !g.description.isEmpty() &&
               (header.heading->contains(g.description) || g.description.startsWith(*header.heading));
    };
    return std::any_of(groups.cbegin(), groups.cbegin() + std::min<qsizetype>(3, qsizetype(groups.size())),
                       partOfHeading);
}

void SetLevels(std::vector<CiteGroup>& groups, const Header& header, QStringList* notes) {
    const bool framed = Framed(groups, header);
    QStringList headings;
    for (CiteGroup& g : groups) {
        const QChar mark = g.levelMark.isEmpty() ? QChar() : g.levelMark.front();
        if (framed && mark >= u'1' && mark <= u'9')
            g.level = QString::number(std::clamp(mark.digitValue() - 3, 0, 4));
        else
            g.level = LevelFromCite(g.levelMark);
        if (g.quantity.isEmpty() && g.units.isEmpty())
            headings << QStringLiteral("line %1 \"%2\": level %3")
                            .arg(g.line)
                            .arg(g.description.left(40), g.level);
    }
    if (!framed && NearlyFramed(groups, header))
        NoteLines(notes,
                  QStringLiteral("The file does not open as this program frames a bill (the report heading "
                                 "%1 marked 1, then a heading marked 2), so each level digit is read less 1 "
                                 "(a line break may have cut the frame; check the levels):")
                      .arg(header.heading ? '"' + header.heading->left(40) + '"'
                                          : QStringLiteral("the header's QSN=, which it lacks,")),
                  headings);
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
    static const text::Pattern form(QStringLiteral("^[^/\\s]{1,2}/([0-9]{1,6})/"));
    const QRegularExpressionMatch m = form.match(ReferenceField(record));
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

    static const text::Pattern form(QStringLiteral("^([0-9.,]*)((?:[eE][+-]?[0-9]+)?)$"));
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
    static const text::Pattern digits(QStringLiteral("^[0-9]*$"));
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

// The group whose records take in the line `line`, or, for a line no group read, the group before it.
const CiteGroup* GroupAt(const std::vector<CiteGroup>& groups, qsizetype line) {
    const CiteGroup* before = nullptr;
    for (const CiteGroup& g : groups) {
        if (g.firstLine > line) break;
        before = &g;
    }
    return before;
}

// What a record's figures come to ("2 nr × 12 = 24.00"), and the amount.
QString Reading(const QString& record, QChar decimal, double* amount) {
    const QString quantity = FieldNumber(QuantityField(record).text, decimal).value_or(QString());
    const QString rate = FieldNumber(RateField(record).text, decimal).value_or(QString());
    const QString units = UnitsField(record);
    *amount = itemamount::PricedQuantity(vb::Val(quantity), units) * vb::Val(rate);
    return QStringLiteral("%1%2 \u00d7 %3 = %4")
        .arg(quantity.isEmpty() ? QStringLiteral("no quantity") : quantity,
             units.isEmpty() ? QString() : u' ' + units, rate.isEmpty() ? QStringLiteral("no rate") : rate,
             itemamount::MoneyText(*amount));
}

// A line read as it stands that a break may have cut from the record before, named with that record's group
// and, where the line would change the record's figures, both readings and the money between them:
// "line 5: \"50\" after \"Steel beam\" (line 4): read as 2 nr × 12 = 24.00, as its rest 2 nr × 1250 =
// 2,500.00
// (+2,476.00)".
QString DoubtLine(const Doubt& d, const std::vector<CiteGroup>& groups, QChar decimal, const QString& where,
                  const QString& other = QStringLiteral("as its rest")) {
    if (d.before.isEmpty()) return QStringLiteral("line %1: \"%2\"").arg(d.line).arg(d.text);
    const CiteGroup* group = GroupAt(groups, d.record);
    const QString item = group ? group->description : DescriptionField(d.before);
    QString named = QStringLiteral("line %1: \"%2\" %3 \"%4\" (line %5)")
                        .arg(d.line)
                        .arg(d.text, where, item.left(40))
                        .arg(d.record);
    if (HoldsFigures(d.own)) {
        double amount = 0, whole = 0;
        named += QStringLiteral(": read as %1").arg(Reading(d.own, decimal, &amount));
        if (d.whole.isEmpty() || !HoldsFigures(d.whole)) return named;
        return named +
               QStringLiteral(", as the rest of the record before %1").arg(Reading(d.whole, decimal, &whole));
    }
    if (d.whole.isEmpty() || (QuantityField(d.whole).text == QuantityField(d.before).text &&
                              RateField(d.whole).text == RateField(d.before).text))
        return named;
    double read = 0, whole = 0;
    const QString asRead = Reading(d.before, decimal, &read), asWhole = Reading(d.whole, decimal, &whole);
    return named + QStringLiteral(": read as %1, %2 %3 (%4)")
                       .arg(asRead, other, asWhole, itemamount::MovedText(whole - read));
}

// A record a line break cut, read whole, named with its item and, where its first line alone would read
// other figures, both readings and the money between them: "line 4 (column 88): \"Steel beam\": read whole
// as 2 nr × 1250 = 2,500.00, its first line alone 2 nr × 12 = 24.00 (-2,476.00)".
QString JoinLine(const QString& where, Doubt d, const std::vector<CiteGroup>& groups, QChar decimal) {
    for (QString* text : {&d.before, &d.whole})
        for (QChar& c : *text)
            if (IsControl(c)) c = kDropped;
    const CiteGroup* group = GroupAt(groups, d.record);
    QString item = group ? group->description : DescriptionField(d.whole);
    if (item.isEmpty()) item = LineText(d.whole);
    QString named = where + QStringLiteral(": \"%1\"").arg(item.left(40));
    if (QuantityField(d.whole).text == QuantityField(d.before).text &&
        RateField(d.whole).text == RateField(d.before).text && UnitsField(d.whole) == UnitsField(d.before))
        return named;
    double whole = 0, alone = 0;
    const QString asWhole = Reading(d.whole, decimal, &whole), asAlone = Reading(d.before, decimal, &alone);
    return named + QStringLiteral(": read whole as %1, its first line alone %2 (%3)")
                       .arg(asWhole, asAlone, itemamount::MovedText(alone - whole));
}

// A line without a level digit read as a record, told against the record before it (`before`, at line
// `record`): with that record's figures as read, and as they would be with the line as its rest, where the
// two read as one record (the lines between them, blank or of a character or two, taken as typed there).
Doubt Headless(const QString& before, qsizetype record, const QString& line, qsizetype lineNo,
               QChar decimal) {
    Doubt d{lineNo, LineText(line).left(40), record, before, before + line, line};
    const Field quantity = QuantityField(d.whole), rate = RateField(d.whole);
    const bool whole = !before.isEmpty() && HoldsRecord(KindOf(d.whole)) && !quantity.overrun &&
                       !rate.overrun && FieldNumber(quantity.text, decimal) &&
                       FieldNumber(rate.text, decimal);
    if (!whole) d.whole.clear();
    return d;
}

// What the reading passed over, read otherwise or noticed, told in the closing notes.
struct Told {
    QStringList otherMark, afterFigures;
    std::vector<Doubt> headless, orphans, shortLines, strays;
    std::vector<WordQuantity> words;
    // A second bill's header amid the records (its VER= or QSN= key), with no "END OF BOQ" before it: its
    // first line, its QSN= key (else its first), and the groups read before it.
    qsizetype secondHeaderLine = 0;
    QString secondHeader;
    size_t firstBillGroups = 0;
    qsizetype endLine = 0;   // the line that ended the bill, or 0
    bool endRecord = false;  // the bill ended at "END OF BOQ"
    qint64 dropped = 0;      // control characters dropped
    qsizetype linesLeft = 0; // lines of text after the end
};

// A key that opens a bill's header or names the bill: met amid the records, a second bill follows.
bool OpensABill(const QString& text) {
    return text.startsWith(QLatin1String("VER=")) || text.startsWith(QLatin1String("QSN="));
}

// The money of the items of `groups` from `from` on.
double ItemsMoney(const std::vector<CiteGroup>& groups, size_t from) {
    itemamount::Money money;
    for (size_t k = from; k < groups.size(); ++k)
        if (const CiteGroup& g = groups[k]; !g.quantity.isEmpty())
            money += itemamount::ItemMoney(itemamount::PricedQuantity(vb::Val(g.quantity), g.units),
                                           vb::Val(g.rate));
    return money.Amount();
}

// What joining a second bill into the first did to the bill's money, said once.
QString SecondBillNote(const std::vector<CiteGroup>& groups, const Told& told) {
    const double second = ItemsMoney(groups, told.firstBillGroups), all = ItemsMoney(groups, 0);
    return QStringLiteral(
               "A second bill's header stands at line %1 (\"%2\") with no \"END OF BOQ\" before it: "
               "the second bill was joined into the first, its items (%3) read as the first "
               "bill's, which comes to %4 with them. To keep the bills apart, split the file at "
               "that line and import each part.")
        .arg(told.secondHeaderLine)
        .arg(told.secondHeader.left(40), itemamount::MoneyText(second), itemamount::MoneyText(all));
}

// The notes of a file read: what the line breaks did and the levels first, before anything the caller's
// notes already hold, then what else the reading passed over or read otherwise.
void Tell(const JoinedLines& joined, const Header& header, const std::vector<CiteGroup>& groups,
          const Told& told, const QStringList& levels, QStringList* notes) {
    const QChar decimal = header.decimal;
    // What the line breaks did comes first, before anything the caller's notes already hold.
    QStringList breaks;
    QStringList joinedRecords;
    for (size_t k = 0; k < joined.joinedRecords.size(); ++k)
        joinedRecords << JoinLine(joined.joined.at(qsizetype(k)), joined.joinedRecords[k], groups, decimal);
    NoteLines(&breaks, QStringLiteral("Line breaks inside records, dropped (each record read whole):"),
              joinedRecords);
    NoteLines(&breaks,
              QStringLiteral("Lone line breaks read as the end of a line (a record, a page mark or the "
                             "end follows them):"),
              joined.ended);
    QStringList doubtful;
    for (const Doubt& d : joined.doubtful)
        doubtful << DoubtLine(d, groups, decimal, QStringLiteral("after"));
    NoteLines(&breaks, QStringLiteral("Lines of one or two characters inside the header, not read:"),
              header.strays);
    NoteLines(&breaks, QStringLiteral("Lines before the header, read as the file's title (not imported):"),
              header.titles);
    NoteLines(&breaks,
              QStringLiteral("Lines among the header's keys that are none, not read (a line break may have "
                             "cut a key; check the report heading and the levels):"),
              header.pieces);
    QStringList passed, readApart;
    for (const Doubt& d : told.headless)
        readApart << DoubtLine(d, groups, decimal, QStringLiteral("after"));
    for (const Doubt& d : joined.passed)
        passed << DoubtLine(d, groups, decimal, QStringLiteral("inside"));
    NoteLines(&breaks,
              QStringLiteral("Lines of one or two characters inside a record that a line break cut, not "
                             "read (the record read whole around them):"),
              passed);
    QStringList either;
    for (const Doubt& d : joined.either)
        either << DoubtLine(d, groups, decimal, QStringLiteral("inside"), QStringLiteral("without it"));
    NoteLines(&breaks,
              QStringLiteral("Lines of one or two characters inside a record that a line break cut, which "
                             "it reads priced with them and without them (check that record's figures):"),
              either);
    NoteLines(&breaks,
              QStringLiteral("Lines read as they stand, though a line break may have cut them from the "
                             "record before (check that record's figures):"),
              doubtful);
    NoteLines(
        &breaks,
        QStringLiteral("Lines read as records though they are not in a record's shape (a level digit, "
                       "then the fields in their columns; a line break may have cut them from the record "
                       "before):"),
        readApart);
    *notes = breaks + levels + *notes;
    if (told.dropped > 0)
        *notes << QStringLiteral("Control characters dropped from the file's text: %1.").arg(told.dropped);
    NoteLines(notes,
              QStringLiteral("Numbers written with the decimal mark the file does not declare (\"DEC=%1\"):")
                  .arg(decimal),
              told.otherMark);
    NoteWordQuantities(groups, told.words, notes);
    const auto after = [&](const std::vector<Doubt>& doubts) {
        QStringList lines;
        for (const Doubt& d : doubts)
            lines << DoubtLine(d, groups, decimal, QStringLiteral("after"));
        return lines;
    };
    NoteLines(notes, QStringLiteral("Numbers alone where a record should start, not read:"),
              after(told.orphans));
    NoteLines(notes, QStringLiteral("Lines of one or two characters where a record should start, not read:"),
              after(told.shortLines));
    NoteLines(notes, QStringLiteral("Lines out of a record's columns after a record, not read:"),
              after(told.strays));
    if (told.secondHeaderLine > 0) *notes << SecondBillNote(groups, told);
    NoteLines(notes,
              QStringLiteral("Lines under a record's figures, read as the rest of its description (the "
                             "figures kept):"),
              told.afterFigures);
    if (told.linesLeft > 0)
        *notes << QStringLiteral("Lines of text after the bill's end (line %1) that were not read: %2.")
                      .arg(told.endLine)
                      .arg(told.linesLeft);
    if (!told.endRecord)
        *notes << QStringLiteral("The file ends without its \"END OF BOQ\" line: it may be incomplete.");
}

std::optional<std::vector<CiteGroup>> Parse(const JoinedLines& joined, const QString& path, QString* error,
                                            QStringList* notes, bool lastLineEnded) {
    LineReader in(joined);
    const Header header = ReadHeader(joined.lines, in);
    const QChar decimal = header.decimal;
    QString line;

    std::vector<CiteGroup> groups;
    std::vector<qint32> printedPages;
    qint32 page = 1;
    Told told;
    // The last record of the group read last, and its line: a line without a level digit may be its rest.
    QString lastRecord;
    qsizetype lastRecordLine = 0;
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
                told.otherMark << QStringLiteral("line %1: the %2 \"%3\" read as %4")
                                      .arg(lineNo)
                                      .arg(QLatin1String(what), f.text, *number);
                return number;
            }
        return refuse(lineNo,
                      QStringLiteral("the %1 \"%2\" is not a number").arg(QLatin1String(what), f.text));
    };
    const auto noteSecondBill = [&](const QString& key, size_t groupsBefore) {
        if (!OpensABill(key) || groupsBefore == 0) return;
        if (told.secondHeaderLine == 0) {
            told.secondHeaderLine = in.LineNo();
            told.firstBillGroups = groupsBefore;
        }
        // The header names its bill by its QSN= key, which may follow the first key.
        if (groupsBefore == told.firstBillGroups &&
            (told.secondHeader.isEmpty() || key.startsWith(QLatin1String("QSN="))))
            told.secondHeader = key;
    };
    while (in.Next(line)) {
        // A form feed marks a new page; the records go on after it.
        if (line.contains(kFormFeed)) {
            ++page;
            line.remove(kFormFeed);
        }
        const QString text = LineText(line);
        if (text.isEmpty()) continue;
        // A key amid the records (a header's typed there) is no end of the bill: passed over, and named.
        if (IsTrailerText(text) && text != QLatin1String("END OF BOQ") && !in.OnlyTrailerFollows()) {
            told.strays.push_back(Headless(lastRecord, lastRecordLine, line, in.LineNo(), decimal));
            noteSecondBill(text, groups.size());
            continue;
        }
        if (IsTrailerText(text)) {
            told.endLine = in.LineNo();
            told.endRecord = text == QLatin1String("END OF BOQ");
            break;
        }
        // Text out of a record's columns after a record (a footer, a title), or any line out of a record's
        // shape that would give a record neither description nor figures, holds nothing to read: it is told
        // against the record before it, which it may be the rest of.
        const LineKind kind = KindOf(line);
        const bool empty = kind != LineKind::Record && DescriptionField(line).isEmpty();
        if ((in.Mark() == CutMark::Stray || (empty && text.size() > 2)) && !HoldsFigures(line)) {
            told.strays.push_back(Headless(lastRecord, lastRecordLine, line, in.LineNo(), decimal));
            continue;
        }
        // Nor is a number alone, nor a line of one or two characters (a heading has its description; only a
        // heading left empty, as written (its digit and blanks to the description's column) or as the report
        // heading first in a file whose header names none, has not): told against the record before it, which
        // it may be the rest of.
        const bool emptyHeading = StartsRecord(line) && text.size() == 1 &&
                                  (line.size() == kCiteDescriptionColumn - 1 ||
                                   (groups.empty() && header.heading && header.heading->isEmpty()));
        if (in.Mark() == CutMark::Orphan || (text.size() <= 2 && !emptyHeading)) {
            (IsOrphanNumber(text) ? told.orphans : told.shortLines)
                .push_back(Headless(lastRecord, lastRecordLine, line, in.LineNo(), decimal));
            continue;
        }

        // A sound file starts each record group with a level digit; a line without one read in its place
        // may be the rest of a record that line breaks cut apart.
        if (kind != LineKind::Record && !emptyHeading)
            told.headless.push_back(Headless(lastRecord, lastRecordLine, line, in.LineNo(), decimal));

        CiteGroup g;
        g.page = page;
        g.levelMark = line.left(1);
        g.firstLine = in.LineNo();
        g.firstDescription = DescriptionField(line);
        printedPages.push_back(ReferencePage(line));
        QString description = g.firstDescription, last = line, more;
        qsizetype lastLine = in.LineNo();
        bool lastAtEnd = in.AtLastLine();
        // Text out of a record's columns, with text in a record's fields, that the record before it did not
        // take as its rest: a record out of its columns.
        std::optional<std::pair<qsizetype, QString>> stray;
        if (in.Mark() == CutMark::Stray) stray = {in.LineNo(), text};
        bool ended = false;
        // Continuation records follow while a line holds more than 2 characters; a shorter one ends the
        // group (a page number, a digit included), as do a page mark, the next record and the end record.
        while (in.Next(more)) {
            const QString moreText = LineText(more);
            if (IsTrailerText(moreText) && moreText != QLatin1String("END OF BOQ") &&
                !in.OnlyTrailerFollows()) {
                told.strays.push_back(Headless(last, lastLine, more, in.LineNo(), decimal));
                noteSecondBill(moreText, groups.size() + 1);
                continue;
            }
            if (more.contains(kFormFeed) || (moreText.size() > 2 && StartsNextRecord(line, last, more)) ||
                (moreText == QLatin1String("END OF BOQ") && in.OnlyTrailerFollows()) ||
                (IsTrailerText(moreText) && moreText != QLatin1String("END OF BOQ")) ||
                in.Mark() == CutMark::Orphan) {
                in.Back(more);
                ended = true;
                break;
            }
            if (moreText.size() <= 2) {
                ended = true;
                break;
            }
            // A footer or title under the record holds none of its fields: passed over, and named.
            if (in.Mark() == CutMark::Stray) {
                if (!HoldsFigures(more)) {
                    told.strays.push_back(Headless(last, lastLine, more, in.LineNo(), decimal));
                    continue;
                }
                if (!stray) stray = {in.LineNo(), moreText};
            }
            description += QLatin1Char(' ') + DescriptionField(more);
            // Text under a record that holds its figures, with none of its own, does not take them away.
            if (HoldsFigures(last) && !HoldsFigures(more)) {
                told.afterFigures
                    << QStringLiteral("line %1: \"%2\"").arg(in.LineNo()).arg(moreText.left(40));
                continue;
            }
            last = more;
            lastLine = in.LineNo();
            lastAtEnd = in.AtLastLine();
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
        g.units = UnitsField(last);
        // Other programs write a lump sum's "Item" or "Sum" where a quantity goes: it is no quantity, and
        // the record an item priced without one (a heading when it has neither unit nor rate). An infinity
        // or NaN spelt out is refused below.
        double value = 0;
        if (quantity->isEmpty() || !vb::FiniteVal(*quantity, &value) ||
            std::any_of(quantity->cbegin(), quantity->cend(), [](QChar c) { return c.isDigit(); }))
            g.quantity = *quantity;
        else
            told.words.push_back(ReadWordQuantity(g, groups.size(), lastLine, *quantity));
        if (!FiniteNumbers(g, lastLine, path, error)) return std::nullopt;
        if (stray)
            return refuse(stray->first,
                          QStringLiteral("\"%1\" is out of a record's columns and is not the rest "
                                         "of the record before it")
                              .arg(stray->second.left(40)));
        lastRecord = last;
        lastRecordLine = lastLine;
        groups.push_back(std::move(g));
    }
    QStringList levels;
    SetLevels(groups, header, &levels);
    SetPages(groups, printedPages);
    if (notes) {
        told.dropped = in.Dropped();
        told.linesLeft = told.endLine ? in.TextLinesLeft() : 0;
        Tell(joined, header, groups, told, levels, notes);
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
        return ParseCiteBytes(*bytes, path, error, notes);
    } catch (const std::bad_alloc&) {
        return refuse(os::OutOfMemoryReason());
    }
}

std::optional<std::vector<CiteGroup>> ParseCiteBytes(const QByteArray& bytes, const QString& path,
                                                     QString* error, QStringList* notes) {
    const std::optional<FileLines> lines = SplitLines(vb::FromAnsi(bytes));
    if (!lines) {
        *error = "The CITE file " + path + " cannot be read: it holds too many lines to be a bill's file.";
        return std::nullopt;
    }
    const bool lastLineEnded = bytes.isEmpty() || bytes.endsWith('\n') || bytes.endsWith('\r');
    return Parse(RecordJoiner(*lines).Join(), path, error, notes, lastLineEnded);
}

} // namespace cite
