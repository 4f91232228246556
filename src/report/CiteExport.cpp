#include "report/CiteExport.h"

#include "platform/vb/Vb.h"
#include "report/ReportRunState.h"

namespace {

// Stands for a "~" of a text inside a marked line, so that the marks alone delimit the fields.
constexpr QChar kTextTilde(0xE07E);

qsizetype LeadingBlanks(const QString& text) {
    qsizetype n = 0;
    while (n < text.size() && text.at(n) == u' ')
        ++n;
    return n;
}

} // namespace

QString CiteBlankRecord() {
    return QString(kCiteRecordWidth, u' ');
}

void PutAtColumn(QString& line, int column, const QString& value) {
    const qsizetype from = column - 1;
    if (from < 0 || from >= line.size()) return;
    const qsizetype n = std::min(value.size(), line.size() - from);
    line.replace(from, n, value.left(n));
}

QString GetTextSection(QString& sText, int& iWidth) {
    sText = vb::Trim(sText);
    if (iWidth <= 0) return QString();
    if (sText.size() < iWidth) return sText;
    for (int p = iWidth; p >= 1; --p) {
        if (sText.at(p - 1) == u' ') {
            sText.truncate(p - 1);
            iWidth = p - 1;
            return sText;
        }
    }
    return sText.left(iWidth);
}

QStringList CiteDescriptionSections(const QString& description) {
    QString text = description;
    // A record is one line: a lone CR or LF would break it as a CR LF pair would.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(u'\t', u' ')
        .replace(u'\r', u' ')
        .replace(u'\n', u' ');
    if (text.size() <= kCiteDescriptionWidth) return {text};
    // Blanks at the end carry nothing and would only make an empty last record.
    text = vb::RTrim(text);
    QStringList sections;
    qsizetype start = 0;
    while (start < text.size()) {
        const QString rest = text.mid(start);
        const qsizetype lead = LeadingBlanks(rest);
        QString cut = rest;
        int width = kCiteDescriptionWidth;
        const QString section = GetTextSection(cut, width);
        const QString words = rest.mid(lead);
        const bool atBlank = section.size() < words.size() && words.at(section.size()) == u' ';
        start += lead + section.size() + (atBlank ? 1 : 0);
        sections << vb::Trim(section);
    }
    return sections;
}

QString CiteFileName(const QString& chosen) {
    if (chosen.isEmpty() || chosen.endsWith(QLatin1String("ebq"))) return chosen;
    const qsizetype slash = chosen.lastIndexOf(u'/');
    const qsizetype dot = chosen.lastIndexOf(u'.');
    if (dot > slash + 1) return chosen.left(dot) + QStringLiteral(".ebq");
    return chosen + QStringLiteral(".ebq");
}

QString CiteNumber(double value) {
    return value == 0 ? QStringLiteral("0") : QString::number(value, 'g', 15);
}

QString TextFileField(const QString& text) {
    return u'~' + QString(text).replace(u'~', kTextTilde) + u'~';
}

QString TextFileLine(const QString& marked) {
    // The marks alternate: "~" opens a field and the next "~" closes it.
    const QStringList parts = marked.split(u'~');
    QStringList fields;
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        QString field = parts.at(i);
        field.replace(kTextTilde, u'~').replace(QLatin1String("\""), QLatin1String("\"\""));
        fields << u'"' + field + u'"';
    }
    return fields.join(u',');
}

void ReportRunState::CiteOut(const QString& strType, const clsItem& cItem) {
    if (strType != QLatin1String("Text")) return;
    const QStringList sections = CiteDescriptionSections(cItem.Description().toString());
    for (qsizetype i = 0; i < sections.size(); ++i) {
        PutAtColumn(ExportLine, kCiteDescriptionColumn, sections.at(i));
        if (i + 1 == sections.size()) break;
        // An earlier section is a record of its own; the item's other fields go into the last one.
        WriteExportLine(ExportLine);
        ExportLine = CiteBlankRecord();
    }
}
