// Markup summaries read into the markup windows' rows.
#include "measure/MarkupSummary.h"

#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool StartsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < qsizetype(mark.size())) return false;
    qsizetype i = 0;
    for (unsigned char c : mark)
        if (static_cast<unsigned char>(bytes[i++]) != c) return false;
    return true;
}

QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

} // namespace

QString MeasurementText(double value) {
    if (value == 0) return QStringLiteral("0");
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::max(0, 14 - magnitude);
    const double rounded = QString::number(value, 'g', 15).toDouble();
    QString text = QString::number(rounded, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

namespace {

// The text of an element: its text and CDATA children joined, each line break read as a blank.
QString ElementText(const pugi::xml_node& element) {
    QString text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += QString::fromUtf8(child.value());
    // The parser has made every line end a line feed.
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool IsMeasurement(const char* name, MarkupReading reading) {
    for (const char* kind : {"Length", "Area", "Volume"})
        if (std::strcmp(name, kind) == 0) return true;
    return reading == MarkupReading::SideCasts && std::strcmp(name, "Measurement") == 0;
}

MarkupRow ReadMarkup(const pugi::xml_node& markup, MarkupReading reading, bool* measured) {
    MarkupRow row;
    *measured = false;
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
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) s.append(c);
    // Thousands grouped by commas before the point: the commas go; another comma ends the number below.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(?:,\\d{3})+(?!\\d)"));
    const QRegularExpressionMatch g = grouped.match(s);
    if (g.hasMatch()) s = g.captured(0).remove(QLatin1Char(',')) + s.mid(g.capturedLength(0));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(s);
    if (!m.hasMatch()) return QStringLiteral("0");
    QString n = m.captured(0);
    n.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    const double value = n.toDouble();
    return std::isfinite(value) ? MeasurementText(value) : QStringLiteral("0");
}

QString DecodeMarkupText(QByteArrayView bytes) {
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        bytes = bytes.sliced(3);
    else if (StartsWith(bytes, {0xFF, 0xFE}) || StartsWith(bytes, {'<', 0}))
        return Decode(QStringConverter::Utf16LE, StartsWith(bytes, {0xFF, 0xFE}) ? bytes.sliced(2) : bytes);
    else if (StartsWith(bytes, {0xFE, 0xFF}) || StartsWith(bytes, {0, '<'}))
        return Decode(QStringConverter::Utf16BE, StartsWith(bytes, {0xFE, 0xFF}) ? bytes.sliced(2) : bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? vb::FromAnsi(bytes) : text;
}

MarkupList ParseMarkupSummary(QByteArrayView bytes, MarkupReading reading) {
    MarkupList list;
    const QByteArray utf8 = DecodeMarkupText(bytes).toUtf8();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        list.error = QString::fromUtf8(parsed.description()) +
                     QStringLiteral(" at character %1").arg(qlonglong(parsed.offset));
        return list;
    }
    // Every element named Markup, wherever it stands, in file order.
    bool lastMeasured = true;
    for (pugi::xml_node node = doc.first_child(); node;) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), "Markup") == 0) {
            bool measured = false;
            MarkupRow row = ReadMarkup(node, reading, &measured);
            if (measured || reading == MarkupReading::SideCasts) list.rows << std::move(row);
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
    std::stable_sort(list.rows.begin(), list.rows.end(), [](const MarkupRow& a, const MarkupRow& b) {
        return a.Subject.compare(b.Subject, Qt::CaseInsensitive) < 0;
    });
    return list;
}

MarkupList ReadMarkupSummary(const QString& path, MarkupReading reading) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MarkupList list;
        list.error = file.errorString();
        return list;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        MarkupList list;
        list.error = file.errorString();
        return list;
    }
    return ParseMarkupSummary(bytes, reading);
}

QList<MarkupRow> LoadMarkupFile(const QString& path, MarkupReading reading) {
    MarkupList list = ReadMarkupSummary(path, reading);
    if (!list.error.isEmpty()) {
        ui::MsgBox(QStringLiteral("The markup file could not be read: ") + list.error, ui::vbExclamation);
        return {};
    }
    return std::move(list.rows);
}
