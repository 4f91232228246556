/*
 * Reads and writes the layout file, which is loaded and checked whole for either purpose. LoadFile
 * fills a list of sections whose lines stay raw text, and ParseFile refuses the file at the first
 * bad line. ReadGridLayout decodes the section it finds; WriteGridLayout swaps in or appends one
 * section and writes the whole list back. ColumnLine and ParseColumn mirror each other field by
 * field, so a change to one needs the same change in the other and in kColumnFields.
 */
#include "platform/grid/GridLayoutFile.h"
#include "platform/jet/Jet.h"
#include "platform/os/WriteTarget.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace grid {
namespace {

constexpr int kColumnFields = 10;

// Tabs separate fields and line ends separate lines, so neither may stand raw in a text. The
// backslash is doubled so that Unescape can tell a typed \t from a real tab.
QString Escape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Undoes Escape. A backslash at the end or before an unknown letter, as in "a\x", gives false,
// with the part decoded so far left in out.
bool Unescape(const QString& s, QString* out) {
    out->clear();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\') {
            *out += s[i];
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i].unicode()) {
        case '\\':
            *out += u'\\';
            break;
        case 't':
            *out += u'\t';
            break;
        case 'n':
            *out += u'\n';
            break;
        case 'r':
            *out += u'\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

QString ColumnLine(const ColumnLayout& c) {
    const QStringList f = {Escape(c.caption),
                           Escape(c.dataField),
                           QString::number(c.width, 'g', 12),
                           QString::number(c.visible ? 1 : 0),
                           QString::number(c.order),
                           QString::number(c.alignment),
                           QString::number(c.locked ? 1 : 0),
                           QString::number(c.wrapText ? 1 : 0),
                           Escape(c.numberFormat),
                           QString::number(c.headAlignment)};
    return QStringLiteral("Column=") + f.join(u'\t');
}

bool ParseInt(const QString& s, int* v) {
    bool ok = false;
    *v = s.toInt(&ok);
    return ok;
}

bool ParseColumn(const QString& value, ColumnLayout* c) {
    // Split before unescaping, so an escaped tab in a caption cannot add a field. Empty texts
    // still count as fields.
    const QStringList f = value.split(u'\t');
    if (f.size() != kColumnFields) return false;
    bool ok = false;
    int visible = 0, locked = 0, wrap = 0;
    if (!Unescape(f[0], &c->caption) || !Unescape(f[1], &c->dataField) || !Unescape(f[8], &c->numberFormat))
        return false;
    c->width = f[2].toDouble(&ok);
    if (!ok || c->width < 0) return false;
    if (!ParseInt(f[3], &visible) || !ParseInt(f[4], &c->order) || !ParseInt(f[5], &c->alignment) ||
        !ParseInt(f[6], &locked) || !ParseInt(f[7], &wrap) || !ParseInt(f[9], &c->headAlignment))
        return false;
    c->visible = visible != 0;
    c->locked = locked != 0;
    c->wrapText = wrap != 0;
    return true;
}

// One section of the file, kept as its lines so that sections of other grids are written back unchanged.
struct Section {
    QString name;
    // Checked by ParseFile but not decoded. Blank lines and lines starting with ";" are not among
    // them, so a rewrite leaves them out.
    QStringList lines;
};

// Splits the file into sections, checking every line. False when the file is damaged.
bool ParseFile(const QByteArray& bytes, std::vector<Section>* sections) {
    if (bytes.contains('\0')) return false;
    const QString text = QString::fromUtf8(bytes);
    // fromUtf8 puts this character in place of bytes that are not UTF-8, so finding it marks the
    // file as damaged.
    if (text.contains(QChar::ReplacementCharacter)) return false;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || line.size() < 3) return false;
            sections->push_back({line.mid(1, line.size() - 2), {}});
            continue;
        }
        if (sections->empty()) return false;
        const qsizetype eq = line.indexOf(u'=');
        // Needs a key before the first "=". Later ones belong to the value, so a caption may hold
        // "a=b".
        if (eq <= 0) return false;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        // Stays false for an unknown key, so a new key must be added here as well as in
        // ReadGridLayout, or the file reads as damaged.
        bool ok = false;
        if (key == u"Column") {
            ColumnLayout c;
            ok = ParseColumn(value, &c);
        } else if (key == u"RowHeight") {
            // The left side runs first and sets ok. Text that is no number converts to 0, which
            // passes >= 0, so the second test is what refuses it.
            ok = value.toDouble(&ok) >= 0 && ok;
        } else if (key == u"RowDividerStyle") {
            value.toInt(&ok);
        }
        if (!ok) return false;
        sections->back().lines.push_back(line);
    }
    return true;
}

