/*
 * Holds a workbook in memory: sheets of cells, the ranges that read and change them, and the
 * formats they share. A Range is a sheet pointer with an area and keeps no data, so its setters
 * write straight into the sheet's cell, row and column maps. Formats are interned in a store;
 * cells, rows and columns point to them, and a format change moves the pointer to another stored
 * format instead of editing the shared one. Whole rows and columns carry formats on the line
 * itself, and a cell added later copies its row's format, or else its column's. Rejected input
 * throws ExcelError.
 */
#include "platform/excel/Workbook.h"

#include "platform/print/PrintDocument.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace excel {

// Line::None gives a null string, so a caller can test for "no line" with isEmpty().
QString LineName(Line line) {
    switch (line) {
    case Line::Thin:
        return "thin";
    case Line::Medium:
        return "medium";
    case Line::Thick:
        return "thick";
    case Line::Double:
        return "double";
    case Line::Hair:
        return "hair";
    case Line::None:
        break;
    }
    return {};
}

// A double line wins over its weight. The other styles, dashed ones included, are told apart by
// weight alone, and a weight not listed counts as thin.
Line Edge::Kind() const {
    if (lineStyle == xlLineStyleNone || lineStyle == 0) return Line::None;
    if (lineStyle == xlDouble) return Line::Double;
    switch (weight) {
    case xlMedium:
        return Line::Medium;
    case xlThick:
        return Line::Thick;
    case xlHairline:
        return Line::Hair;
    default:
        return Line::Thin;
    }
}

// One object for the whole run, so its address is stable: ReplaceFormats passes that address to
// the store as the starting format of rows and columns that have none yet.
const CellFormat& DefaultFormat() {
    static const CellFormat format;
    return format;
}

// A workbook holds few formats: a hash of the cheap fields tells them apart, equality does the rest.
size_t FormatHash::operator()(const CellFormat& f) const {
    // The font name counts by its length only, so two names of equal length with the same other
    // fields collide and are left to the equality test.
    size_t h = size_t(f.fontName.size()) << 8 ^ size_t(f.numberFormat.size());
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    if (!f.numberFormat.isEmpty()) mix(f.numberFormat.back().unicode());
    mix(qHash(f.fontSize));
    mix(size_t(f.bold) | size_t(f.italic) << 1 | size_t(f.underline) << 2 | size_t(f.wrap) << 3 |
        size_t(f.shrink) << 4);
    mix(size_t(f.halign) * 7919 + size_t(f.valign));
    mix(size_t(f.indent) * 7919 + size_t(f.orientation));
    for (const Edge& e : f.edges)
        mix(size_t(e.lineStyle) * 31 + size_t(e.weight));
    return h;
}

// Gives the address of the stored copy, whether the insert added it or found an equal one. Equal
// formats thus share one address, and the format passed in may be a temporary.
const CellFormat* FormatStore::Intern(const CellFormat& format) {
    return &*formats_.insert(format).first;
}

// The starting format is hashed by its address, not its fields; that works because interned
// formats that are equal have the same address.
size_t FormatStore::TransitionHash::operator()(const Transition& t) const {
    size_t h = std::hash<const void*>()(t.from);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(size_t(t.setting.which));
    mix(qHash(t.setting.number));
    if (!t.setting.text.isEmpty()) mix(qHash(t.setting.text));
    return h;
}

// The three section codes are written even when a section is empty: a centre header of "Report"
// alone gives "&L&CReport&R".
QString PageSetup::HeaderText() const {
    return "&L" + leftHeader + "&C" + centerHeader + "&R" + rightHeader;
}
QString PageSetup::FooterText() const {
    return "&L" + leftFooter + "&C" + centerFooter + "&R" + rightFooter;
}

// ---- values

QVariant CellValueFromText(const QString& text, bool keepText) {
    // A leading apostrophe marks text and is dropped: "'007" is kept as the text "007", not as the
    // number 7.
    if (text.startsWith('\'')) return text.mid(1);
    if (!keepText) {
        const QStringView t = QStringView(text).trimmed();
        // A number starts with a digit, a sign or a point; other texts (most of them) need no reading.
        const QChar first = t.isEmpty() ? QChar() : t.front();
        // Blank text leaves here too, since a null character passes none of the tests. The text is
        // returned untrimmed.
        if (!first.isDigit() && first != u'+' && first != u'-' && first != u'.') return text;
        bool ok = false;
        const double d = t.toDouble(&ok);
        // The sign test above lets "-inf" through, so the finite check is what keeps it as text.
        // The reading follows the C locale: "1.5" becomes a number, "1,5" stays text.
        if (ok && !t.isEmpty() && std::isfinite(d)) return d;
    }
    return text;
}

QVariant ErrorCellValue(const QString& code) {
    // Registered before the first error value exists, so that any reader of a cell's text gets its code.
    static const bool registered =
        QMetaType::registerConverter<ErrorValue, QString>([](const ErrorValue& e) { return e.code; });
    Q_UNUSED(registered);
    return QVariant::fromValue(ErrorValue{code});
}

