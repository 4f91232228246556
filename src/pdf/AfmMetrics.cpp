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
        QByteArray line = text.mid(pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r')) line.chop(1);
        if (line.contains("EndCharMetrics") || line.contains("-1 ;")) break;
        if (!inMetrics) {
            inMetrics = line.contains("StartCharMetrics");
            continue;
        }
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 2) continue;
        bool codeOk = false;
        bool widthOk = false;
        const int code = SecondItem(fields.at(0)).toInt(&codeOk);
        const double width = SecondItem(fields.at(1)).toDouble(&widthOk);
        if (!codeOk || !widthOk || code < 1 || code > 255 || width < 0 || width > 65535) continue;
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
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return std::nullopt;
    QStringList names;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!fi.absoluteFilePath().toLower().contains(QLatin1String(".afm"))) continue;
        const QString name = fi.fileName().chopped(qMin<qsizetype>(4, fi.fileName().size()));
        if (IsPdfNameSafe(name)) names << name;
    }
    // In name order, compared character by character, so font numbers do not depend on the locale.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pdf
