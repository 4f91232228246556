#include "pdf/AfmMetrics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace pdf {

namespace {

// The second item of a field split at single blanks, e.g. "C 65" gives "65".
QByteArray SecondItem(const QByteArray& field) {
    const QList<QByteArray> items = field.trimmed().split(' ');
    return items.size() >= 2 ? items.at(1) : QByteArray();
}

// A character's line in any form: its code and width as the second items of its first two fields; false
// where either is missing or out of range.
bool MetricLine(QByteArrayView line, int& code, int& width) {
    const QList<QByteArray> fields = line.toByteArray().split(';');
    if (fields.size() < 2) return false;
    bool codeOk = false;
    bool widthOk = false;
    code = SecondItem(fields.at(0)).toInt(&codeOk);
    const double w = SecondItem(fields.at(1)).toDouble(&widthOk);
    if (!codeOk || !widthOk || code < 1 || code > 255 || w < 0 || w > 65535) return false;
    width = static_cast<int>(w);
    return true;
}

// Digits at `at` (at most `most` of them, at least one), read into `value`.
bool Digits(QByteArrayView line, qsizetype& at, int most, int& value) {
    const qsizetype from = at;
    value = 0;
    while (at < line.size() && at - from < most && line[at] >= '0' && line[at] <= '9')
        value = value * 10 + (line[at++] - '0');
    return at > from;
}

// The form nearly every line has, "C 65 ; WX 667 ; ...": read without cutting the line up, to the same
// answer MetricLine gives; false for any other form, left to MetricLine.
bool PlainMetricLine(QByteArrayView line, int& code, int& width) {
    if (!line.startsWith("C ")) return false;
    qsizetype at = 2;
    if (!Digits(line, at, 3, code) || code < 1 || code > 255 || !line.sliced(at).startsWith(" ; "))
        return false;
    at += 3;
    // The width's field: a name, one blank, whole digits, one blank and the field's end.
    const qsizetype name = at;
    while (at < line.size() && line[at] > ' ' && line[at] != ';')
        ++at;
    if (at == name || at >= line.size() || line[at] != ' ') return false;
    ++at;
    if (!Digits(line, at, 5, width) || width > 65535) return false;
    return line.sliced(at).startsWith(" ;");
}

} // namespace

AfmWidths ParseAfmWidths(const QByteArray& text) {
    AfmWidths result;
    bool inMetrics = false;
    int first = -1;
    int last = -1;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0) end = text.size();
        QByteArrayView line(text.constData() + pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r')) line.chop(1);
        if (line.contains("EndCharMetrics") || line.contains("-1 ;")) break;
        if (!inMetrics) {
            inMetrics = line.contains("StartCharMetrics");
            continue;
        }
        int code = 0, width = 0;
        if (!PlainMetricLine(line, code, width) && !MetricLine(line, code, width)) continue;
        result.width[code] = static_cast<quint16>(width);
        if (first < 0) first = code;
        last = code;
    }
    for (int c = 0; c < 256; ++c)
        if (first < 0 || c < first || c > last) result.width[c] = 0;
    return result;
}

std::optional<AfmWidths> ReadAfmWidths(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return ParseAfmWidths(f.readAll());
}

bool IsPdfNameSafe(const QString& name) {
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u >= 0x7F) return false;
        if (QStringView(u"()<>[]{}/%#").contains(c)) return false;
    }
    return true;
}

std::optional<QStringList> ListAfmFonts(const QString& folder) {
    static constexpr QLatin1StringView kAfm(".afm");
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return std::nullopt;
    QStringList names;
    // A file counts when its path holds ".afm" in any case; as no part of that has a slash, the folder's
    // part is looked at once. Unsorted here: the names are sorted below.
    std::optional<bool> folderHas;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
        const QString file = fi.fileName();
        if (!folderHas) folderHas = fi.absolutePath().contains(kAfm, Qt::CaseInsensitive);
        if (!*folderHas && !file.contains(kAfm, Qt::CaseInsensitive)) continue;
        const QString name = file.chopped(qMin<qsizetype>(4, file.size()));
        if (IsPdfNameSafe(name)) names << name;
    }
    // In name order, compared character by character, so font numbers do not depend on the locale.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pdf