// A null string means the value is no error, which ValueText relies on to go on to the other
// types.
QString ErrorCode(const QVariant& value) {
    return value.typeId() == QMetaType::fromType<ErrorValue>().id() ? value.value<ErrorValue>().code
                                                                    : QString();
}

// The whole text must match a code exactly, case included: "#N/A" becomes an error value, while
// "#n/a" or "#1 choice" stays text. The test for "#" spares other texts the list search.
QVariant FormulaTextResult(const QString& text) {
    static const QStringList codes{"#REF!", "#N/A",   "#VALUE!", "#DIV/0!", "#NAME?",
                                   "#NUM!", "#NULL!", "#SPILL!", "#CALC!"};
    if (text.startsWith(u'#') && codes.contains(text)) return ErrorCellValue(text);
    return text;
}

// Dates use one fixed pattern whatever the locale, and a date with a time loses the time. An
// invalid value gives an empty string.
QString ValueText(const QVariant& value) {
    if (const QString code = ErrorCode(value); !code.isEmpty()) return code;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString("dd/MM/yyyy");
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString("dd/MM/yyyy");
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. Numbers from
        // 1e15 up come out in exponent form, as "1e+15".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? "TRUE" : "FALSE";
    default:
        return value.toString();
    }
}

// ---- range

QString Range::Address() const {
    // Whole lines are named without the other coordinate, as "B:D" or "3:5"; an area of one cell
    // gives "B2" rather than "B2:B2".
    if (area_.wholeColumns) return ColumnLetters(area_.col1) + ":" + ColumnLetters(area_.col2);
    if (area_.wholeRows) return QString("%1:%2").arg(area_.row1).arg(area_.row2);
    const QString a = CellName(area_.row1, area_.col1);
    if (area_.row1 == area_.row2 && area_.col1 == area_.col2) return a;
    return a + ":" + CellName(area_.row2, area_.col2);
}

// Reads the first cell of the range. Find adds nothing, so reading a missing cell leaves the used
// range as it was.
QVariant Range::Value() const {
    const Cell* c = sheet_->Find(area_.row1, area_.col1);
    return c ? c->value : QVariant();
}

QString Range::Formula() const {
    const Cell* c = sheet_->Find(area_.row1, area_.col1);
    if (!c) return {};
    // A cell without a formula answers with its value as ValueText writes it, so a date comes back
    // as dd/MM/yyyy text.
    return c->formula.isEmpty() ? ValueText(c->value) : c->formula;
}

void Range::SetValue(const QVariant& value) {
    // Writing stops after 65536 rows and 256 columns from the first cell, which bounds the cells
    // that a range of whole rows or columns would create.
    for (int r = area_.row1; r <= std::min(area_.row2, area_.row1 + 65535); ++r)
        for (int c = area_.col1; c <= std::min(area_.col2, area_.col1 + 255); ++c) {
            Cell& cell = sheet_->At(r, c);
            // Text is read anew for each cell, because the cell's own number format decides: "007"
            // becomes 7 in a general cell and stays "007" in one formatted "@". A null value
            // empties the cell but leaves the cell and its format in place; a double skips the
            // null test and is stored as given.
            cell.formula.clear();
            if (value.typeId() == QMetaType::QString) // the text read in place, not copied
                cell.value = CellValueFromText(*static_cast<const QString*>(value.constData()),
                                               cell.Format().numberFormat == QLatin1String("@"));
            else if (value.isNull() && value.typeId() != QMetaType::Double)
                cell.value = QVariant();
            else
                cell.value = value;
        }
}

// Text without "=" is a plain value and takes SetValue's path, which also clears an old formula.
void Range::SetFormula(const QString& formula) {
    if (!formula.startsWith('=')) {
        SetValue(formula);
        return;
    }
    if (HasR1C1Reference(formula)) {
        SetFormulaR1C1(formula);
        return;
    }
    for (int r = area_.row1; r <= area_.row2; ++r)
        for (int c = area_.col1; c <= area_.col2; ++c) {
            Cell& cell = sheet_->At(r, c);
            cell.formula = formula;
            // The old value belonged to what the cell held before, so it goes with it.
            cell.value = QVariant();
        }
}

void Range::SetFormulaR1C1(const QString& formula) {
    if (!formula.startsWith('=')) {
        SetValue(formula);
        return;
    }
    for (int r = area_.row1; r <= area_.row2; ++r)
        for (int c = area_.col1; c <= area_.col2; ++c) {
            Cell& cell = sheet_->At(r, c);
            // Relative references are worked out from the cell itself, hence the call for each
            // one: "=RC[-1]" on C2:C3 becomes "=B2" in C2 and "=B3" in C3.
            cell.formula = R1C1ToA1(formula, r, c);
            cell.value = QVariant();
        }
}

