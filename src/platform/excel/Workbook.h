#pragma once
// The workbook object model that the reports drive: an application holding workbooks, their sheets, cells and
// ranges with values, formulas and formats, page set-up and page breaks. Kept in memory; written as .xlsx by
// Workbook::SaveAs and read back by OpenWorkbook (WorkbookReader.h). Numbers of alignment, border and
// orientation settings are the spreadsheet's own enumeration values (xl… below).

#include "platform/excel/Address.h"
#include "platform/excel/CellTable.h"
#include "platform/excel/LineTable.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace excel {

// The spreadsheet's enumeration values.
enum : int {
    xlGeneral = 1,
    xlLeft = -4131,
    xlCenter = -4108,
    xlRight = -4152,
    xlTop = -4160,
    xlBottom = -4107,
    xlContinuous = 1,
    xlDouble = -4119,
    xlLineStyleNone = -4142,
    xlThin = 2,
    xlMedium = -4138,
    xlThick = 4,
    xlHairline = 1,
    xlDiagonalDown = 5,
    xlDiagonalUp = 6,
    xlEdgeLeft = 7,
    xlEdgeTop = 8,
    xlEdgeBottom = 9,
    xlEdgeRight = 10,
    xlInsideVertical = 11,
    xlInsideHorizontal = 12,
    xlPortrait = 1,
    xlLandscape = 2,
    xlAutomatic = -4105,
};

// A failure of a call, with the spreadsheet's error number (1004 for a refused value) and its reason.
class ExcelError : public std::runtime_error {
public:
    ExcelError(int number, const QString& reason)
        : std::runtime_error(reason.toStdString()), number_(number), reason_(reason) {}
    int Number() const { return number_; }
    QString Reason() const { return reason_; }

private:
    int number_;
    QString reason_;
};

// The drawn kind of an edge, as written to the file.
enum class Line { None, Thin, Medium, Thick, Double, Hair };
QString LineName(Line line); // "thin", "medium", "thick", "double", "hair"; empty for None

struct Edge {
    int lineStyle = xlLineStyleNone;
    int weight = xlThin;
    Line Kind() const;
    bool operator==(const Edge&) const = default;
};

// Edge slots of a cell: diagonal down, diagonal up, left, top, bottom, right (Borders 5 to 10).
constexpr int kEdgeSlots = 6;

struct CellFormat {
    // Made for every cell: the defaults are literals, not converted texts.
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;
    bool bold = false, italic = false, underline = false;
    bool wrap = false, shrink = false;
    int halign = xlGeneral;
    int valign = xlBottom;
    int indent = 0;
    int orientation = 0;
    QString numberFormat = QStringLiteral("General");
    std::array<Edge, kEdgeSlots> edges{};
    // The kind of Borders(index), 5 to 10.
    Line EdgeKind(int index) const { return edges[index - xlDiagonalDown].Kind(); }
    bool operator==(const CellFormat&) const = default;
};

// The format of a cell that was never formatted.
const CellFormat& DefaultFormat();

struct FormatHash {
    size_t operator()(const CellFormat& f) const;
};

// A change of one setting of a format: which setting (the changer's own number) and its new value.
struct FormatSetting {
    int which = 0;
    double number = 0; // a flag, a number or an edge
    QString text;
    bool operator==(const FormatSetting&) const = default;
};

// The distinct formats of one workbook, each kept once: cells, rows and columns refer to them, so that a
// sheet of many cells holds a few formats. A kept format never changes or moves while its workbook lives;
// a changed format is another one.
class FormatStore {
public:
    // The kept format equal to `format`, added when new.
    const CellFormat* Intern(const CellFormat& format);
    size_t Count() const { return formats_.size(); }

