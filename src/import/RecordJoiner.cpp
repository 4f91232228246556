#include "import/RecordJoiner.h"

#include "import/CiteFile.h"

#include <algorithm>
#include <map>

namespace cite {
namespace {

// The last column of a record's description.
constexpr qsizetype kDescriptionEnd = CiteLastColumn(kCiteDescriptionColumn, kCiteDescriptionWidth);

bool HasDigit(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The mark of a line that joined no record: text out of its columns right after a record (a separator of
// one or two characters is none), or a number alone where a record should start. In a file of padded
// records, one or two characters out of a record's columns where a record should start are none of its.
CutMark Unjoined(const JoinedLines& out, const QString& text, LineKind kind, bool padded) {
    if (out.lines.isEmpty() || kind != LineKind::Piece) return CutMark::None;
    if (HoldsRecord(out.kinds.back())) return text.size() > 2 ? CutMark::Stray : CutMark::None;
    if (IsOrphanNumber(text)) return CutMark::Orphan;
    return padded && text.size() <= 2 && out.kinds.back() != LineKind::Keyed ? CutMark::Stray : CutMark::None;
}

// Whether a record reads as a priced item: a quantity, units and a rate, the numbers with digits.
bool Priced(const QString& record) {
    return HasDigit(QuantityField(record).text) && !UnitsField(record).isEmpty() &&
           HasDigit(RateField(record).text);
}

} // namespace

RecordJoiner::RecordJoiner(const FileLines& in) : in_(in) {
    std::map<qsizetype, qsizetype> widths;
    qsizetype records = 0, endBlank = 0;
    qsizetype textEnd = 0; // the last column any record's text reaches
    kinds_.reserve(size_t(in.text.size()));
    for (const QString& line : in.text) {
        const LineKind kind = kinds_.emplace_back(KindOf(line));
        if (kind != LineKind::Record && kind != LineKind::Continuation) continue;
        ++records;
        if (line.endsWith(u' ')) ++endBlank;
        if (kind == LineKind::Record) ++widths[line.size()];
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1) == u' ')
            --end;
        textEnd = std::max(textEnd, end);
    }
    padded_ = records > 0 && endBlank * 2 > records;
    // The width most records have; of two as common, the wider (records are padded to it, cut ones shorter).
    // A file of padded records has its writer's width, which need not be this program's and may stop short of
    // the rate's last columns, where records share it and every record's text lies within it (a lone record
    // cut short gives no width).
    qsizetype most = kCiteRecordWidth + 1, count = 0;
    for (const auto& [width, n] : widths)
        if (n >= count) {
            most = width;
            count = n;
        }
    width_ = padded_ && count >= 2 && most >= textEnd ? most : std::max<qsizetype>(most, kCiteRecordWidth);
}

JoinedLines RecordJoiner::Join() const {
    const FileLines& in = in_;
    JoinedLines out;
    std::vector<QStringList> columns; // the columns of each line's breaks dropped
    std::vector<bool> ended, joinedAt;
    for (qsizetype i = 0; i < in.text.size(); ++i) {
        const LineKind kind = kinds_[size_t(i)];
        const QString line = Refilled(out, in.text.at(i), kind);
        const QString text = LineText(line);
        // In a file of CR LF lines, a lone CR or LF before the line was typed there: the line before it is
        // cut.
        const bool lone = size_t(i) < in.afterLone.size() && in.afterLone[size_t(i)];
        if (StrayInside(out, i)) {
            out.passed.push_back({i + 1, text, out.numbers.back(), out.lines.back(), {}});
            continue;
        }
        if (const auto [with, without] = EitherReading(out, i); !with.isEmpty())
            out.either.push_back({i + 1, text, out.numbers.back(), with, without});
        const Target t = JoinTarget(out, line, text, kind, lone);
        if (t.at >= 0) {
            const QString before = out.lines.at(t.at);
            const QString whole = before + t.between + line;
            const QString kept = before + t.between + u'\n' + line;
            const bool fits = Fits(whole);
            if (fits || (t.direct && kind != LineKind::Blank && Fits(kept))) {
                QStringList& at = columns[size_t(t.at)];
                joinedAt[size_t(t.at)] = true;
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
                joinedAt.resize(size_t(keep));
                continue;
            }
        }
        if (t.doubtful) {
            const QString& before = out.lines.at(t.record);
            const bool apart = !t.direct && kind == LineKind::Continuation;
            out.doubtful.push_back({i + 1, text.left(40), out.numbers[size_t(t.record)], before,
                                    apart ? QString() : before + t.between + line});
        }
        // A level digit alone in a file of padded records is no heading the program wrote (its own are
        // padded; an empty report heading runs exactly to where its description would start, column 14):
        // where a record should start, it is a number alone.
        const bool bare = kind == LineKind::BareLevel && padded_ && line.size() < width_ - 1 &&
                          line.size() != kCiteDescriptionColumn - 1;
        out.marks.push_back(Unjoined(out, text, bare ? LineKind::Piece : kind, padded_));
        out.lines << line;
        out.numbers.push_back(i + 1);
        out.kinds.push_back(kind);
        columns.emplace_back();
        joinedAt.push_back(false);
        ended.push_back(size_t(i) < in.afterLone.size() && in.afterLone[size_t(i)]);
    }
    for (size_t k = 0; k < columns.size(); ++k) {
        if (joinedAt[k]) {
            const QString& first = in.text.at(out.numbers[k] - 1);
            out.joined << (columns[k].isEmpty()
                               ? QStringLiteral("line %1").arg(out.numbers[k])
                               : QStringLiteral("line %1 (column%2 %3)")
                                     .arg(out.numbers[k])
                                     .arg(columns[k].size() > 1 ? QStringLiteral("s") : QString(),
                                          columns[k].join(QStringLiteral(", "))));
            out.joinedRecords.push_back({out.numbers[k], LineText(first).left(40), out.numbers[k], first,
                                         out.lines.at(qsizetype(k))});
        }
        if (ended[k]) out.ended << QStringLiteral("line %1").arg(out.numbers[k]);
    }
    return out;
}

// The rest of a padded record a break cut, filled with blanks to the records' width again, as it stood: its
// text with the blanks that make the record before up to its width. Any other line as it is.
QString RecordJoiner::Refilled(const JoinedLines& out, const QString& line, LineKind kind) const {
    if (!padded_ || out.lines.isEmpty() || line.size() < width_ - 1 || !HoldsRecord(out.kinds.back()) ||
        (kind != LineKind::Piece && kind != LineKind::BareLevel))
        return line;
    const QString& before = out.lines.back();
    const qsizetype whole = before.startsWith(u' ') ? width_ - 1 : width_;
    qsizetype text = line.size();
    while (text > 0 && line.at(text - 1) == u' ')
        --text;
    if (before.size() + text > whole) return line;
    return line.left(text).leftJustified(whole - before.size());
}

// Whether the line at `at`, of one or two characters, was typed inside the record before it, which a break
// cut: the line after it reads with that record as one record and has no place in it (a padded record made
// up to its width exactly, a trimmed one priced by it as it is not with the line).
bool RecordJoiner::StrayInside(const JoinedLines& out, qsizetype at) const {
    const QString text = LineText(in_.text.at(at));
    if (text.isEmpty() || text.size() > 2 || out.lines.isEmpty() || at + 1 >= in_.text.size()) return false;
    const LineKind kind = kinds_[size_t(at)], nextKind = kinds_[size_t(at + 1)];
    if (kind == LineKind::PageMark || kind == LineKind::Keyed || nextKind == LineKind::PageMark ||
        nextKind == LineKind::Keyed)
        return false;
    const QString& before = out.lines.back();
    const QString& next = in_.text.at(at + 1);
    // A key of the header or trailer the two pieces make whole, and not with the line.
    if (out.kinds.back() != LineKind::Keyed && KindOf(before + next) == LineKind::Keyed &&
        KindOf(before + in_.text.at(at) + next) != LineKind::Keyed)
        return true;
    // The record before, or its first columns (a level digit and reference, the blank of a continuation).
    const bool record =
        HoldsRecord(out.kinds.back()) ||
        (out.kinds.back() != LineKind::PageMark && !before.isEmpty() && HoldsRecord(KindOf(before + next)));
    if (!record || !Fits(before + next)) return false;
    if (padded_) return MadeUp(before, before.size() + next.size());
    // In a file of trimmed records: text out of a record's columns that prices the record as its rest, as
    // it does not with the line before it.
    const QString with = before + in_.text.at(at) + next;
    return (nextKind == LineKind::Piece || nextKind == LineKind::Continuation) && Priced(before + next) &&
           !(Priced(with) && Fits(with));
}

// Whether the line at `at`, of one or two characters, is inside a trimmed record a break cut, where the
// record reads priced both with it and without it, in other figures: the line may be the record's or typed
// there. The record with the line, and without it; empty when it is not so.
std::pair<QString, QString> RecordJoiner::EitherReading(const JoinedLines& out, qsizetype at) const {
    const QString text = LineText(in_.text.at(at));
    if (padded_ || text.isEmpty() || text.size() > 2 || out.lines.isEmpty() || at + 1 >= in_.text.size() ||
        !HoldsRecord(out.kinds.back()))
        return {};
    const LineKind nextKind = kinds_[size_t(at + 1)];
    if (nextKind != LineKind::Piece && nextKind != LineKind::Continuation) return {};
    const QString& before = out.lines.back();
    const QString without = before + in_.text.at(at + 1),
                  with = before + in_.text.at(at) + in_.text.at(at + 1);
    if (!Priced(without) || !Fits(without) || !Priced(with) || !Fits(with) || !ChangesFigures(with, without))
        return {};
    return {with, without};
}

// Whether a line `total` characters long with it makes the padded record `before` up to its width exactly.
bool RecordJoiner::MadeUp(const QString& before, qsizetype total) const {
    const qsizetype whole = before.startsWith(u' ') ? width_ - 1 : width_;
    return padded_ && before.size() < whole && total == whole;
}

// Whether `before`, which a line `total` characters long with it would make up, is plainly cut: in a file of
// padded records, shorter than a whole record (a continuation, its column 1 blank, is one shorter) and made
// no longer by the rest; in a file whose records end in text, ending in a blank.
bool RecordJoiner::Cut(const QString& before, qsizetype total) const {
    if (!padded_) return before.endsWith(u' ');
    const qsizetype whole = before.startsWith(u' ') ? width_ - 1 : width_;
    return before.size() < whole && total <= whole;
}

// The line that a line of `kind` may be the rest of: the line before it, or the record before one or two
// blank pieces (their text put in *between). A record in its own columns after a short line not read (a
// digit or two typed there) is told against the record before that line (*overStray set); it joins none.
qsizetype RecordJoiner::RecordBefore(const JoinedLines& out, LineKind kind, QString* between,
                                     bool* overStray) const {
    qsizetype r = out.lines.size() - 1;
    while (kind != LineKind::Blank && r > 0 && out.lines.size() - r <= 2 &&
           out.kinds[size_t(r)] == LineKind::Blank && out.marks[size_t(r)] == CutMark::None) {
        between->prepend(out.lines.at(r));
        --r;
    }
    if ((kind != LineKind::Continuation && kind != LineKind::Record) || r <= 1 ||
        out.kinds[size_t(r)] == LineKind::Blank || LineText(out.lines.at(r)).size() > 2)
        return r;
    qsizetype before = r - 1;
    while (before > 0 && out.kinds[size_t(before)] == LineKind::Blank && r - before <= 2)
        --before;
    *overStray = HoldsRecord(out.kinds[size_t(before)]);
    return *overStray ? before : r;
}

// Whether one or two characters that join a padded record short of its width would give it other figures:
// they may as well be typed there (after a heading the program does not pad), and are read as they stand.
bool RecordJoiner::FiguresFromShortLine(const QString& before, const QString& between,
                                        const QString& line) const {
    const QString whole = before + between + line;
    const QString kept = before + between + kDropped + line;
    return !MadeUp(before, whole.size()) && (ChangesFigures(before, whole) || ChangesFigures(before, kept));
}

// Where `line` is to be tried as the rest of a record a break cut: the line before it, or the record before
// one or two blank pieces between. A separator of one or two characters, or a line in a record's own shape,
// joins only a record that is plainly cut, or a header or trailer key it makes whole ("END OF B", "OQ"), or,
// across blank pieces, a record without figures that the line prices; blanks are tried only as the end of a
// padded record.
RecordJoiner::Target RecordJoiner::JoinTarget(const JoinedLines& out, const QString& line,
                                              const QString& text, LineKind kind, bool afterLone) const {
    Target t;
    if (out.lines.isEmpty() || kind == LineKind::PageMark || kind == LineKind::Keyed) return t;
    bool overStray = false;
    const qsizetype r = RecordBefore(out, kind, &t.between, &overStray);
    t.direct = r == out.lines.size() - 1;
    const QString& before = out.lines.at(r);
    const LineKind beforeKind = out.kinds[size_t(r)];
    if (beforeKind == LineKind::Blank || beforeKind == LineKind::PageMark) return t;
    // After a lone break a record in its own shape is a record; anything else is the rest of the one before.
    // A key of the header or trailer is whole as it stands (its lines are not padded).
    const bool cut =
        beforeKind != LineKind::Keyed && ((t.direct && afterLone && kind != LineKind::Record) ||
                                          Cut(before, before.size() + t.between.size() + line.size()));
    const bool shortLine = text.size() <= 2;
    bool tries = false;
    if (kind == LineKind::Blank) {
        // A level digit alone (a page number) is no record cut in its blanks.
        tries = padded_ && cut && !line.isEmpty() && beforeKind != LineKind::BareLevel;
    } else if (t.direct) {
        // A line set as the header's and trailer's are, from column 14, is a line of its own after a key.
        const bool apart = beforeKind == LineKind::Keyed && kind == LineKind::Continuation;
        const bool keyed = beforeKind == LineKind::Keyed || KindOf(before + line) == LineKind::Keyed;
        tries =
            !apart && (cut || beforeKind == LineKind::Piece || (shortLine ? keyed : kind == LineKind::Piece));
    } else {
        // Across a blank line a record takes its rest where it is plainly cut (a piece of some length, a
        // level digit alone), where the line makes a padded record up to its width exactly, or where the line
        // prices a record without a price, its figures in their columns: a piece, or a line in a record's
        // shape with no figures of its own ("Blockwork 10", "", "0 mm thick ... 61 m2 27.5").
        const QString whole = before + t.between + line;
        const bool rest = kind == LineKind::Piece || (kind == LineKind::Record && !HoldsFigures(line));
        const bool prices = rest && !shortLine && !Priced(before) && Priced(whole) && Fits(whole);
        tries = (cut && (kind == LineKind::BareLevel || (kind == LineKind::Piece && !shortLine))) || prices ||
                MadeUp(before, whole.size());
    }
    // A record after a digit or two not read is one of its own; a line read as it stands is named where it
    // would also complete the record before (the line before it) or price it (across lines between).
    if (overStray) tries = false;
    if (!tries && kind != LineKind::Blank && HoldsRecord(beforeKind))
        t.doubtful = t.direct ? WouldComplete(before, line, kind, shortLine)
                              : WouldPrice(before, before + t.between + line, kind);
    // A record's and a continuation's columns are their own: after a level digit alone each field would be
    // a column off.
    if ((kind == LineKind::Continuation || kind == LineKind::Record) && beforeKind == LineKind::BareLevel)
        tries = false;
    // One or two characters that would give a padded record figures are read as they stand, named.
    if (tries && padded_ && shortLine && kind != LineKind::Blank && HoldsRecord(beforeKind) &&
        FiguresFromShortLine(before, t.between, line)) {
        tries = false;
        t.doubtful = Fits(before + t.between + line);
    }
    if (t.doubtful) t.record = r;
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

// Whether `line`, read as it stands after the record `before`, would also make it whole: a separator that
// would change its description, quantity or rate, or a record of another level after a heading that it would
// price (one of the same level continues it, and its figures are read).
bool RecordJoiner::WouldComplete(const QString& before, const QString& line, LineKind kind,
                                 bool shortLine) const {
    const bool apart = kind == LineKind::Record && !HoldsFigures(before) && line.front() != before.front();
    if (!(shortLine || apart) || !Fits(before + line)) return false;
    const QString whole = before + line;
    if (apart) return HasDigit(QuantityField(whole).text) || HasDigit(RateField(whole).text);
    return before.size() < kDescriptionEnd || QuantityField(whole).text != QuantityField(before).text ||
           RateField(whole).text != RateField(before).text;
}

// Whether a line of `kind`, read as a record of its own after the record `before`, would give it figures as
// its rest (`whole`): a continuation with figures under a record without them, or a record without figures
// of its own that the two would make a priced item.
bool RecordJoiner::WouldPrice(const QString& before, const QString& whole, LineKind kind) const {
    if (HoldsFigures(before)) return false;
    const QString line = whole.mid(before.size());
    if (kind == LineKind::Continuation) return HoldsFigures(line);
    return kind == LineKind::Record && !HoldsFigures(line) && Priced(whole) && Fits(whole);
}

// Whether `whole` holds other figures than `before` (its quantity, units or rate).
bool RecordJoiner::ChangesFigures(const QString& before, const QString& whole) const {
    return QuantityField(whole).text != QuantityField(before).text ||
           UnitsField(whole) != UnitsField(before) || RateField(whole).text != RateField(before).text;
}

// Whether a joined line reads as one record in its columns (or a line of the header or trailer).
bool RecordJoiner::Fits(const QString& line) const {
    const LineKind kind = KindOf(line);
    if (kind == LineKind::Keyed) return true;
    if (!HoldsRecord(kind) || (padded_ && line.size() > width_)) return false;
    const Field quantity = QuantityField(line), rate = RateField(line);
    return !quantity.overrun && !rate.overrun && FieldNumber(quantity.text, QChar()) &&
           FieldNumber(rate.text, QChar());
}

} // namespace cite