namespace {
// The settings a range changes, as the store's changes name them.
enum Setting {
    kBold = 1,
    kItalic,
    kUnderline,
    kFontName,
    kFontSize,
    kHAlign,
    kVAlign,
    kWrap,
    kShrink,
    kIndent,
    kOrientation,
    kNumberFormat,
    // Must stay last: edge slots 0 to 5 are added to it and take the numbers from 13 to 18, so a
    // setting placed after it would share a number with an edge.
    kEdgeSlot0 // + the edge's slot
};

FormatSetting EdgeSetting(int slot, const Edge& edge) {
    // Packs style and weight into the one number a setting has: style 1 with weight 2 gives
    // 100002. Two different pairs could meet only if their weights differed by a multiple of
    // 100000.
    return {kEdgeSlot0 + slot, edge.lineStyle * 100000.0 + edge.weight, {}};
}
} // namespace

// Each cell's format is changed through the store, so that cells that shared a format before share the
// changed one after, and cells outside the range keep theirs.
template <class F> void Range::ForEachFormat(const FormatSetting& setting, F&& change) {
    // `setting` names the change for the store and `change` carries it out on a format. The two
    // must agree, value included: bold on and bold off differ in the setting by 1 and 0.
    FormatStore& store = sheet_->Formats();
    ReplaceFormats([&](const CellFormat* from) { return store.Change(from, setting, change); });
}

template <class G> void Range::ReplaceFormats(G&& to) {
    // Must come before the lines change. With column B bold and row 3 turning italic, B3 is first
    // added as a bold cell and then takes the italic below; without it, B3 would be read from row
    // 3's format and lose the bold.
    if (area_.wholeRows || area_.wholeColumns) sheet_->KeepCrossings(area_);
    auto changeCell = [&](Cell& cell) { Worksheet::Refer(cell, to(&cell.Format())); };
    // A row or column without a format starts from the default one.
    auto changeLine = [&](const CellFormat*& format) { format = to(format ? format : &DefaultFormat()); };
    if (area_.wholeColumns) {
        // The format on the column serves cells that do not exist yet, so none are created for the
        // empty rows.
        for (int c = area_.col1; c <= area_.col2; ++c)
            changeLine(sheet_->ColumnMap()[c].format);
        // Cells already there take the change too.
        for (auto& [key, cell] : sheet_->CellMap())
            if (key.second >= area_.col1 && key.second <= area_.col2) changeCell(cell);
        return;
    }
    if (area_.wholeRows) {
        for (int r = area_.row1; r <= area_.row2; ++r)
            changeLine(sheet_->RowMap()[r].format);
        auto& cells = sheet_->CellMap();
        // Cells are ordered by row, then column, so the rows of the range are one run starting
        // before column 1 of the first. Columns have no such run, which is why the branch above
        // walks the whole map.
        for (auto it = cells.lower_bound({area_.row1, 0}); it != cells.end() && it->first.first <= area_.row2;
             ++it)
            changeCell(it->second);
        return;
    }
    // At adds the missing cells, so formatting a plain range creates a cell at each address, and
    // UsedRange counts those cells even when they hold no value.
    for (int r = area_.row1; r <= area_.row2; ++r)
        for (int c = area_.col1; c <= area_.col2; ++c)
            changeCell(sheet_->At(r, c));
}

void Range::SetBold(bool on) {
    ForEachFormat({kBold, double(on), {}}, [&](CellFormat& f) { f.bold = on; });
}
void Range::SetItalic(bool on) {
    ForEachFormat({kItalic, double(on), {}}, [&](CellFormat& f) { f.italic = on; });
}
void Range::SetUnderline(bool on) {
    ForEachFormat({kUnderline, double(on), {}}, [&](CellFormat& f) { f.underline = on; });
}
void Range::SetFontName(const QString& name) {
    // Settings that are texts travel in the text field with the number left at 0; the numeric ones
    // do the reverse.
    ForEachFormat({kFontName, 0, name}, [&](CellFormat& f) { f.fontName = name; });
}
void Range::SetFontSize(double points) {
    ForEachFormat({kFontSize, points, {}}, [&](CellFormat& f) { f.fontSize = points; });
}
void Range::SetFont(const QString& name, double points, bool bold, bool underline) {
    // Each change as its own setter makes it, so that the formats kept are the same.
    FormatStore& store = sheet_->Formats();
    const FormatSetting byName{kFontName, 0, name}, bySize{kFontSize, points, {}},
        byBold{kBold, double(bold), {}}, byUnderline{kUnderline, double(underline), {}};
    // One pass over the range makes four changes to each format. Each step starts from the format
    // the step before returned, so the order of the steps decides which intermediate formats the
    // store holds.
    ReplaceFormats([&](const CellFormat* from) {
        from = store.Change(from, byName, [&](CellFormat& f) { f.fontName = name; });
        from = store.Change(from, bySize, [&](CellFormat& f) { f.fontSize = points; });
        from = store.Change(from, byBold, [&](CellFormat& f) { f.bold = bold; });
        return store.Change(from, byUnderline, [&](CellFormat& f) { f.underline = underline; });
    });
}
void Range::SetHorizontalAlignment(int xl) {
    ForEachFormat({kHAlign, double(xl), {}}, [&](CellFormat& f) { f.halign = xl; });
}
void Range::SetVerticalAlignment(int xl) {
    ForEachFormat({kVAlign, double(xl), {}}, [&](CellFormat& f) { f.valign = xl; });
}
void Range::SetWrapText(bool on) {
    ForEachFormat({kWrap, double(on), {}}, [&](CellFormat& f) { f.wrap = on; });
}
void Range::SetShrinkToFit(bool on) {
    ForEachFormat({kShrink, double(on), {}}, [&](CellFormat& f) { f.shrink = on; });
}
void Range::SetIndentLevel(int level) {
    ForEachFormat({kIndent, double(level), {}}, [&](CellFormat& f) { f.indent = level; });
}
void Range::SetOrientation(int degrees) {
    ForEachFormat({kOrientation, double(degrees), {}}, [&](CellFormat& f) { f.orientation = degrees; });
}
void Range::SetNumberFormat(const QString& format) {
    ForEachFormat({kNumberFormat, 0, format}, [&](CellFormat& f) { f.numberFormat = format; });
}

