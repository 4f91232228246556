// Markup summaries read into the markup windows' rows.
#include "measure/MarkupSummary.h"

#include "platform/os/LimitedRead.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <QStringDecoder>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

namespace {

// Far above any summary a markup program exports (a markup is a few hundred bytes); the parsed file takes
// several times its size.
constexpr qint64 kMaxMarkupFileBytes = 64ll << 20;

// The length is checked first, so a file shorter than the mark simply does not match. Bytes are
// compared unsigned because a plain char of 0x80 or more may be negative.
bool StartsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < qsizetype(mark.size())) return false;
    qsizetype i = 0;
    for (unsigned char c : mark)
        if (static_cast<unsigned char>(bytes[i++]) != c) return false;
    return true;
}

QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    // The whole text is decoded in one call, so no state has to be carried between pieces. Callers
    // cut off the byte-order mark beforehand.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

// The text of an element: its text and CDATA children joined, each line break read as a blank.
QString ElementText(const pugi::xml_node& element) {
    // Only direct children count: "a" followed by a CDATA section "b" gives "ab", while text
    // inside a nested element is left out.
    QString text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += QString::fromUtf8(child.value());
    // The parser has made every line end a line feed.
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Names are matched with exact letter case. "Measurement" counts only for side casts, so in the
// Dimensions reading a markup with nothing else is unmeasured.
bool IsMeasurement(const char* name, MarkupReading reading) {
    for (const char* kind : {"Length", "Area", "Volume"})
        if (std::strcmp(name, kind) == 0) return true;
    return reading == MarkupReading::SideCasts && std::strcmp(name, "Measurement") == 0;
}

MarkupRow ReadMarkup(const pugi::xml_node& markup, MarkupReading reading, bool* measured) {
    MarkupRow row;
    *measured = false;
    // Children may come in any order. When one is repeated the last wins, and a later measurement
    // element replaces both the number and its type.
    for (pugi::xml_node field = markup.first_child(); field; field = field.next_sibling()) {
        if (field.type() != pugi::node_element) continue;
        const char* name = field.name();
        if (std::strcmp(name, "Subject") == 0) {
            row.Subject = ElementText(field);
        } else if (std::strcmp(name, "Comments") == 0) {
            row.Comments = vb::Trim(ElementText(field));
        } else if (std::strcmp(name, "Label") == 0) {
            row.Label = vb::Trim(ElementText(field));
        } else if (IsMeasurement(name, reading)) {
            row.Measurement = MeasurementNumber(ElementText(field));
            row.MeasType = QString::fromUtf8(name);
            *measured = true;
        }
    }
    return row;
}

} // namespace

QString MeasurementNumber(const QString& text) {
    QByteArray s; // the text without blanks, tabs and line feeds; only ASCII can form the number
    s.reserve(text.size());
    for (QChar ch : text)
        if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t') && ch != QLatin1Char('\n'))
            s.append(ch.unicode() < 128 ? char(ch.unicode()) : '?');
    const char* const c = s.constData();
    const qsizetype size = s.size();
    // The bounds test is inside, so the look-ahead below may ask for positions past the end.
    const auto digit = [c, size](qsizetype i) { return i < size && c[i] >= '0' && c[i] <= '9'; };
    QByteArray n;
    qsizetype i = 0;
    if (i < size && (c[i] == '+' || c[i] == '-')) n += c[i++];
    // Start of the digits after any sign; the length of the first run decides whether commas may
    // group thousands.
    const qsizetype whole = i;
    while (digit(i))
        n += c[i++];
    // Thousands grouped by commas before the point: ",ddd" not followed by another digit.
    if (i - whole >= 1 && i - whole <= 3)
        while (i < size && c[i] == ',' && digit(i + 1) && digit(i + 2) && digit(i + 3) && !digit(i + 4)) {
            // Copies the three digits and steps over them and their comma. "1,234,567" becomes
            // 1234567, but "12,3456" stops at 12 because a fourth digit follows, and "1234,567"
            // stops at 1234 because its first run is longer than three.
            n.append(c + i + 1, 3);
            i += 4;
        }
    // Digits on either side of the point are enough, so ".5" and "5." are numbers, while a lone
    // sign or point gives "0".
    bool digits = i > whole;
    if (i < size && c[i] == '.') {
        n += c[i++];
        while (digit(i)) {
            n += c[i++];
            digits = true;
        }
    }
    if (!digits) return QStringLiteral("0");
    if (i < size && (c[i] == 'e' || c[i] == 'E' || c[i] == 'd' || c[i] == 'D')) {
        const qsizetype sign = i + 1 < size && (c[i + 1] == '+' || c[i + 1] == '-') ? 1 : 0;
        if (digit(i + 1 + sign)) {
            n += 'e';
            if (sign) n += c[i + 1];
            for (i += 1 + sign; digit(i); ++i)
                n += c[i];
        }
    }
    bool ok = false;
    const double value = n.toDouble(&ok);
    // A number too large for a double, such as "1e999", also ends as "0".
    return ok && std::isfinite(value) ? vb::PlainDecimal(value) : QStringLiteral("0");
}