    // The kept format that `setting`, made by `change`, turns `from` into. The same change of the same
    // format comes again and again (every new cell of a column made bold): what it made is remembered.
    template <class F>
    const CellFormat* Change(const CellFormat* from, const FormatSetting& setting, F&& change) {
        // The same few changes come again and again: recent ones are found by the format and setting
        // alone, without hashing the setting's text.
        const size_t slot = (reinterpret_cast<uintptr_t>(from) >> 4) * 31 + size_t(setting.which);
        Recent& recent = recent_[slot % recent_.size()];
        if (recent.to && recent.from == from && recent.setting == setting) return recent.to;
        Transition key{from, setting};
        const auto known = changes_.find(key);
        const CellFormat* to;
        if (known != changes_.end()) {
            to = known->second;
        } else {
            CellFormat changed = *from;
            change(changed);
            to = changed == *from ? from : Intern(changed);
            changes_.emplace(std::move(key), to);
        }
        recent = {from, setting, to};
        return to;
    }

private:
    struct Transition {
        const CellFormat* from;
        FormatSetting setting;
        bool operator==(const Transition&) const = default;
    };
    struct TransitionHash {
        size_t operator()(const Transition& t) const;
    };
    std::unordered_set<CellFormat, FormatHash> formats_; // nodes: their addresses stay put as the set grows
    std::unordered_map<Transition, const CellFormat*, TransitionHash> changes_;
    struct Recent {
        const CellFormat* from = nullptr;
        FormatSetting setting;
        const CellFormat* to = nullptr;
    };
    std::array<Recent, 128> recent_{}; // by format and setting
};

// An error value that a formula left in its cell ("#REF!", "#N/A", "#DIV/0!"): neither a number nor a text.
// A cell holds one as made by ErrorCellValue; its text (ValueText, QVariant::toString) is its code.
struct ErrorValue {
    QString code;
    bool operator==(const ErrorValue&) const = default;
};
QVariant ErrorCellValue(const QString& code);
// The code of the error value that `value` holds; empty when it holds none.
QString ErrorCode(const QVariant& value);
// The value of a formula's result stored as text: an error value when the text is exactly an error's code
// ("#REF!", "#N/A", "#VALUE!", "#DIV/0!", "#NAME?", "#NUM!", "#NULL!", "#SPILL!", "#CALC!"), as some writers
// store a broken formula's result; otherwise the text.
QVariant FormulaTextResult(const QString& text);

struct Cell {
    QVariant value;  // double, QString, QDate, QDateTime, bool or ErrorValue; invalid when empty
    QString formula; // A1, with "="; empty when the cell holds a value
    // Valid while the cell's workbook lives; changed through the sheet (Range's setters,
    // Worksheet::SetFormat).
    const CellFormat& Format() const { return *format_; }
    bool HasContent() const { return value.isValid() || !formula.isEmpty(); }

private:
    friend class Worksheet;
    const CellFormat* format_ = &DefaultFormat();
};

struct PageSetup {
    int orientation = xlPortrait;
    int paperSize = 9;
    // Margins in points.
    double leftMargin = 0.7 * 72, rightMargin = 0.7 * 72, topMargin = 0.75 * 72, bottomMargin = 0.75 * 72;
    double headerMargin = 0.3 * 72, footerMargin = 0.3 * 72;
    QString leftHeader, centerHeader, rightHeader, leftFooter, centerFooter, rightFooter;
    QString printTitleRows; // "$1:$3"
    int zoom = 100;
    // Page order: 1 down then over, 2 over then down.
    int order = 1;
    int fitToPagesWide = 0, fitToPagesTall = 0;
    // "&L…&C…&R…" of the header or footer.
    QString HeaderText() const;
    QString FooterText() const;
};

class Worksheet;
class Workbook;

// A rectangle of one sheet's cells. Setting a property sets it on every cell of the rectangle; on whole rows
// or columns it also reaches the cells written there later.
class Range {
public:
    Range(Worksheet* sheet, const Area& area) : sheet_(sheet), area_(area) {}
    const Area& GetArea() const { return area_; }
    Worksheet* Sheet() const { return sheet_; }
    int Row() const { return area_.row1; }
    int Column() const { return area_.col1; }
    QString Address() const;

    // The first cell's value; empty QVariant for an empty cell.
    QVariant Value() const;
    // A text starting "'" is text (the mark is not shown); a text starting "=" stays text; a text that is
    // wholly a number becomes a number unless the cell's format is "@".
    void SetValue(const QVariant& value);
    // "=" + A1 formula; an R<n>C<n> reference is read as R1C1. A text without "=" is a value.
    void SetFormula(const QString& formula);
    // "=" + R1C1 formula, turned into A1 for each cell.
    void SetFormulaR1C1(const QString& formula);
    QString Formula() const;