namespace {
// The order follows the Borders indexes: a slot is the index less xlDiagonalDown, so xlEdgeLeft,
// 7, gives slot 2. Reordering these breaks SetBorder and CurrentEdge.
enum Slot { kDiagDown = 0, kDiagUp = 1, kLeft = 2, kTop = 3, kBottom = 4, kRight = 5 };
} // namespace

// Sets one edge kind on the cells of the range where it applies; the cell on the other side of the edge, when
// it is there, takes the same edge so that the later setting wins on both.
void Range::ForEachEdge(int slot, const Edge& edge, bool inside) {
    if (area_.wholeRows || area_.wholeColumns) return EdgeOnWholeLines(slot, edge, inside);
    const Area& a = area_;
    const int r2 = std::min(a.row2, a.row1 + 65535), c2 = std::min(a.col2, a.col1 + 255);
    // Sets slot s of the cell and slot ns of its neighbour (nr, nc). An inner neighbour belongs to
    // the range and is created when missing; an outer one must exist already, which also keeps At
    // from throwing past the last row or column.
    auto setBoth = [&](int r, int c, int s, int nr, int nc, int ns) {
        SetEdge(sheet_->At(r, c), s, edge);
        if (nr >= 1 && nc >= 1 && (inside || sheet_->Find(nr, nc))) SetEdge(sheet_->At(nr, nc), ns, edge);
    };
    for (int r = a.row1; r <= r2; ++r)
        for (int c = a.col1; c <= c2; ++c) {
            if (slot == kDiagDown || slot == kDiagUp) {
                SetEdge(sheet_->At(r, c), slot, edge);
            } else if (inside && slot == kRight) { // inside vertical
                // The last column has no inner line to its right: on B2:D2 this sets the lines
                // between B and C and between C and D, and leaves the outer sides alone.
                if (c < c2) setBoth(r, c, kRight, r, c + 1, kLeft);
            } else if (inside && slot == kBottom) { // inside horizontal
                if (r < r2) setBoth(r, c, kBottom, r + 1, c, kTop);
            } else if (slot == kLeft && c == a.col1) {
                setBoth(r, c, kLeft, r, c - 1, kRight);
            } else if (slot == kRight && c == c2) {
                setBoth(r, c, kRight, r, c + 1, kLeft);
            } else if (slot == kTop && r == a.row1) {
                setBoth(r, c, kTop, r - 1, c, kBottom);
            } else if (slot == kBottom && r == r2) {
                setBoth(r, c, kBottom, r + 1, c, kTop);
            }
        }
}

void Range::SetEdge(Cell& cell, int slot, const Edge& edge) {
    // An equal edge needs no trip to the store.
    if (cell.Format().edges[size_t(slot)] == edge) return;
    Worksheet::Refer(cell, sheet_->Formats().Change(&cell.Format(), EdgeSetting(slot, edge),
                                                    [&](CellFormat& f) { f.edges[size_t(slot)] = edge; }));
}

// Edges of whole columns or rows, kept on the columns' or rows' formats (and the cells there) rather than on
// a cell for every row or column.
void Range::EdgeOnWholeLines(int slot, const Edge& edge, bool inside) {
    const Area& a = area_;
    const bool columns = a.wholeColumns;
    // Sets the edge of slot s on the lines from..to.
    auto lines = [&](int from, int to, int s) {
        // The copy keeps its whole-line flag, so the narrowed range still stores the edge on the
        // lines. ForEachFormat also brings the crossing cells and those already there along.
        Area part = a;
        if (columns)
            part.col1 = from, part.col2 = to;
        else
            part.row1 = from, part.row2 = to;
        Range(sheet_, part).ForEachFormat(EdgeSetting(s, edge), [&](CellFormat& f) {
            f.edges[size_t(s)] = edge;
        });
    };
    const int first = columns ? a.col1 : a.row1, last = columns ? a.col2 : a.row2;
    // The slots along the lines (left and right of columns, top and bottom of rows) and across them.
    const int before = columns ? kLeft : kTop, after = columns ? kRight : kBottom;
    const int start = columns ? kTop : kLeft;
    if (slot == kDiagDown || slot == kDiagUp) {
        lines(first, last, slot);
    } else if (inside && slot == (columns ? kRight : kBottom)) { // between the lines
        // On columns B:D, B and C take a right edge and C and D a left one, so each line between
        // is held by both its sides. A single line has nothing between.
        if (first < last) {
            lines(first, last - 1, after);
            lines(first + 1, last, before);
        }
    } else if (inside) { // across the lines: every cell's two edges
        lines(first, last, before == kLeft ? kTop : kLeft);
        lines(first, last, before == kLeft ? kBottom : kRight);
    } else if (slot == before) {
        // The neighbouring line gets the edge only on cells it already has, not on its own format.
        // SetEdge swaps a format pointer and adds no cells, so the walk over the map stays valid.
        lines(first, first, before);
        if (first > 1)
            for (auto& [key, cell] : sheet_->CellMap())
                if ((columns ? key.second : key.first) == first - 1) SetEdge(cell, after, edge);
    } else if (slot == after) {
        lines(last, last, after);
        for (auto& [key, cell] : sheet_->CellMap())
            if ((columns ? key.second : key.first) == last + 1) SetEdge(cell, before, edge);
    } else if (slot == start) { // the first row of columns, the first column of rows
        // Here the edge belongs to one cell per line, not to the line's format, which would repeat
        // it on every cell; these cells are created.
        for (int i = first; i <= last; ++i)
            SetEdge(sheet_->At(columns ? 1 : i, columns ? i : 1), start, edge);
    }
}

