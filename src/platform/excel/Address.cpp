/*
 * Translates between cell addresses and row and column numbers, and rewrites R1C1 formulas in A1
 * form. ParseArea splits an address at the colon and has ParseEnd check each end. For formulas,
 * Parse notes where the references lie and Parsed keeps its results, so that R1C1ToA1 and
 * HasR1C1Reference share one reading; offsets stay relative in it, which lets it serve any cell.
 * That store is per thread, and a reference returned by Parsed is to be used before the next call
 * on the same thread.
 */
#include "platform/excel/Address.h"

#include "platform/text/Pattern.h"

#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <vector>

namespace excel {

QString ColumnLetters(int column) {
    if (column < 1 || column > kMaxColumns) return {};
    QString s;
    while (column > 0) {
        // Column letters have no zero digit, hence the -1 at each step. For 28, r is 1 (B) and 1
        // remains; then r is 0 (A) and nothing remains, giving "AB".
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
    // Three letters can still pass the last column: "XFD" is (24 * 26 + 6) * 26 + 4 = 16384 and
    // counts, "XFE" is 16385 and gives 0.
    return n <= kMaxColumns ? n : 0;
}

QString CellName(int row, int column) {
    return ColumnLetters(column) + QString::number(row);
}

namespace {

// One end of an address: letters, digits or both.
struct End {
    // 0 means that the address did not name this half; ParseArea tells cells, whole columns and
    // whole rows apart by it.
    int row = 0, col = 0;
    bool ok = false;
};

End ParseEnd(const QString& text) {
    static const text::Pattern re("^([A-Za-z]{0,3})([0-9]{0,7})$");
    End e;
    const auto m = re.match(text);
    if (!m.hasMatch() || text.isEmpty()) return e;
    if (!m.captured(1).isEmpty()) {
        e.col = ColumnNumber(m.captured(1));
        if (e.col == 0) return e;
    }
    if (!m.captured(2).isEmpty()) {
        // The pattern lets through at most seven digits, so the number fits an int.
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
    // The ends may come in either order: "N40:A2" gives rows 2 to 40 and columns 1 to 14. A lone
    // "D" or a mixture such as "A:5" fits none of the branches and leaves the area invalid.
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

// One part of a reference, after R or C: "[n]" (n from the cell's own), "n", or nothing (the cell's own).
struct Part {
    qint64 value = 0;
    bool relative = false, numbered = false;
    // Added in 64 bits, so a large offset cannot overflow before InSheet tests the result.
    qint64 At(int current) const { return relative ? current + value : value; }
};

// A reference of a formula: where its text lies, and its row and column.
struct Reference {
    int begin = 0, end = 0;
    Part row, column;
};

// A formula read once, for every cell it is written to: its text (blanks beside ":" dropped) and the
// references found outside quotes.
struct R1C1Formula {
    QString text;
    std::vector<Reference> references;
};

// Reads "[−n]", "n" or nothing at pos.
bool ReadPart(const QString& f, int& pos, Part& part) {
    if (pos < f.size() && f[pos] == '[') {
        const int close = f.indexOf(']', pos);
        if (close < 0) return false;
        bool ok = false;
        part.value = QStringView(f).mid(pos + 1, close - pos - 1).toInt(&ok);
        if (!ok) return false;
        part.relative = true;
        pos = close + 1;
        return true;
    }
    int end = pos;
    while (end < f.size() && f[end].isDigit())
        ++end;
    part.numbered = end > pos;
    // No digits at all means the cell's own row or column, kept as a relative offset of 0. A
    // number too large for an int reads as 0, which lies outside the sheet, so the reference stays
    // as written.
    part.relative = !part.numbered;
    part.value = part.numbered ? QStringView(f).mid(pos, end - pos).toInt() : 0;
    pos = end;
    return true;
}

// An R1C1 reference starting at pos, whatever cell it is written to.
bool ReadReference(const QString& f, int pos, Reference& ref) {
    if (pos >= f.size() || f[pos] != 'R' || (pos > 0 && IsNameChar(f[pos - 1]))) return false;
    int p = pos + 1;
    if (!ReadPart(f, p, ref.row)) return false;
    if (p >= f.size() || f[p] != 'C') return false;
    ++p;
    if (!ReadPart(f, p, ref.column)) return false;
    // A name character or "(" right after it means that this is the start of a longer name or a
    // function call, not a reference.
    if (p < f.size() && (IsNameChar(f[p]) || f[p] == '(')) return false;
    ref.begin = pos;
    ref.end = p;
    return true;
}

QString DropBlanksBesideColons(const QString& f) {
    if (!f.contains(' ')) return f;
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
                // Skips the whole run of blanks; the loop's ++i then lands on j.
                i = j - 1;
                continue;
            }
        }
        out += ch;
    }
    return out;
}

R1C1Formula Parse(const QString& formula) {
    // The blanks go first, because the positions in `references` count in the shortened text, not
    // in the formula as given.
    R1C1Formula parsed{DropBlanksBesideColons(formula), {}};
    const QString& f = parsed.text;
    bool inText = false, inSheet = false;
    for (int i = 0; i < f.size();) {
        const QChar ch = f[i];
        // Each kind of quote is ignored inside the other, so an apostrophe within a text does not
        // open a sheet name.
        if (ch == '"' && !inSheet)
            inText = !inText;
        else if (ch == '\'' && !inText)
            inSheet = !inSheet;
        Reference ref;
        if (!inText && !inSheet && ReadReference(f, i, ref)) {
            parsed.references.push_back(ref);
            i = ref.end;
            continue;
        }
        ++i;
    }
    return parsed;
}

// Formulas are written down whole columns of cells, often one after another: each is read once, and the
// last one is found without a look-up.
const R1C1Formula& Parsed(const QString& formula) {
    constexpr qsizetype kKept = 256;
    thread_local QHash<QString, R1C1Formula> kept;
    thread_local QString lastText;
    thread_local const R1C1Formula* last = nullptr;
    if (last && formula == lastText) return *last;
    auto found = kept.constFind(formula);
    if (found == kept.constEnd()) {
        // A full store is emptied at once; the cost is reading those formulas again.
        if (kept.size() >= kKept) kept.clear();
        found = kept.insert(formula, Parse(formula));
    }
    lastText = formula;
    last = &*found;
    return *last;
}

bool InSheet(qint64 row, qint64 column) {
    return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns;
}

using Text = QVarLengthArray<char16_t, 256>;

void Append(Text& out, QStringView piece) {
    out.append(piece.utf16(), piece.size());
}

// Digits and letters come out lowest first, so the buffer is filled from its end: (12, 6) puts
// down 2, 1, then F, and reads "F12". Needs a cell inside the sheet, whose name takes at most 10
// of the 16 places.
void AppendCellName(Text& out, int row, int column) {
    char16_t name[16];
    int n = 16;
    for (int r = row; r > 0; r /= 10)
        name[--n] = char16_t(u'0' + r % 10);
    for (int c = column; c > 0; c = (c - 1) / 26)
        name[--n] = char16_t(u'A' + (c - 1) % 26);
    out.append(name + n, 16 - n);
}

} // namespace

QString R1C1ToA1(const QString& formula, int row, int column) {
    const R1C1Formula& parsed = Parsed(formula);
    const QStringView f(parsed.text);
    Text out;
    int done = 0;
    // Copies the text between references and replaces each one: "=R[-1]C*2" written to row 5,
    // column 3 becomes "=C4*2".
    for (const Reference& ref : parsed.references) {
        Append(out, f.mid(done, ref.begin - done));
        const qint64 r = ref.row.At(row), c = ref.column.At(column);
        // A reference outside the sheet stays as it was written.
        if (InSheet(r, c))
            AppendCellName(out, int(r), int(c));
        else
            Append(out, f.mid(ref.begin, ref.end - ref.begin));
        done = ref.end;
    }
    Append(out, f.mid(done));
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
}

bool HasR1C1Reference(const QString& formula) {
    // Only a reference with plain numbers for both row and column, inside the sheet, counts:
    // "R2C3" does, "RC4" and "R[1]C1" do not.
    for (const Reference& ref : Parsed(formula).references)
        if (ref.row.numbered && ref.column.numbered && InSheet(ref.row.value, ref.column.value)) return true;
    return false;
}

} // namespace excel