// Reads and checks the whole file. 0, kErrLayoutMissing (no file) or kErrLayoutDamaged.
int LoadFile(const QString& file, std::vector<Section>* sections, QString* errText) {
    QFile f(file);
    if (!f.exists()) {
        if (errText) *errText = QStringLiteral("The layout file %1 does not exist.").arg(file);
        return kErrLayoutMissing;
    }
    // A file that exists but cannot be opened is reported as damaged too, which keeps
    // WriteGridLayout from replacing it.
    if (!f.open(QIODevice::ReadOnly) || !ParseFile(f.readAll(), sections)) {
        if (errText) *errText = QStringLiteral("The layout file %1 is damaged or cannot be read.").arg(file);
        return kErrLayoutDamaged;
    }
    return 0;
}

} // namespace

int ReadGridLayout(const QString& file, const QString& name, GridLayout* layout, QString* errText) {
    std::vector<Section> sections;
    if (const int rc = LoadFile(file, &sections, errText)) return rc;
    for (const Section& s : sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        // Starts from the defaults, so a section without RowHeight gives 0, and columns already in
        // the caller's layout are not kept.
        GridLayout out;
        for (const QString& line : s.lines) {
            const qsizetype eq = line.indexOf(u'=');
            const QString key = line.left(eq), value = line.mid(eq + 1);
            if (key == u"Column") {
                ColumnLayout c;
                // The result can be ignored, as ParseFile has accepted this same line.
                ParseColumn(value, &c);
                out.columns.push_back(c);
            } else if (key == u"RowHeight") {
                out.rowHeight = value.toDouble();
            } else if (key == u"RowDividerStyle") {
                out.rowDividerStyle = value.toInt();
            }
        }
        *layout = out;
        return 0;
    }
    if (errText) *errText = QStringLiteral("The layout %1 is not in the layout file.").arg(name);
    return kErrLayoutMissing;
}

int WriteGridLayout(const QString& file, const QString& name, const GridLayout& layout, QString* errText) {
    std::vector<Section> sections;
    const int rc = LoadFile(file, &sections, errText);
    // A missing file is no error here: sections is empty and the new file gets its first section.
    if (rc == kErrLayoutDamaged) return rc;

    Section mine{name, {}};
    mine.lines << QStringLiteral("RowHeight=%1").arg(QString::number(layout.rowHeight, 'g', 12))
               << QStringLiteral("RowDividerStyle=%1").arg(layout.rowDividerStyle);
    for (const ColumnLayout& c : layout.columns)
        mine.lines << ColumnLine(c);
    bool replaced = false;
    for (Section& s : sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Takes the old section's place in the file, with the name as spelled in this call.
            s = mine;
            replaced = true;
            break;
        }
    }
    if (!replaced) sections.push_back(mine);

    QString text;
    for (const Section& s : sections) {
        text += u'[' + s.name + QStringLiteral("]\n");
        for (const QString& line : s.lines)
            text += line + u'\n';
        text += u'\n';
    }
    // Written beside and renamed into place, so that a failed write never leaves half a file.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !os::CommitWhole(out)) {
        if (errText) *errText = QStringLiteral("The layout file %1 cannot be written.").arg(file);
        return jet::kErrFileAccess;
    }
    return 0;
}

} // namespace grid