void Range::SetBorder(int index, int lineStyle, int weight) {
    // The valid indexes run without a gap from the diagonals over the four outer edges to the two
    // inner ones.
    if (index < xlDiagonalDown || index > xlInsideHorizontal)
        throw ExcelError(1004, QString("Borders(%1) is not an edge").arg(index));
    // An inside line is asked for as the right or bottom edge with `inside` set; ForEachEdge then
    // adds the matching left or top edge of the next cell.
    const Edge edge{lineStyle, weight};
    if (index == xlInsideVertical)
        ForEachEdge(kRight, edge, true);
    else if (index == xlInsideHorizontal)
        ForEachEdge(kBottom, edge, true);
    else
        ForEachEdge(index - xlDiagonalDown, edge, false);
}

namespace {
// The edge that Borders(index) names on the first cell it reaches.
Edge CurrentEdge(const Range& range, int index) {
    const int slot = index == xlInsideVertical ? kRight : index == xlInsideHorizontal ? kBottom : index - 5;
    return range.FormatRef().edges[slot];
}
} // namespace

void Range::SetBorderLineStyle(int index, int lineStyle) {
    // The weight is read from the first cell and given to the whole range, so differing weights in
    // the range are evened out.
    Edge e = CurrentEdge(*this, index);
    SetBorder(index, lineStyle, e.weight);
}

void Range::SetBorderWeight(int index, int weight) {
    Edge e = CurrentEdge(*this, index);
    // A weight on an edge without a line would show nothing, as Edge::Kind puts the style first,
    // so the line becomes continuous.
    SetBorder(index, e.lineStyle == xlLineStyleNone ? xlContinuous : e.lineStyle, weight);
}

void Range::Merge() {
    if (area_.row1 == area_.row2 && area_.col1 == area_.col2) return;
    auto& merges = sheet_->Merges();
    // Earlier merges that share a cell with this area are dropped, so that the new one overlaps
    // none. Two areas are apart when one ends above, below, left or right of the other; the test
    // is the negation of that.
    merges.erase(std::remove_if(merges.begin(), merges.end(),
                                [&](const Area& m) {
                                    return !(m.row2 < area_.row1 || m.row1 > area_.row2 ||
                                             m.col2 < area_.col1 || m.col1 > area_.col2);
                                }),
                 merges.end());
    merges.push_back(area_);
    // The merged cell shows the first cell's value; the others' values go, as the spreadsheet drops them.
    auto& cells = sheet_->CellMap();
    // The run from the first cell to the end of the last row also passes cells of other columns,
    // hence the column test. The emptied cells stay in the map with their formats.
    for (auto it = cells.lower_bound({area_.row1, area_.col1});
         it != cells.end() && it->first.first <= area_.row2; ++it)
        if (it->first.second >= area_.col1 && it->first.second <= area_.col2 &&
            it->first != std::pair{area_.row1, area_.col1}) {
            it->second.value = QVariant();
            it->second.formula.clear();
        }
}

void Range::UnMerge() {
    // A merge is removed whole even if the range touches just one of its cells. Values that Merge
    // cleared do not come back.
    std::erase_if(sheet_->Merges(), [&](const Area& m) {
        return !(m.row2 < area_.row1 || m.row1 > area_.row2 || m.col2 < area_.col1 || m.col1 > area_.col2);
    });
}

void Range::SetColumnWidth(double width) {
    for (int c = area_.col1; c <= area_.col2; ++c)
        sheet_->ColumnMap()[c].width = width;
}

void Range::SetRowHeight(double points) {
    if (points < 0 || points > 409)
        throw ExcelError(1004, QString("A row height of %1 is outside 0 to 409 points").arg(points));
    // For whole columns the height concerns every row, so it becomes the sheet's standard height
    // instead of an entry for each row.
    if (area_.wholeColumns) return sheet_->SetStandardHeight(points);
    for (int r = area_.row1; r <= std::min(area_.row2, area_.row1 + 65535); ++r)
        sheet_->RowMap()[r].height = points;
}