    void SetBold(bool on);
    void SetItalic(bool on);
    void SetUnderline(bool on);
    void SetFontName(const QString& name);
    void SetFontSize(double points);
    // SetFontName, SetFontSize, SetBold and SetUnderline in that order, each line and cell visited once.
    void SetFont(const QString& name, double points, bool bold, bool underline);
    void SetHorizontalAlignment(int xl);
    void SetVerticalAlignment(int xl);
    void SetWrapText(bool on);
    void SetShrinkToFit(bool on);
    void SetIndentLevel(int level);
    void SetOrientation(int degrees);
    void SetNumberFormat(const QString& format);
    // Borders(index) 5 to 12; inside lines are laid on the edges between the range's cells. An edge that two
    // cells share takes the later setting on both. On whole columns the left, right and inside vertical
    // edges reach every row and the top edge is row 1's; on whole rows the top, bottom and inside horizontal
    // edges reach every column and the left edge is column A's. The far edge (the sheet's last row or
    // column) is not kept.
    void SetBorder(int index, int lineStyle, int weight = xlThin);
    void SetBorderLineStyle(int index, int lineStyle);
    void SetBorderWeight(int index, int weight);
    void Merge();
    // Ends every merge that overlaps the range.
    void UnMerge();
    // Width in characters of the default font; height in points. On whole columns the height is every
    // row's: the sheet's standard height.
    void SetColumnWidth(double width);
    void SetRowHeight(double points);
    // The first row's height: set, else estimated from the wrapped texts of its cells.
    double RowHeight() const;
    double ColumnWidth() const;
    // Makes this range the sheet's selection, its first cell the active cell and the sheet active.
    void Select();
    // Makes the range's first cell the active cell, inside the selection when it lies there (else the cell
    // alone becomes the selection).
    void Activate();
    // The first cell's format (the default when it has none).
    CellFormat Format() const;
    // The same, valid until the sheet changes.
    const CellFormat& FormatRef() const;

private:
    template <class F> void ForEachFormat(const FormatSetting& setting, F&& change);
    // Each format of the range replaced by what `to` makes of it (from the kept formats).
    template <class G> void ReplaceFormats(G&& to);
    void SetEdge(Cell& cell, int slot, const Edge& edge);
    void ForEachEdge(int slot, const Edge& edge, bool inside);
    void EdgeOnWholeLines(int slot, const Edge& edge, bool inside);
    Worksheet* sheet_;
    Area area_;
};

// A row's or column's format, when it has one, is kept in the workbook's formats.
struct RowInfo {
    std::optional<double> height;
    const CellFormat* format = nullptr;
};
struct ColumnInfo {
    std::optional<double> width;
    const CellFormat* format = nullptr;
};

class Worksheet {
public:
    // The sheet keeps its formats in its workbook's store (its own without a workbook).
    Worksheet(Workbook* book, const QString& name);
    QString Name() const { return name_; }
    // Refused with 1004 and a reason: empty, over 31 characters, holding : \ / ? * [ ], or taken.
    void SetName(const QString& name);
    Workbook* Parent() const { return book_; }

    Range Cells(int row, int column);
    Range GetRange(const QString& address);
    Range GetRange(int row1, int col1, int row2, int col2);
    Range Rows(int row);
    Range Columns(int column);
    // Places the sheet after the last sheet of its workbook.
    void MoveAfterLast();
    void Delete();
    void Activate();

    // The cell at (row, column) when it was written or formatted; nullptr otherwise. Valid until a cell is
    // added to its row.
    const Cell* Find(int row, int column) const;
    Cell& At(int row, int column); // made when missing, with its row's or column's format
    // Gives the cell, row or column `format` (kept once in the workbook's formats).
    void SetFormat(Cell& cell, const CellFormat& format);
    void SetFormat(RowInfo& row, const CellFormat& format);
    void SetFormat(ColumnInfo& column, const CellFormat& format);
    FormatStore& Formats() { return *formats_; }
    const CellTable<Cell>& CellMap() const { return cells_; }
    CellTable<Cell>& CellMap() { return cells_; }
    // Rows come mostly in order: a table, not a tree.
    LineTable<RowInfo>& RowMap() { return rows_; }
    std::map<int, ColumnInfo>& ColumnMap() { return columns_; }
    const LineTable<RowInfo>& RowMap() const { return rows_; }
    const std::map<int, ColumnInfo>& ColumnMap() const { return columns_; }
    // A change to the merges goes through this call each time: the sheet keeps them indexed by their first
    // cell, and drops the index here.
    std::vector<Area>& Merges() {
        mergeStarts_.reset();
        return merges_;
    }
    const std::vector<Area>& Merges() const { return merges_; }
    // A merge as found by its first cell.
    struct MergeStart {
        int row, column, lastColumn;
    };
    // The merges whose first cell is (row, column).
    std::span<const MergeStart> MergesStartingAt(int row, int column) const;
    PageSetup& GetPageSetup() { return setup_; }
    const PageSetup& GetPageSetup() const { return setup_; }
    // Header and footer sections over 255 characters are refused with 1004.
    void CheckPageSetup() const;
    // HPageBreaks.Add(Before:=row): a break below row - 1.
    void AddPageBreakBefore(int row);
    std::vector<int>& PageBreaks() { return breaks_; } // rows that a break follows, in order
    const std::vector<int>& PageBreaks() const { return breaks_; }
    Area Selection() const { return selection_; }
    void SetSelection(const Area& a) { selection_ = a; }
    // The active cell's row and column.
    std::pair<int, int> ActiveCell() const { return activeCell_; }
    void SetActiveCell(int row, int column) { activeCell_ = {row, column}; }
    // The height of rows without one of their own, when set (points).
    std::optional<double> StandardHeight() const { return standardHeight_; }
    void SetStandardHeight(double points);
    // Gives the cells where a formatted row meets a formatted column of `area`, when missing, the format
    // the row or column holds, so that a change to the row or column reaches them (as the spreadsheet keeps
    // such cells).
    void KeepCrossings(const Area& area);

