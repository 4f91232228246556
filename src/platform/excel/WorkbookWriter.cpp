// Writing a workbook as .xlsx: the package streamed into the file as a zip, each sheet's XML made row by row
// and deflated as it is made.
#include "platform/excel/FormulaEval.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/XmlPart.h"
#include "platform/excel/ZipWriter.h"
#include "platform/os/WriteTarget.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <unordered_map>

namespace excel {
namespace {

constexpr std::string_view kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The height of a row and the width of a column that nothing sets, in the file's units.
constexpr double kFileRowHeight = 15;
constexpr double kFileColumnWidth = 8.43;
// The most characters a cell holds, and a header or footer.
constexpr qsizetype kCellTextLimit = 32767;
constexpr qsizetype kHeaderLimit = 255;
// The most page breaks a sheet keeps.
constexpr size_t kBreaksLimit = 1023;
// The first number of a number format of the workbook's own.
constexpr int kFirstOwnNumberFormat = 164;

// ---- Formats: the cellXfs of styles.xml

struct FontKey {
    QString name;
    double size;
    bool bold, italic, underline;
    bool operator==(const FontKey&) const = default;
};

struct BorderKey {
    std::array<Line, 4> sides{}; // left, right, top, bottom
    bool down = false, up = false;
    Line diagonal = Line::None;
    bool operator==(const BorderKey&) const = default;
};

// One xf: the indexes of its parts and its alignment.
struct XfEntry {
    int numFmt = 0, font = 0, border = 0;
    const char* horizontal = nullptr;
    const char* vertical = nullptr;
    int indent = 0, rotation = 0;
    bool wrap = false, shrink = false;
};

const char* Horizontal(int xl) {
    switch (xl) {
    case xlLeft:
        return "left";
    case xlCenter:
        return "center";
    case xlRight:
        return "right";
    default:
        return nullptr;
    }
}

// The file's rotation of text: 0 to 90 up, 91 to 180 down (90 + degrees below), 255 stacked; other angles
// are not kept.
int FileRotation(int degrees) {
    if (degrees == 270) return 255;
    if (degrees >= -90 && degrees <= 90) return degrees < 0 ? 90 - degrees : degrees;
    return 0;
}

// One xf for each distinct cell format (and date formats for dates without one), numbered from 1 (0 is the
// file's default). The formats asked for are the workbook's kept ones (or the default), which stay put
// through the save: each is looked up by its content once, then by its address.
class StyleTable {
public:
    int Get(const CellFormat& f, bool isDate) {
        const bool dated = isDate && f.numberFormat == QLatin1String("General");
        const uintptr_t key = reinterpret_cast<uintptr_t>(&f) | uintptr_t(dated);
        auto [at, added] = byAddress_.try_emplace(key, 0);
        if (added) at->second = Make(f, dated);
        return at->second;
    }

    void Write(XmlPart& x) const;

private:
    int Make(const CellFormat& f, bool dated) {
        CellFormat key = f;
        if (dated) key.numberFormat = QStringLiteral("dd/mm/yyyy");
        if (const auto found = cache_.find(key); found != cache_.end()) return found->second;
        XfEntry xf;
        if (key.numberFormat != QLatin1String("General"))
            xf.numFmt = kFirstOwnNumberFormat + IndexOf(numFmts_, key.numberFormat);
        // A size the file cannot hold, or a name too long, leaves the file's default.
        const bool sized = key.fontSize >= 1 && key.fontSize <= 409;
        const bool named = key.fontName.toUtf8().size() < 128;
        xf.font =
            1 + IndexOf(fonts_, FontKey{named ? key.fontName : QStringLiteral("Calibri"),
                                        sized ? key.fontSize : 11, key.bold, key.italic, key.underline});
        BorderKey b;
        b.sides = {key.edges[2].Kind(), key.edges[5].Kind(), key.edges[3].Kind(), key.edges[4].Kind()};
        const Line down = key.edges[0].Kind(), up = key.edges[1].Kind();
        b.down = down != Line::None;
        b.up = up != Line::None;
        b.diagonal = b.down ? down : up;
        if (!(b == BorderKey{})) xf.border = 1 + IndexOf(borders_, b);
        xf.horizontal = Horizontal(key.halign);
        xf.indent = std::clamp(key.indent, 0, 250);
        // An indent goes with left or right alignment only.
        if (xf.indent > 0 && key.halign != xlLeft && key.halign != xlRight) xf.horizontal = "left";
        xf.vertical = key.valign == xlTop ? "top" : key.valign == xlCenter ? "center" : nullptr;
        xf.rotation = FileRotation(key.orientation);
        xf.wrap = key.wrap;
        xf.shrink = key.shrink && !key.wrap; // a wrapped text is not shrunk
        xfs_.push_back(xf);
        const int index = int(xfs_.size());
        cache_.emplace(std::move(key), index);
        return index;
    }