double Range::RowHeight() const {
    return sheet_->RowHeightAt(area_.row1);
}
double Range::ColumnWidth() const {
    return sheet_->ColumnWidthAt(area_.col1);
}

void Range::Select() {
    sheet_->SetSelection(area_);
    sheet_->SetActiveCell(area_.row1, area_.col1);
    sheet_->Activate();
}

void Range::Activate() {
    // A selection that holds the range's first cell is kept and only the active cell moves: with
    // A1:C3 selected, activating B2 keeps A1:C3, while activating E5 selects E5 alone.
    const Area s = sheet_->Selection();
    const bool inside =
        area_.row1 >= s.row1 && area_.row1 <= s.row2 && area_.col1 >= s.col1 && area_.col1 <= s.col2;
    if (!inside) sheet_->SetSelection({area_.row1, area_.col1, area_.row1, area_.col1});
    sheet_->SetActiveCell(area_.row1, area_.col1);
    sheet_->Activate();
}

CellFormat Range::Format() const {
    return FormatRef();
}

const CellFormat& Range::FormatRef() const {
    // The cell comes first, then its row, then its column. At gives a new cell its format in the
    // same order; the two must stay in step, or a cell's look would change just by being created.
    if (const Cell* c = sheet_->Find(area_.row1, area_.col1)) return c->Format();
    auto r = sheet_->RowMap().find(area_.row1);
    if (r != sheet_->RowMap().end() && r->second.format) return *r->second.format;
    auto c = sheet_->ColumnMap().find(area_.col1);
    if (c != sheet_->ColumnMap().end() && c->second.format) return *c->second.format;
    return DefaultFormat();
}

// ---- worksheet

Worksheet::Worksheet(Workbook* book, const QString& name)
    : book_(book), name_(name), formats_(book ? book->Formats() : std::make_shared<FormatStore>()) {}

void Worksheet::SetFormat(Cell& cell, const CellFormat& format) {
    cell.format_ = formats_->Intern(format);
}
void Worksheet::SetFormat(RowInfo& row, const CellFormat& format) {
    row.format = formats_->Intern(format);
}
void Worksheet::SetFormat(ColumnInfo& column, const CellFormat& format) {
    column.format = formats_->Intern(format);
}

// The checks come before the assignment, so a refused name leaves the old one in place.
void Worksheet::SetName(const QString& name) {
    if (name.isEmpty()) throw ExcelError(1004, "A sheet name cannot be empty");
    if (name.size() > 31)
        throw ExcelError(1004, "The sheet name \"" + name + "\" is longer than 31 characters");
    for (QChar ch : QString(":\\/?*[]"))
        if (name.contains(ch))
            throw ExcelError(1004, "The sheet name \"" + name + "\" holds the character " + ch);
    if (name.startsWith('\'') || name.endsWith('\''))
        throw ExcelError(1004, "The sheet name \"" + name + "\" starts or ends with an apostrophe");
    // The sheet itself is excepted, so "data" can be renamed to "Data" although names are compared
    // without case. A sheet without a book has no names to clash with.
    if (book_ && book_->NameTaken(name, this))
        throw ExcelError(1004, "The sheet name \"" + name + "\" is taken by another sheet");
    name_ = name;
}

static void CheckRow(int row) {
    if (row < 1 || row > kMaxRows)
        throw ExcelError(1004, QString("Row %1 is outside 1 to %2").arg(row).arg(kMaxRows));
}
static void CheckColumn(int column) {
    if (column < 1 || column > kMaxColumns)
        throw ExcelError(1004, QString("Column %1 is outside 1 to %2").arg(column).arg(kMaxColumns));
}

Range Worksheet::Cells(int row, int column) {
    CheckRow(row);
    CheckColumn(column);
    return Range(this, {row, column, row, column});
}

Range Worksheet::GetRange(const QString& address) {
    const Area a = ParseArea(address);
    if (!a.IsValid()) throw ExcelError(1004, "\"" + address + "\" is not a cell address");
    return Range(this, a);
}

Range Worksheet::GetRange(int row1, int col1, int row2, int col2) {
    CheckRow(row1);
    CheckRow(row2);
    CheckColumn(col1);
    CheckColumn(col2);
    // The corners may come in either order: (5, 3, 2, 1) gives A2:C5. Loops over an area rely on
    // row1 and col1 being the smaller.
    return Range(this,
                 {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)});
}

Range Worksheet::Rows(int row) {
    CheckRow(row);
    Area a{row, 1, row, kMaxColumns};
    // The flag, not the width of the area, is what makes formats and edges go on the row instead
    // of on a cell for each column.
    a.wholeRows = true;
    return Range(this, a);
}

Range Worksheet::Columns(int column) {
    CheckColumn(column);
    Area a{1, column, kMaxRows, column};
    a.wholeColumns = true;
    return Range(this, a);
}