    // The used rectangle (first row, row count, first column, column count); zero counts when empty.
    struct Used {
        int firstRow = 1, rowCount = 0, firstColumn = 1, columnCount = 0;
    };
    Used UsedRange() const;
    // The shown text of a cell's value (numbers shortest with ".", dates in short date form, a formula's
    // cached value); empty for an empty cell.
    QString Text(int row, int column) const;
    double ColumnWidthAt(int column) const;
    double RowHeightAt(int row) const;

private:
    friend class Range;
    // Points the cell at a format already kept in this sheet's store.
    static void Refer(Cell& cell, const CellFormat* kept) { cell.format_ = kept; }
    Workbook* book_;
    QString name_;
    std::shared_ptr<FormatStore> formats_;
    CellTable<Cell> cells_;
    LineTable<RowInfo> rows_;
    std::map<int, ColumnInfo> columns_;
    std::vector<Area> merges_;
    mutable std::optional<std::vector<MergeStart>> mergeStarts_; // by row and column; made when asked for
    std::vector<int> breaks_;
    PageSetup setup_;
    Area selection_{1, 1, 1, 1};
    std::pair<int, int> activeCell_{1, 1};
    std::optional<double> standardHeight_;
};

class Workbook {
public:
    Workbook() = default;
    int Count() const { return int(sheets_.size()); }
    // 1-based; nullptr outside 1..Count.
    Worksheet* Sheet(int index) const;
    Worksheet* Sheet(const QString& name) const;
    // Adds a sheet with the next free "SheetN" name before the active sheet (as Sheets.Add does).
    Worksheet* AddSheet();
    // Adds a sheet at the end with the given name (the reader's path).
    Worksheet* AppendSheet(const QString& name);
    void MoveAfterLast(Worksheet* sheet);
    // The last sheet cannot be deleted (1004).
    void Delete(Worksheet* sheet);
    Worksheet* ActiveSheet() const { return active_; }
    void SetActiveSheet(Worksheet* sheet) { active_ = sheet; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    QString Path() const { return path_; }
    void SetPath(const QString& path) { path_ = path; }
    bool NameTaken(const QString& name, const Worksheet* except) const;

    // Writes the workbook as .xlsx, each formula with its value (FormulaEval.h); false with the reason when
    // it cannot be written. A text longer than a cell holds is cut to fit, and *note says so.
    bool SaveAs(const QString& path, QString* error, QString* note = nullptr) const;
    // The formats its sheets' cells refer to.
    const std::shared_ptr<FormatStore>& Formats() const { return formats_; }

private:
    std::shared_ptr<FormatStore> formats_ = std::make_shared<FormatStore>();
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    Worksheet* active_ = nullptr;
    bool readOnly_ = false;
    QString path_;
};

// The value a text becomes in a cell: a number when the text is wholly one (unless text is kept), a text
// without its leading "'", else the text.
QVariant CellValueFromText(const QString& text, bool keepText);
// Numbers shortest with "."; dates in short date form.
QString ValueText(const QVariant& value);
// The estimated height in points of a row whose cells hold wrapped texts: lines × line height, at least the
// sheet's standard height (15 unless set).
double EstimateRowHeight(const Worksheet& sheet, int row);

// The number format of an amount in `currency` ("£", "Euro"): the currency as a literal text before
// "#,##0.00"; "#,##0.00" alone without one.
QString MoneyFormat(const QString& currency);

} // namespace excel