    template <class T> static int IndexOf(std::vector<T>& list, const T& item) {
        const auto at = std::find(list.begin(), list.end(), item);
        if (at != list.end()) return int(at - list.begin());
        list.push_back(item);
        return int(list.size()) - 1;
    }

    // The address of a kept format (its low bit set for the date form) → its xf.
    std::unordered_map<uintptr_t, int> byAddress_;
    // Equal formats kept apart (the default beside the store's copy of it) share one xf.
    std::unordered_map<CellFormat, int, FormatHash> cache_;
    std::vector<XfEntry> xfs_;
    std::vector<QString> numFmts_;
    std::vector<FontKey> fonts_;
    std::vector<BorderKey> borders_;
};

void WriteSide(XmlPart& x, std::string_view name, Line line) {
    x.Raw("<").Raw(name);
    if (line == Line::None) {
        x.Raw("/>");
        return;
    }
    x.Raw(" style=\"").Attr(LineName(line)).Raw("\"><color auto=\"1\"/></").Raw(name).Raw(">");
}

void StyleTable::Write(XmlPart& x) const {
    x.Raw(kXmlHead).Raw("<styleSheet xmlns=\"").Raw(kMainNs).Raw("\">");
    if (!numFmts_.empty()) {
        x.Raw("<numFmts count=\"").Int(qsizetype(numFmts_.size())).Raw("\">");
        for (size_t i = 0; i < numFmts_.size(); ++i)
            x.Raw("<numFmt numFmtId=\"")
                .Int(kFirstOwnNumberFormat + qsizetype(i))
                .Raw("\" formatCode=\"")
                .Attr(numFmts_[i])
                .Raw("\"/>");
        x.Raw("</numFmts>");
    }
    x.Raw("<fonts count=\"").Int(qsizetype(fonts_.size()) + 1).Raw("\">");
    x.Raw("<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>");
    for (const FontKey& f : fonts_) {
        x.Raw("<font>");
        if (f.bold) x.Raw("<b/>");
        if (f.italic) x.Raw("<i/>");
        if (f.underline) x.Raw("<u/>");
        x.Raw("<sz val=\"").Number(f.size).Raw("\"/><name val=\"").Attr(f.name);
        x.Raw("\"/><family val=\"2\"/></font>");
    }
    x.Raw("</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
          "<fill><patternFill patternType=\"gray125\"/></fill></fills>");
    x.Raw("<borders count=\"").Int(qsizetype(borders_.size()) + 1).Raw("\">");
    x.Raw("<border><left/><right/><top/><bottom/><diagonal/></border>");
    for (const BorderKey& b : borders_) {
        x.Raw("<border");
        if (b.up) x.Raw(" diagonalUp=\"1\"");
        if (b.down) x.Raw(" diagonalDown=\"1\"");
        x.Raw(">");
        WriteSide(x, "left", b.sides[0]);
        WriteSide(x, "right", b.sides[1]);
        WriteSide(x, "top", b.sides[2]);
        WriteSide(x, "bottom", b.sides[3]);
        WriteSide(x, "diagonal", b.diagonal);
        x.Raw("</border>");
    }
    x.Raw("</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
          "</cellStyleXfs>");
    x.Raw("<cellXfs count=\"").Int(qsizetype(xfs_.size()) + 1).Raw("\">");
    x.Raw("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
    for (const XfEntry& xf : xfs_) {
        x.Raw("<xf numFmtId=\"").Int(xf.numFmt).Raw("\" fontId=\"").Int(xf.font);
        x.Raw("\" fillId=\"0\" borderId=\"").Int(xf.border).Raw("\" xfId=\"0\"");
        if (xf.numFmt) x.Raw(" applyNumberFormat=\"1\"");
        x.Raw(" applyFont=\"1\"");
        if (xf.border) x.Raw(" applyBorder=\"1\"");
        x.Raw(" applyAlignment=\"1\"");
        if (!xf.horizontal && !xf.vertical && !xf.indent && !xf.rotation && !xf.wrap && !xf.shrink) {
            x.Raw("/>");
            continue;
        }
        x.Raw("><alignment");
        if (xf.horizontal) x.Raw(" horizontal=\"").Raw(xf.horizontal).Raw("\"");
        if (xf.vertical) x.Raw(" vertical=\"").Raw(xf.vertical).Raw("\"");
        if (xf.indent) x.Raw(" indent=\"").Int(xf.indent).Raw("\"");
        if (xf.rotation) x.Raw(" textRotation=\"").Int(xf.rotation).Raw("\"");
        if (xf.wrap) x.Raw(" wrapText=\"1\"");
        if (xf.shrink) x.Raw(" shrinkToFit=\"1\"");
        x.Raw("/></xf>");
    }
    x.Raw("</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
          "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
          "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>");
}

// ---- Values

// The file's serial number of a day and time: days since 31 December 1899, counting 29 February 1900 (a day
// that never was, kept by the file format), the time as a fraction of the day.
double DateSerial(const QDate& d, const QTime& t) {
    qint64 days = QDate(1899, 12, 31).daysTo(d);
    if (days > 59) ++days;
    const double seconds = t.isValid() ? t.msecsSinceStartOfDay() / 1000.0 : 0;
    return double(days) + seconds / 86400;
}

// What one save does beside writing: the formulas' values, and the texts cut to fit their cells (the first
// one's place and how many).
struct SaveState {
    explicit SaveState(const Workbook& book) : formulas(book) {}
    FormulaEvaluator formulas;
    QString firstCut;
    std::set<std::tuple<const Worksheet*, int, int>> cut; // the cells whose texts were cut

    // The text as a cell holds it: cut at the limit (never inside a character of two halves).
    QStringView CellText(QStringView full, const Worksheet& sheet, int row, int col) {
        if (full.size() <= kCellTextLimit) return full;
        qsizetype keep = kCellTextLimit;
        if (full[keep - 1].isHighSurrogate()) --keep;
        if (cut.empty()) firstCut = excel::CellName(row, col) + " of the sheet \"" + sheet.Name() + "\"";
        cut.emplace(&sheet, row, col);
        return full.left(keep);
    }
};

// <c r="B4" s="3"
void CellStart(XmlPart& x, int row, int col, int xf) {
    x.Raw("<c r=\"").CellName(row, col).Raw("\" s=\"").Int(xf).Raw("\"");
}

// A number the file cannot hold (infinite or not a number) is written as the error a spreadsheet shows.
void NumberCell(XmlPart& x, int row, int col, int xf, double value) {
    CellStart(x, row, col, xf);
    if (!std::isfinite(value)) {
        x.Raw(" t=\"e\"><v>#NUM!</v></c>");
        return;
    }
    x.Raw("><v>").Number(value).Raw("</v></c>");
}

void TextCell(XmlPart& x, int row, int col, int xf, QStringView text) {
    CellStart(x, row, col, xf);
    x.Raw(EdgeSpace(text) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>");
    x.Text(text).Raw("</t></is></c>");
}

// A formula with its value, so that a reader showing kept values without computing them shows the right
// one: a number as a number, any other value as text. A formula not computed keeps the value read with it,
// if any; else it is written with an empty text, which a reader computes again.
void FormulaCell(XmlPart& x, int xf, const Worksheet& sheet, int row, int col, const Cell& cell,
                 SaveState& save) {
    const FormulaValue v = save.formulas.Evaluate(sheet, row, col, cell);
    auto withNumber = [&](double value) {
        const bool finite = std::isfinite(value);
        CellStart(x, row, col, xf);
        x.Raw(finite ? "><f>" : " t=\"str\"><f>").Text(QStringView(cell.formula).mid(1)).Raw("</f><v>");
        if (finite)
            x.Number(value);
        else
            x.Raw("#NUM!");
        x.Raw("</v></c>");
    };
    auto withText = [&](QStringView text) {
        CellStart(x, row, col, xf);
        x.Raw(" t=\"str\"><f>").Text(QStringView(cell.formula).mid(1)).Raw("</f><v>");
        x.Text(save.CellText(text, sheet, row, col)).Raw("</v></c>");
    };
    switch (v.kind) {
    case FormulaValue::Kind::Number:
        return withNumber(v.number);
    case FormulaValue::Kind::Bool:
        return withText(v.number != 0 ? u"TRUE" : u"FALSE");
    case FormulaValue::Kind::Text:
    case FormulaValue::Kind::Error:
        return withText(v.text);
    case FormulaValue::Kind::Unknown:
        break;
    }
    switch (cell.value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return withNumber(cell.value.toDouble());
    default:
        return withText(ValueText(cell.value));
    }
}

void WriteCell(XmlPart& x, StyleTable& styles, const Worksheet& sheet, int row, int col, const Cell& cell,
               SaveState& save) {
    const int type = cell.value.typeId();
    const int xf = styles.Get(cell.Format(), type == QMetaType::QDate || type == QMetaType::QDateTime);
    if (!cell.formula.isEmpty()) return FormulaCell(x, xf, sheet, row, col, cell, save);
    switch (type) {
    case QMetaType::QDate:
        return NumberCell(x, row, col, xf, DateSerial(cell.value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime: {
        const QDateTime dt = cell.value.toDateTime();
        return NumberCell(x, row, col, xf, DateSerial(dt.date(), dt.time()));
    }
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return NumberCell(x, row, col, xf, cell.value.toDouble());
    case QMetaType::Bool:
        CellStart(x, row, col, xf);
        x.Raw(cell.value.toBool() ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>");
        return;
    case QMetaType::UnknownType:
        CellStart(x, row, col, xf);
        x.Raw("/>");
        return;
    case QMetaType::QString: {
        // The cell's own text, without a copy.
        const QString& text = *static_cast<const QString*>(cell.value.constData());
        if (text.isEmpty()) break;
        return TextCell(x, row, col, xf, save.CellText(text, sheet, row, col));
    }
    default: {
        if (const QString code = ErrorCode(cell.value); !code.isEmpty()) {
            CellStart(x, row, col, xf);
            x.Raw(" t=\"e\"><v>").Text(code).Raw("</v></c>");
            return;
        }
        const QString text = cell.value.toString();
        if (text.isEmpty()) break;
        return TextCell(x, row, col, xf, save.CellText(text, sheet, row, col));
    }
    }
    CellStart(x, row, col, xf);
    x.Raw("/>");
}

// ---- Sheets

// The merges of more than one cell, as indexes into the sheet's list (a single cell is not merged).
std::vector<size_t> MergesByFirstRow(const Worksheet& sheet) {
    const std::vector<Area>& merges = sheet.Merges();
    std::vector<size_t> order;
    for (size_t i = 0; i < merges.size(); ++i)
        if (merges[i].row1 != merges[i].row2 || merges[i].col1 != merges[i].col2) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return merges[a].row1 < merges[b].row1; });
    return order;
}

// The rectangle the sheet's rows and cells take ("A1" when empty).
void WriteDimension(XmlPart& x, const Worksheet& sheet, const std::vector<size_t>& merges) {
    int row1 = std::numeric_limits<int>::max(), row2 = 0;
    int col1 = std::numeric_limits<int>::max(), col2 = 0;
    const CellTable<Cell>& cells = sheet.CellMap();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        row1 = std::min(row1, it->first.first);
        row2 = std::max(row2, it->first.first);
        col1 = std::min(col1, it->first.second);
        col2 = std::max(col2, it->first.second);
    }
    for (size_t i : merges) {
        const Area& m = sheet.Merges()[i];
        row1 = std::min(row1, m.row1), row2 = std::max(row2, m.row2);
        col1 = std::min(col1, m.col1), col2 = std::max(col2, m.col2);
    }
    for (const auto& [row, info] : sheet.RowMap())
        if (info.height || info.format) row1 = std::min(row1, row), row2 = std::max(row2, row);
    x.Raw("<dimension ref=\"");
    if (row2 == 0) {
        x.Raw("A1\"/>");
        return;
    }
    if (col2 == 0) col1 = col2 = 1;
    x.CellName(row1, col1);
    if (row1 != row2 || col1 != col2) x.Raw(":").CellName(row2, col2);
    x.Raw("\"/>");
}

// The file's width of a column: whole pixels of the default font's digits and their padding.
double FileColumnWidth(double width) {
    if (width <= 0) return 0;
    const double digit = 7, padding = 5;
    if (width < 1) return uint16_t(uint16_t(width * (digit + padding) + 0.5) / digit * 256.0) / 256.0;
    return uint16_t((uint16_t(width * digit + 0.5) + padding) / digit * 256.0) / 256.0;
}

void WriteColumns(XmlPart& x, StyleTable& styles, const Worksheet& sheet) {
    if (sheet.ColumnMap().empty()) return;
    x.Raw("<cols>");
    for (const auto& [col, info] : sheet.ColumnMap()) {
        const double width = info.width ? *info.width : kFileColumnWidth;
        x.Raw("<col min=\"").Int(col).Raw("\" max=\"").Int(col).Raw("\" width=\"");
        x.Number(FileColumnWidth(width)).Raw("\"");
        if (info.format) x.Raw(" style=\"").Int(styles.Get(*info.format, false)).Raw("\"");
        if (width != kFileColumnWidth) x.Raw(" customWidth=\"1\"");
        x.Raw("/>");
    }
    x.Raw("</cols>");
}

// A row's start: its format, and its height when it is not the file's default. A height of 0 hides the row.
// Rows without a height of their own take the sheet's standard height.
void RowStart(XmlPart& x, const Worksheet& sheet, StyleTable& styles, int row, const RowInfo* info,
              bool empty) {
    x.Raw("<row r=\"").Int(row).Raw("\"");
    if (info && info->format)
        x.Raw(" s=\"").Int(styles.Get(*info->format, false)).Raw("\" customFormat=\"1\"");
    const bool hidden = info && info->height && *info->height == 0;
    const double sheetHeight = sheet.StandardHeight().value_or(kFileRowHeight);
    const double height = info && info->height && !hidden ? *info->height : sheetHeight;
    const bool custom = height != kFileRowHeight || sheetHeight != kFileRowHeight;
    if (custom) x.Raw(" ht=\"").Number(height).Raw("\"");
    if (hidden) x.Raw(" hidden=\"1\"");
    if (custom) x.Raw(" customHeight=\"1\"");
    x.Raw(empty ? "/>" : ">");
}

// The sheet's rows top to bottom: each row's height and format, then its cells in column order. A merge's
// cells hold blanks in the format of its first cell, the model's own cells written in their place.
void WriteRows(XmlPart& x, StyleTable& styles, const Worksheet& sheet, const std::vector<size_t>& order,
               SaveState& save) {
    const std::vector<Area>& merges = sheet.Merges();
    std::vector<int> mergeXf(merges.size(), 0);
    for (size_t i : order) {
        const Cell* first = sheet.Find(merges[i].row1, merges[i].col1);
        mergeXf[i] = styles.Get(first ? first->Format() : DefaultFormat(), false);
    }
    std::vector<size_t> open; // the merges over the row, in the sheet's order: a later one's blanks win
    std::vector<std::pair<int, int>> blanks; // (column, xf) of the row's merged cells, in column order
    size_t started = 0;
    const CellTable<Cell>& cells = sheet.CellMap();
    auto cell = cells.begin();
    auto info = sheet.RowMap().begin();
    const auto infoEnd = sheet.RowMap().end();
    for (int row = 0;;) {
        int next = std::numeric_limits<int>::max();
        if (cell != cells.end()) next = cell->first.first;
        if (info != infoEnd) next = std::min(next, info->first);
        if (started < order.size()) next = std::min(next, merges[order[started]].row1);
        if (!open.empty()) next = std::min(next, row + 1);
        if (next == std::numeric_limits<int>::max()) return;
        row = next;
        const RowInfo* rowInfo = nullptr;
        if (info != infoEnd && info->first == row) rowInfo = &(info++)->second;
        while (started < order.size() && merges[order[started]].row1 <= row)
            open.push_back(order[started++]);
        std::sort(open.begin(), open.end());
        blanks.clear();
        for (size_t i : open)
            for (int c = merges[i].col1; c <= merges[i].col2; ++c)
                blanks.emplace_back(c, mergeXf[i]);
        // Stable: of two merges over one cell the later one's blank stays last, and is the one kept.
        std::stable_sort(blanks.begin(), blanks.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::erase_if(open, [&](size_t i) { return merges[i].row2 <= row; });
        const bool hasCells = cell != cells.end() && cell->first.first == row;
        if (!hasCells && blanks.empty()) {
            if (rowInfo && (rowInfo->height || rowInfo->format))
                RowStart(x, sheet, styles, row, rowInfo, true);
            continue;
        }
        RowStart(x, sheet, styles, row, rowInfo, false);
        size_t b = 0;
        auto blanksBefore = [&](int col) {
            for (; b < blanks.size() && blanks[b].first < col; ++b)
                if (b + 1 == blanks.size() || blanks[b + 1].first != blanks[b].first) {
                    CellStart(x, row, blanks[b].first, blanks[b].second);
                    x.Raw("/>");
                }
        };
        for (; cell != cells.end() && cell->first.first == row; ++cell) {
            const int col = cell->first.second;
            blanksBefore(col);
            while (b < blanks.size() && blanks[b].first == col)
                ++b; // the model's cell takes the blank's place
            WriteCell(x, styles, sheet, row, col, cell->second, save);
        }
        blanksBefore(std::numeric_limits<int>::max());
        x.Raw("</row>");
    }
}

void WriteMerges(XmlPart& x, const Worksheet& sheet, const std::vector<size_t>& order) {
    if (order.empty()) return;
    x.Raw("<mergeCells count=\"").Int(qsizetype(order.size())).Raw("\">");
    for (size_t i : order) {
        const Area& m = sheet.Merges()[i];
        x.Raw("<mergeCell ref=\"").CellName(m.row1, m.col1).Raw(":").CellName(m.row2, m.col2).Raw("\"/>");
    }
    x.Raw("</mergeCells>");
}

// The number of characters of a text (a pair of halves is one).
qsizetype Characters(QStringView text) {
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

void WriteSetup(XmlPart& x, const Worksheet& sheet) {
    const PageSetup& s = sheet.GetPageSetup();
    // Negative margins, and header and footer margins not above 0, leave the file's defaults.
    auto margin = [](double points, double inches) { return points >= 0 ? points / 72 : inches; };
    x.Raw("<pageMargins left=\"").Number(margin(s.leftMargin, 0.7));
    x.Raw("\" right=\"").Number(margin(s.rightMargin, 0.7));
    x.Raw("\" top=\"").Number(margin(s.topMargin, 0.75));
    x.Raw("\" bottom=\"").Number(margin(s.bottomMargin, 0.75));
    x.Raw("\" header=\"").Number(s.headerMargin > 0 ? s.headerMargin / 72 : 0.3);
    x.Raw("\" footer=\"").Number(s.footerMargin > 0 ? s.footerMargin / 72 : 0.3).Raw("\"/>");
    x.Raw("<pageSetup");
    const int paper = s.paperSize & 0xFF;
    if (paper) x.Raw(" paperSize=\"").Int(paper).Raw("\"");
    if (s.zoom != 100 && s.zoom >= 10 && s.zoom <= 400) x.Raw(" scale=\"").Int(s.zoom).Raw("\"");
    const bool fit = s.fitToPagesWide || s.fitToPagesTall;
    if (fit && s.fitToPagesWide != 1) x.Raw(" fitToWidth=\"").Int(s.fitToPagesWide & 0xFFFF).Raw("\"");
    if (fit && s.fitToPagesTall != 1) x.Raw(" fitToHeight=\"").Int(s.fitToPagesTall & 0xFFFF).Raw("\"");
    if (s.order == 2) x.Raw(" pageOrder=\"overThenDown\"");
    x.Raw(s.orientation == xlLandscape ? " orientation=\"landscape\"/>" : " orientation=\"portrait\"/>");
    // A header or footer longer than the file holds is left out.
    const QString header = s.HeaderText(), footer = s.FooterText();
    const bool withHeader = Characters(header) <= kHeaderLimit,
               withFooter = Characters(footer) <= kHeaderLimit;
    if (withHeader || withFooter) {
        x.Raw("<headerFooter>");
        if (withHeader) x.Raw("<oddHeader>").Text(header).Raw("</oddHeader>");
        if (withFooter) x.Raw("<oddFooter>").Text(footer).Raw("</oddFooter>");
        x.Raw("</headerFooter>");
    }
    std::vector<int> breaks;
    for (int b : sheet.PageBreaks()) {
        if (b == 0 || breaks.size() == kBreaksLimit) break;
        breaks.push_back(b);
    }
    if (breaks.empty()) return;
    x.Raw("<rowBreaks count=\"").Int(qsizetype(breaks.size())).Raw("\" manualBreakCount=\"");
    x.Int(qsizetype(breaks.size())).Raw("\">");
    for (int b : breaks)
        x.Raw("<brk id=\"").Int(b).Raw("\" max=\"16383\" man=\"1\"/>");
    x.Raw("</rowBreaks>");
}

void WriteSheet(XmlPart& x, StyleTable& styles, const Worksheet& sheet, bool selected, SaveState& save) {
    x.Raw(kXmlHead).Raw("<worksheet xmlns=\"").Raw(kMainNs).Raw("\" xmlns:r=\"").Raw(kRelNs).Raw("\">");
    const PageSetup& s = sheet.GetPageSetup();
    if (s.fitToPagesWide || s.fitToPagesTall) x.Raw("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>");
    const std::vector<size_t> merges = MergesByFirstRow(sheet);
    WriteDimension(x, sheet, merges);
    x.Raw(selected ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                   : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>");
    const double height = sheet.StandardHeight().value_or(kFileRowHeight);
    x.Raw("<sheetFormatPr defaultRowHeight=\"").Number(height);
    x.Raw(height != kFileRowHeight ? "\" customHeight=\"1\"/>" : "\"/>");
    WriteColumns(x, styles, sheet);
    x.Raw("<sheetData>");
    WriteRows(x, styles, sheet, merges, save);
    x.Raw("</sheetData>");
    WriteMerges(x, sheet, merges);
    WriteSetup(x, sheet);
    x.Raw("</worksheet>");
}

// ---- The package's other parts

QByteArray SheetPart(size_t index) {
    return "xl/worksheets/sheet" + QByteArray::number(qulonglong(index + 1)) + ".xml";
}

void WriteContentTypes(XmlPart& x, size_t sheets) {
    const std::string_view office = "application/vnd.openxmlformats-officedocument.";
    x.Raw(kXmlHead).Raw("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">");
    x.Raw("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml"
          "\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>");
    x.Raw("<Override PartName=\"/docProps/app.xml\" ContentType=\"").Raw(office);
    x.Raw("extended-properties+xml\"/><Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
          "vnd.openxmlformats-package.core-properties+xml\"/>");
    x.Raw("<Override PartName=\"/xl/styles.xml\" ContentType=\"").Raw(office);
    x.Raw("spreadsheetml.styles+xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\"").Raw(office);
    x.Raw("spreadsheetml.sheet.main+xml\"/>");
    for (size_t i = 0; i < sheets; ++i) {
        x.Raw("<Override PartName=\"/").Raw(SheetPart(i).toStdString()).Raw("\" ContentType=\"").Raw(office);
        x.Raw("spreadsheetml.worksheet+xml\"/>");
    }
    x.Raw("</Types>");
}

void WritePackageRels(XmlPart& x) {
    const std::string_view rels = "http://schemas.openxmlformats.org/package/2006/relationships";
    x.Raw(kXmlHead).Raw("<Relationships xmlns=\"").Raw(rels).Raw("\">");
    x.Raw("<Relationship Id=\"rId1\" Type=\"")
        .Raw(kRelNs)
        .Raw("/officeDocument\" Target=\"xl/workbook.xml\"/>");
    x.Raw("<Relationship Id=\"rId2\" Type=\"").Raw(rels);
    x.Raw("/metadata/core-properties\" Target=\"docProps/core.xml\"/>");
    x.Raw("<Relationship Id=\"rId3\" Type=\"").Raw(kRelNs);
    x.Raw("/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>");
}

void WriteAppProperties(XmlPart& x, const std::vector<const Worksheet*>& sheets) {
    x.Raw(kXmlHead).Raw("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/"
                        "2006/docPropsVTypes\"><Application>Microsoft Excel</Application>");
    x.Raw("<HeadingPairs><vt:vector size=\"2\" "
          "baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
          "</vt:variant><vt:variant><vt:i4>")
        .Int(qsizetype(sheets.size()))
        .Raw("</vt:i4></vt:variant></vt:vector></HeadingPairs>");
    x.Raw("<TitlesOfParts><vt:vector size=\"").Int(qsizetype(sheets.size())).Raw("\" baseType=\"lpstr\">");
    for (const Worksheet* s : sheets)
        x.Raw("<vt:lpstr>").Text(s->Name()).Raw("</vt:lpstr>");
    x.Raw("</vt:vector></TitlesOfParts><AppVersion>12.0000</AppVersion></Properties>");
}

void WriteCoreProperties(XmlPart& x) {
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    x.Raw(kXmlHead).Raw(
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
        "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\""
        "http://purl.org/dc/terms/\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
    x.Raw("<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>");
    x.Raw("<dcterms:created xsi:type=\"dcterms:W3CDTF\">").Raw(now.toStdString()).Raw("</dcterms:created>");
    x.Raw("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">").Raw(now.toStdString());
    x.Raw("</dcterms:modified></cp:coreProperties>");
}

// A sheet's name in a formula: always quoted, its apostrophes doubled.
QString QuotedSheetName(const QString& name) {
    return "'" + QString(name).replace(u'\'', QLatin1String("''")) + "'";
}

void WriteWorkbookPart(XmlPart& x, const std::vector<const Worksheet*>& sheets, size_t active) {
    x.Raw(kXmlHead).Raw("<workbook xmlns=\"").Raw(kMainNs).Raw("\" xmlns:r=\"").Raw(kRelNs).Raw("\">");
    x.Raw(
        "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
        "<workbookPr defaultThemeVersion=\"124226\"/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" "
        "windowWidth=\"16095\" windowHeight=\"9660\"");
    if (active > 0) x.Raw(" activeTab=\"").Int(qsizetype(active)).Raw("\"");
    x.Raw("/></bookViews><sheets>");
    for (size_t i = 0; i < sheets.size(); ++i) {
        x.Raw("<sheet name=\"").Attr(sheets[i]->Name()).Raw("\" sheetId=\"").Int(qsizetype(i + 1));
        x.Raw("\" r:id=\"rId").Int(qsizetype(i + 1)).Raw("\"/>");
    }
    x.Raw("</sheets>");
    bool named = false;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const Area rows = ParseArea(sheets[i]->GetPageSetup().printTitleRows);
        if (!rows.IsValid() || !rows.wholeRows) continue;
        if (!named) x.Raw("<definedNames>");
        named = true;
        x.Raw("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"").Int(qsizetype(i)).Raw("\">");
        x.Text(QuotedSheetName(sheets[i]->Name())).Raw("!$").Int(rows.row1).Raw(":$").Int(rows.row2);
        x.Raw("</definedName>");
    }
    if (named) x.Raw("</definedNames>");
    x.Raw("<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>");
}

void WriteWorkbookRels(XmlPart& x, size_t sheets) {
    x.Raw(kXmlHead).Raw(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (size_t i = 0; i < sheets; ++i) {
        x.Raw("<Relationship Id=\"rId").Int(qsizetype(i + 1)).Raw("\" Type=\"").Raw(kRelNs);
        x.Raw("/worksheet\" Target=\"worksheets/sheet").Int(qsizetype(i + 1)).Raw(".xml\"/>");
    }
    x.Raw("<Relationship Id=\"rId").Int(qsizetype(sheets + 1)).Raw("\" Type=\"").Raw(kRelNs);
    x.Raw("/styles\" Target=\"styles.xml\"/></Relationships>");
}

// Whether the file takes the sheet's name: 1 to 31 characters, none of : \ / ? * [ ], no apostrophe first or
// last, not another sheet's name in any case.
bool FileTakesName(const QString& name, const std::vector<const Worksheet*>& before) {
    if (name.isEmpty() || Characters(name) > 31 || name.startsWith(u'\'') || name.endsWith(u'\''))
        return false;
    for (QChar ch : QStringView(u":\\/?*[]"))
        if (name.contains(ch)) return false;
    return std::none_of(before.begin(), before.end(), [&](const Worksheet* s) {
        return s->Name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

bool Workbook::SaveAs(const QString& path, QString* error, QString* note) const {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    std::vector<const Worksheet*> sheets;
    size_t active = 0;
    try {
        for (const auto& s : sheets_) {
            s->CheckPageSetup();
            if (!FileTakesName(s->Name(), sheets))
                return fail("the sheet \"" + s->Name() + "\" could not be added");
            if (s.get() == active_) active = sheets.size();
            sheets.push_back(s.get());
        }
    } catch (const ExcelError& e) {
        return fail(e.Reason());
    }
    if (QString why; !os::IsWritableTarget(path, &why)) return fail(why);
    ZipWriter zip;
    if (!zip.Open(path)) return fail("Error creating output xlsx file. Usually a permissions error.");
    XmlPart x(zip);
    auto part = [&](std::string_view name, auto&& write) {
        if (zip.Failed()) return;
        x.Begin(name);
        write();
        x.End();
    };
    part("[Content_Types].xml", [&] { WriteContentTypes(x, sheets.size()); });
    part("_rels/.rels", [&] { WritePackageRels(x); });
    part("docProps/app.xml", [&] { WriteAppProperties(x, sheets); });
    part("docProps/core.xml", [&] { WriteCoreProperties(x); });
    part("xl/workbook.xml", [&] { WriteWorkbookPart(x, sheets, active); });
    part("xl/_rels/workbook.xml.rels", [&] { WriteWorkbookRels(x, sheets.size()); });
    StyleTable styles;
    QStringList problems;
    size_t cuts = 0;
    QString firstCut;
    {
        SaveState save(*this);
        for (size_t i = 0; i < sheets.size(); ++i)
            part(SheetPart(i).toStdString(), [&] { WriteSheet(x, styles, *sheets[i], i == active, save); });
        problems = save.formulas.Problems();
        cuts = save.cut.size();
        firstCut = save.firstCut;
    }
    part("xl/styles.xml", [&] { styles.Write(x); });
    if (!zip.Close()) {
        zip.Discard();
        if (zip.TooLarge())
            return fail(QStringLiteral("the workbook would be larger than the 4 GB a file holds"));
        return fail(
            zip.DiskFull()
                ? QStringLiteral("there is not enough space on the disk. Free some space and try again.")
                : QStringLiteral("Zip generic error ZIP_ERRNO while creating the xlsx file."));
    }
    // The program writes only formulas it can compute: one it cannot is its own fault, said where it shows.
    for (const QString& problem : problems)
        qWarning("formula not computed: %s", qUtf8Printable(problem));
    if (note && cuts > 0)
        *note = cuts == 1
                    ? "The text of cell " + firstCut +
                          " was longer than a cell holds and was cut to 32,767 characters."
                    : QString("The texts of %1 cells (the first, cell %2) were longer than a cell holds "
                              "and were cut to 32,767 characters.")
                          .arg(cuts)
                          .arg(firstCut);
    return true;
}

} // namespace excel