void Worksheet::MoveAfterLast() {
    book_->MoveAfterLast(this);
}
void Worksheet::Delete() {
    // The book owns the sheet and destroys it here, so neither the sheet nor a Range on it may be
    // used afterwards.
    book_->Delete(this);
}
void Worksheet::Activate() {
    book_->SetActiveSheet(this);
}

// Heights set on single rows are dropped, so that the new height reaches them too; the rows'
// formats stay. Texts can still make a row taller through EstimateRowHeight.
void Worksheet::SetStandardHeight(double points) {
    standardHeight_ = points;
    for (auto& [row, info] : rows_)
        info.height.reset();
}

void Worksheet::KeepCrossings(const Area& area) {
    // At is called for its side effect: the cell it adds copies the format in force at the
    // crossing. It changes neither rows_ nor columns_, so both can be walked meanwhile.
    if (area.wholeRows) {
        for (int r = area.row1; r <= area.row2; ++r)
            for (const auto& [c, columnInfo] : columns_)
                if (columnInfo.format) At(r, c);
    }
    if (area.wholeColumns) {
        for (const auto& [r, rowInfo] : rows_)
            if (rowInfo.format)
                for (int c = area.col1; c <= area.col2; ++c)
                    At(r, c);
    }
}

const Cell* Worksheet::Find(int row, int column) const {
    return cells_.Find(row, column);
}

Cell& Worksheet::At(int row, int column) {
    CheckRow(row);
    CheckColumn(column);
    return cells_.Obtain(row, column, [&] {
        Cell cell;
        // Cells are mostly written below every row that has settings of its own: no search for those.
        auto r = rows_.find(row);
        // The row's format hides the column's; the two are not combined. A crossing that needs
        // both must exist as a cell beforehand, which KeepCrossings sees to.
        if (r != rows_.end() && r->second.format) {
            cell.format_ = r->second.format;
        } else {
            auto c = columns_.find(column);
            if (c != columns_.end() && c->second.format) cell.format_ = c->second.format;
        }
        return cell;
    });
}

void Worksheet::CheckPageSetup() const {
    // Each section is measured by itself, without the codes that HeaderText and FooterText add.
    const QString sections[] = {setup_.leftHeader, setup_.centerHeader, setup_.rightHeader,
                                setup_.leftFooter, setup_.centerFooter, setup_.rightFooter};
    for (const QString& s : sections)
        if (s.size() > 255)
            throw ExcelError(1004, "A header or footer section is longer than 255 characters");
}

void Worksheet::AddPageBreakBefore(int row) {
    CheckRow(row);
    if (row < 2) return;
    // A break is kept as the row it follows, so a break before row 5 is stored as 4, and row 1 has
    // none. The list stays sorted and without duplicates, which the binary search needs.
    auto at = std::lower_bound(breaks_.begin(), breaks_.end(), row - 1);
    if (at == breaks_.end() || *at != row - 1) breaks_.insert(at, row - 1);
}

Worksheet::Used Worksheet::UsedRange() const {
    Used u;
    // Zero stands for "none yet", as rows and columns count from 1. Cells at B2 and D5 give first
    // row 2, 4 rows, first column 2 and 3 columns; a sheet without cells gives a default Used.
    int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    for (const auto& [key, cell] : cells_) {
        if (!r1 || key.first < r1) r1 = key.first;
        r2 = std::max(r2, key.first);
        if (!c1 || key.second < c1) c1 = key.second;
        c2 = std::max(c2, key.second);
    }
    if (!r1) return u;
    return {r1, r2 - r1 + 1, c1, c2 - c1 + 1};
}

QString Worksheet::Text(int row, int column) const {
    const Cell* c = Find(row, column);
    return c ? ValueText(c->value) : QString();
}

double Worksheet::ColumnWidthAt(int column) const {
    auto it = columns_.find(column);
    return it != columns_.end() && it->second.width ? *it->second.width : 8.43;
}

double Worksheet::RowHeightAt(int row) const {
    auto it = rows_.find(row);
    if (it != rows_.end() && it->second.height) return *it->second.height;
    // The estimate is worked out on each call and not stored, so it follows later changes of text,
    // font or column width.
    return EstimateRowHeight(*this, row);
}

std::span<const Worksheet::MergeStart> Worksheet::MergesStartingAt(int row, int column) const {
    // The last column is left out of the comparison, so a probe with 0 there finds the merges that
    // start at the cell.
    const auto before = [](const MergeStart& a, const MergeStart& b) {
        return std::pair{a.row, a.column} < std::pair{b.row, b.column};
    };
    // Built at the first question and kept, so whatever changes merges_ must reset it. The
    // returned span points into this list and is valid only as long as the list is.
    if (!mergeStarts_) {
        std::vector<MergeStart> starts;
        starts.reserve(merges_.size());
        for (const Area& m : merges_)
            starts.push_back({m.row1, m.col1, m.col2});
        // Merges are mostly made top to bottom: already in order.
        if (!std::is_sorted(starts.begin(), starts.end(), before))
            std::sort(starts.begin(), starts.end(), before);
        mergeStarts_ = std::move(starts);
    }
    const auto [from, to] =
        std::equal_range(mergeStarts_->begin(), mergeStarts_->end(), MergeStart{row, column, 0}, before);
    return {from, to};
}

