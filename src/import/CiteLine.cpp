#include "import/CiteLine.h"

#include "platform/vb/Vb.h"

#include <algorithm>
#include <optional>

namespace cite {
namespace {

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
    for (const qsizetype column : {kCiteDescriptionColumn - 1, kCiteQuantityColumn - 1, kCiteUnitsColumn - 1})
        off += TextAt(line, column) ? 1 : 0;
    return off;
}

} // namespace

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

// A line that starts a record: a level digit in column 1.
bool StartsRecord(const QString& line) {
    return !line.isEmpty() && line.front() >= u'0' && line.front() <= u'9';
}

bool IsOrphanNumber(const QString& text) {
    return StartsRecord(text) &&
           std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// A line in a record's shape: a level digit in column 1 and blanks in columns 2 and 13, before the
// reference and the description ("2024/117 Extension to school" is a title, not a record).
bool RecordShape(const QString& line) {
    return StartsRecord(line) && !TextAt(line, kCiteLevelColumn + 1) &&
           !TextAt(line, kCiteDescriptionColumn - 1);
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

// The quantity: columns 65 to 75, right-aligned.
Field QuantityField(const QString& line) {
    constexpr int kFrom = kCiteQuantityColumn, kTo = CiteLastColumn(kCiteQuantityColumn, kCiteQuantityWidth);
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
    if (std::optional<Field> net = token(kCiteRateColumn, kCiteGrossColumn)) return *net;
    return token(kCitePeerRateColumn, kCitePeerRateColumn + kCiteRateWidth - 1).value_or(Field{});
}

QString DescriptionField(const QString& line) {
    return Columns(line, kCiteDescriptionColumn, kCiteDescriptionWidth);
}

QString UnitsField(const QString& line) {
    return Columns(line, kCiteUnitsColumn, kCiteUnitsWidth);
}

QString ReferenceField(const QString& line) {
    return Columns(line, kCiteReferenceColumn, kCiteReferenceWidth);
}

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

bool HoldsFigures(const QString& record) {
    return !Columns(record, kCiteQuantityColumn, kCiteQuantityWidth).isEmpty() ||
           !UnitsField(record).isEmpty() || !Columns(record, kCiteRateColumn, kMaxRateColumns).isEmpty();
}

} // namespace cite