namespace {

// The file's bytes as UTF-8 (UTF-8 without its mark as it stands).
QByteArray Utf8Of(QByteArrayView bytes) {
    const QByteArrayView body = StartsWith(bytes, {0xEF, 0xBB, 0xBF}) ? bytes.sliced(3) : bytes;
    // The zero-byte patterns are tested separately because ASCII text in UTF-16 is valid UTF-8
    // too, zero bytes included. Bytes that pass go to the parser without a detour through QString.
    if (!StartsWith(body, {0xFF, 0xFE}) && !StartsWith(body, {0xFE, 0xFF}) && !StartsWith(body, {'<', 0}) &&
        !StartsWith(body, {0, '<'}) && body.isValidUtf8())
        return body.toByteArray();
    return DecodeMarkupText(bytes).toUtf8();
}

} // namespace

QString DecodeMarkupText(QByteArrayView bytes) {
    // Only the UTF-8 mark falls through to the decoding below; both UTF-16 cases return at once.
    // UTF-16 without a mark is recognised by "<" next to a zero byte, whose side gives the byte
    // order.
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        bytes = bytes.sliced(3);
    else if (StartsWith(bytes, {0xFF, 0xFE}) || StartsWith(bytes, {'<', 0}))
        return Decode(QStringConverter::Utf16LE, StartsWith(bytes, {0xFF, 0xFE}) ? bytes.sliced(2) : bytes);
    else if (StartsWith(bytes, {0xFE, 0xFF}) || StartsWith(bytes, {0, '<'}))
        return Decode(QStringConverter::Utf16BE, StartsWith(bytes, {0xFE, 0xFF}) ? bytes.sliced(2) : bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    // One invalid sequence makes the whole text be read again as ANSI. A lone byte 0xB2, as in a
    // square-metre unit, is such a sequence and becomes a superscript two.
    return utf8.hasError() ? vb::FromAnsi(bytes) : text;
}

MarkupList ParseMarkupSummary(QByteArrayView bytes, MarkupReading reading) {
    MarkupList list;
    const QByteArray utf8 = Utf8Of(bytes);
    pugi::xml_document doc;
    // The encoding is named outright because the bytes have already been converted, whatever the
    // file's XML declaration says. The whitespace flag keeps a blank text only where it is the
    // element's sole child.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(utf8.constData(), size_t(utf8.size()),
                        pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!parsed) {
        list.error = QString::fromUtf8(parsed.description()) +
                     QStringLiteral(" at character %1").arg(qlonglong(parsed.offset));
        return list;
    }
    // Every element named Markup, wherever it stands, in file order.
    bool lastMeasured = true;
    // Walks the tree without recursion, so deep nesting costs no stack: first to a child,
    // otherwise up to the nearest ancestor with a next sibling. Climbing past the document gives a
    // null node, which ends the loop.
    for (pugi::xml_node node = doc.first_child(); node;) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), "Markup") == 0) {
            bool measured = false;
            MarkupRow row = ReadMarkup(node, reading, &measured);
            if (measured || reading == MarkupReading::SideCasts) list.rows << std::move(row);
            // Holds the state of the last markup met, listed or not. The removal based on it must
            // come before the sort, while that markup is still the last row.
            lastMeasured = measured;
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node) node = node.next_sibling();
    }
    // The file's last markup is listed only with a measurement.
    if (reading == MarkupReading::SideCasts && !lastMeasured && !list.rows.isEmpty()) list.rows.removeLast();
    // Sorted by subject through their places, so that the rows themselves move once.
    std::vector<qsizetype> order(size_t(list.rows.size()));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so markups whose subjects differ only in case keep their file order: "b", "A", "B"
    // gives the places 1, 0, 2. The rows must not be moved until the sort is done, as the
    // comparison reads them.
    std::stable_sort(order.begin(), order.end(), [&list](qsizetype a, qsizetype b) {
        return list.rows[a].Subject.compare(list.rows[b].Subject, Qt::CaseInsensitive) < 0;
    });
    QList<MarkupRow> sorted;
    sorted.reserve(list.rows.size());
    for (qsizetype k : order)
        sorted << std::move(list.rows[k]);
    list.rows = std::move(sorted);
    return list;
}

MarkupList ReadMarkupSummary(const QString& path, MarkupReading reading) {
    MarkupList list;
    // The reader puts its reason into list.error, so the empty list returned next already explains
    // itself.
    const std::optional<QByteArray> bytes = os::ReadFileAtMost(path, kMaxMarkupFileBytes, &list.error);
    if (!bytes) return list;
    // Decoding and parsing can need far more memory than the file's size, so running out is
    // reported like any other read error.
    try {
        return ParseMarkupSummary(*bytes, reading);
    } catch (const std::bad_alloc&) {
        list.error = os::OutOfMemoryReason();
        return list;
    }
}

QList<MarkupRow> LoadMarkupFile(const QString& path, MarkupReading reading) {
    MarkupList list = ReadMarkupSummary(path, reading);
    // The error text decides, not the number of rows: a readable file without markups gives an
    // empty list and no message.
    if (!list.error.isEmpty()) {
        ui::MsgBox(QStringLiteral("The markup file could not be read: ") + list.error, ui::vbExclamation);
        return {};
    }
    return std::move(list.rows);
}