namespace {
// The text of a cell holding one, read in place.
const QString& CellText(const Cell& cell) {
    // The cast is unchecked: the value must hold a QString, which EstimateRowHeight tests before
    // it gets here.
    return *static_cast<const QString*>(cell.value.constData());
}

// The lines a wrapped text takes in its cell: a merged cell is as wide as its columns.
int WrappedLines(const Worksheet& sheet, int row, int column, const Cell& cell) {
    const CellFormat& format = cell.Format();
    const print::PrintFont font{format.fontName, format.fontSize, 0, 0};
    // A character of the default font is about 7 pixels at 96 dpi; a column's width is in characters.
    double widthCm = sheet.ColumnWidthAt(column) * 7.0 / 96.0 * 2.54;
    for (const Worksheet::MergeStart& m : sheet.MergesStartingAt(row, column))
        for (int c = column + 1; c <= m.lastColumn; ++c)
            widthCm += sheet.ColumnWidthAt(c) * 7.0 / 96.0 * 2.54;
    return print::WrapLineCount(CellText(cell), font, widthCm);
}
} // namespace

double EstimateRowHeight(const Worksheet& sheet, int row) {
    // The standard height, or 15 points, is the least a row gets; the tallest text can only raise
    // it. Numbers and dates are passed over, whatever their font size.
    double best = sheet.StandardHeight().value_or(15);
    for (auto it = sheet.CellMap().lower_bound({row, 0});
         it != sheet.CellMap().end() && it->first.first == row; ++it) {
        const Cell& cell = it->second;
        if (cell.value.typeId() != QMetaType::QString) continue;
        const CellFormat& format = cell.Format();
        const int lines = format.wrap ? WrappedLines(sheet, row, it->first.second, cell)
                                      : int(CellText(cell).count('\n') + 1);
        // Two lines at 11 points need 2 * 14.08 = 28.16 points, which the rounding to quarter
        // points below turns into 28.25. One such line needs 14.08 and leaves the row at 15.
        const double lineHeight = format.fontSize * 1.28;
        best = std::max(best, lines * lineHeight);
    }
    return std::round(best * 4) / 4;
}

// ---- workbook

Worksheet* Workbook::Sheet(int index) const {
    // Indexes count from 1; one outside the book gives null rather than an error.
    return index >= 1 && index <= Count() ? sheets_[index - 1].get() : nullptr;
}

Worksheet* Workbook::Sheet(const QString& name) const {
    for (const auto& s : sheets_)
        if (s->Name().compare(name, Qt::CaseInsensitive) == 0) return s.get();
    return nullptr;
}

bool Workbook::NameTaken(const QString& name, const Worksheet* except) const {
    const Worksheet* s = Sheet(name);
    return s && s != except;
}

Worksheet* Workbook::AddSheet() {
    // The search starts past the count but still has to test: with Sheet1 and Sheet3 present, n
    // starts at 3, which is taken, and ends at 4.
    int n = Count() + 1;
    while (Sheet(QString("Sheet%1").arg(n)))
        ++n;
    auto sheet = std::make_unique<Worksheet>(this, QString("Sheet%1").arg(n));
    Worksheet* raw = sheet.get();
    // The new sheet goes before the active one, or at the end when none is active, and becomes
    // active itself.
    auto at = std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& s) { return s.get() == active_; });
    sheets_.insert(at, std::move(sheet));
    active_ = raw;
    return raw;
}

Worksheet* Workbook::AppendSheet(const QString& name) {
    // The name is taken as given, without SetName's checks. Unlike AddSheet, this leaves an active
    // sheet active.
    sheets_.push_back(std::make_unique<Worksheet>(this, name));
    if (!active_) active_ = sheets_.back().get();
    return sheets_.back().get();
}

void Workbook::MoveAfterLast(Worksheet* sheet) {
    auto it = std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& s) { return s.get() == sheet; });
    if (it == sheets_.end()) return;
    // Only the owning pointer moves; the sheet keeps its address, so Ranges on it and active_ stay
    // valid.
    auto held = std::move(*it);
    sheets_.erase(it);
    sheets_.push_back(std::move(held));
}

void Workbook::Delete(Worksheet* sheet) {
    if (Count() <= 1) throw ExcelError(1004, "A workbook must keep at least one sheet");
    auto it = std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& s) { return s.get() == sheet; });
    if (it == sheets_.end()) return;
    // Settled before the erase destroys the sheet. The count check above ensures that a first
    // sheet remains to become active.
    const bool wasActive = active_ == sheet;
    sheets_.erase(it);
    if (wasActive) active_ = sheets_.front().get();
}

QString MoneyFormat(const QString& currency) {
    // A quote would end the literal early.
    QString literal = currency.trimmed();
    literal.remove(u'"');
    const QString figures = QStringLiteral("#,##0.00");
    // The quotes make the currency a literal, so that its letters are not read as format codes:
    // EUR gives "EUR"#,##0.00. A blank currency gives the figures alone.
    return literal.isEmpty() ? figures : u'"' + literal + u'"' + figures;
}

} // namespace excel
