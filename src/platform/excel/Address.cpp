#include "platform/excel/Address.h"

#include <QRegularExpression>

namespace excel {

QString ColumnLetters(int column) {
    if (column < 1 || column > kMaxColumns) return {};
    QString s;
    while (column > 0) {
        const int r = (column - 1) % 26;
        s.prepend(QChar('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

int ColumnNumber(const QString& letters) {
    if (letters.isEmpty() || letters.size() > 3) return 0;
    int n = 0;
    for (QChar ch : letters) {
        const QChar u = ch.toUpper();
        if (u < 'A' || u > 'Z') return 0;
        n = n * 26 + (u.unicode() - 'A' + 1);
    }
    return n <= kMaxColumns ? n : 0;
}

QString CellName(int row, int column) {
    return ColumnLetters(column) + QString::number(row);
}

namespace {

// One end of an address: letters, digits or both.
struct End {
    int row = 0, col = 0;
    bool ok = false;
};

End ParseEnd(const QString& text) {
    static const QRegularExpression re("^([A-Za-z]{0,3})([0-9]{0,7})$");
    End e;
    const auto m = re.match(text);
    if (!m.hasMatch() || text.isEmpty()) return e;
    if (!m.captured(1).isEmpty()) {
        e.col = ColumnNumber(m.captured(1));
        if (e.col == 0) return e;
    }
    if (!m.captured(2).isEmpty()) {
        e.row = m.captured(2).toInt();
        if (e.row < 1 || e.row > kMaxRows) return e;
    }
    e.ok = true;
    return e;
}

} // namespace

Area ParseArea(const QString& address) {
    QString text = address;
    text.remove(' ').remove('$');
    const QStringList parts = text.split(':');
    if (parts.size() > 2) return {};
    const End a = ParseEnd(parts.first());
    const End b = parts.size() == 2 ? ParseEnd(parts.last()) : a;
    if (!a.ok || !b.ok) return {};
    Area area;
    if (a.row && a.col && b.row && b.col) {
        area = {std::min(a.row, b.row), std::min(a.col, b.col), std::max(a.row, b.row),
                std::max(a.col, b.col)};
    } else if (!a.row && !b.row && a.col && b.col && parts.size() == 2) {
        area = {1, std::min(a.col, b.col), kMaxRows, std::max(a.col, b.col)};
        area.wholeColumns = true;
    } else if (!a.col && !b.col && a.row && b.row && parts.size() == 2) {
        area = {std::min(a.row, b.row), 1, std::max(a.row, b.row), kMaxColumns};
        area.wholeRows = true;
    }
    return area;
}

namespace {

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == '_' || c == '.';
}

// Reads "[−n]", "n" or nothing after R or C at pos; gives the absolute index.
bool ReadPart(const QString& f, int& pos, int current, int& value) {
    if (pos < f.size() && f[pos] == '[') {
        const int close = f.indexOf(']', pos);
        if (close < 0) return false;
        bool ok = false;
        const int offset = f.mid(pos + 1, close - pos - 1).toInt(&ok);
        if (!ok) return false;
        value = current + offset;
        pos = close + 1;
        return true;
    }
    int end = pos;
    while (end < f.size() && f[end].isDigit())
        ++end;
    value = end > pos ? f.mid(pos, end - pos).toInt() : current;
    pos = end;
    return true;
}

// An R1C1 reference starting at pos; on success its A1 text and the position after it.
bool ReadReference(const QString& f, int pos, int row, int column, QString& a1, int& after,
                   bool absoluteOnly) {
    if (pos >= f.size() || f[pos] != 'R' || (pos > 0 && IsNameChar(f[pos - 1]))) return false;
    int p = pos + 1;
    int r = 0, c = 0;
    const int rowStart = p;
    if (!ReadPart(f, p, row, r)) return false;
    const bool rowNumbered = p > rowStart && f[rowStart].isDigit();
    if (p >= f.size() || f[p] != 'C') return false;
    ++p;
    const int colStart = p;
    if (!ReadPart(f, p, column, c)) return false;
    const bool colNumbered = p > colStart && f[colStart].isDigit();
    if (p < f.size() && (IsNameChar(f[p]) || f[p] == '(')) return false;
    if (absoluteOnly && !(rowNumbered && colNumbered)) return false;
    if (r < 1 || r > kMaxRows || c < 1 || c > kMaxColumns) return false;
    a1 = CellName(r, c);
    after = p;
    return true;
}

QString DropBlanksBesideColons(const QString& f) {
    QString out;
    bool inText = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar ch = f[i];
        if (ch == '"') inText = !inText;
        if (!inText && ch == ' ') {
            int j = i;
            while (j < f.size() && f[j] == ' ')
                ++j;
            const bool beforeColon = j < f.size() && f[j] == ':';
            const bool afterColon = !out.isEmpty() && out.back() == ':';
            if (beforeColon || afterColon) {
                i = j - 1;
                continue;
            }
        }
        out += ch;
    }
    return out;
}

QString Convert(const QString& formula, int row, int column, bool absoluteOnly, bool* found) {
    const QString f = DropBlanksBesideColons(formula);
    QString out;
    bool inText = false, inSheet = false;
    for (int i = 0; i < f.size();) {
        const QChar ch = f[i];
        if (ch == '"' && !inSheet)
            inText = !inText;
        else if (ch == '\'' && !inText)
            inSheet = !inSheet;
        QString a1;
        int after = 0;
        if (!inText && !inSheet && ReadReference(f, i, row, column, a1, after, absoluteOnly)) {
            out += a1;
            i = after;
            if (found) *found = true;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

} // namespace

QString R1C1ToA1(const QString& formula, int row, int column) {
    return Convert(formula, row, column, false, nullptr);
}

bool HasR1C1Reference(const QString& formula) {
    bool found = false;
    Convert(formula, 1, 1, true, &found);
    return found;
}

} // namespace excel
