#pragma once
// The grid: a table view over a recordset or an in-memory array (XArrayDB), with named columns, styles, a
// row-at-a-time edit buffer and the events the windows handle.
//
// Rows are known by bookmark (the recordset's bookmark, or the array's row index). Bound to a recordset the
// grid's current row is the recordset's current row: moving the recordset in code moves the grid (it follows
// whenever it is asked for its state or repaints), and moving in the grid moves the recordset. Cell values
// are read only for the rows on screen.
//
// Editing: an edit ends (Enter, Tab, a click elsewhere, Update()) by closing the cell's editor first; only
// then do the edit events run, so a handler may show a message. An accepted cell edit goes into the row's
// edit buffer (BeforeColUpdate may refuse it); the buffer is written to the source when the current row
// changes or on Update(), followed by AfterUpdate. The grid never adds or deletes rows. While one of its
// event handlers runs, the grid ignores the user's mouse and keys, so a handler that runs the event pump is
// not re-entered; handlers may rebind or refresh the grid.

#include "platform/grid/GridLayoutFile.h"
#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace grid {

using Bookmark = qint64;
constexpr Bookmark kNoBookmark = -1;

// Grid geometry is given in twips: 15 a pixel.
constexpr double kTwipsPerPixel = 15.0;

// The drag data format: the name of the widget dragged from, as UTF-8.
constexpr const char* kDragMimeType = "application/x-dunvary-drag-source";

enum Alignment : int { AlignLeft = 0, AlignRight = 1, AlignCenter = 2, AlignGeneral = 3 };

// How a column's cells offer its value list.
enum class Presentation { Normal, ComboBox, SortedComboBox, CheckBox };

// Which cells a cell style applies to (combined as flags; kNormalCell: none of them, kAllCells: every cell).
enum CellCondition : int {
    kNormalCell = 0,
    kCurrentCell = 1,
    kMarqueeRow = 2,
    kSelectedRow = 8,
    kAllCells = -1
};

// A look: every member left unset keeps what lies below it (grid, row style, cell style in that order).
struct Style {
    QString fontName;
    double fontSize = 0;
    std::optional<bool> bold, italic, underline;
    QColor foreColor, backColor;

    void SetFont(const QFont& f);
    QFont ApplyTo(QFont base) const;
    void MergeFrom(const Style& over); // takes every member that `over` sets
};

// An entry of a column's value list: the stored value and the text shown for it (empty: the value).
struct ValueItem {
    QVariant value;
    QString displayValue;
};

class Grid;

class Column {
public:
    int Index() const;
    QString Caption() const { return caption_; }
    void SetCaption(const QString& c);
    // The recordset field the column shows; empty for an unbound column, whose cells come from
    // UnboundColumnFetch.
    QString DataField() const { return dataField_; }
    void SetDataField(const QString& f);
    double Width() const { return width_; } // twips
    void SetWidth(double twips);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    // Display position among all columns, hidden ones included, from 0.
    int Order() const;
    void SetOrder(int position);
    int Alignment() const { return alignment_; }
    void SetAlignment(int a);
    int HeadAlignment() const { return headAlignment_; }
    void SetHeadAlignment(int a);
    QString NumberFormat() const { return numberFormat_; }
    void SetNumberFormat(const QString& f);
    bool Locked() const { return locked_; }
    void SetLocked(bool l) { locked_ = l; }
    bool WrapText() const { return wrapText_; }
    void SetWrapText(bool w);
    bool Button() const { return button_; }
    void SetButton(bool b);

    Presentation GetPresentation() const { return presentation_; }
    void SetPresentation(Presentation p);
    // Shows each value's display text instead of the value.
    bool Translate() const { return translate_; }
    void SetTranslate(bool t);
    const QList<ValueItem>& ValueItems() const { return items_; }
    void ClearValueItems() { items_.clear(); }
    void AddValueItem(const QVariant& value, const QString& displayValue = {});
    // The column takes only the values of its list: a typed text is stored as the item it names (its value
    // or its display text, letter case ignored), and any other text is refused (ValueRefused) and the cell
    // keeps its value.
    bool ValueItemsOnly() const { return itemsOnly_; }
    void SetValueItemsOnly(bool on) { itemsOnly_ = on; }
    // The item `typed` names under the rule above; nothing when it names none.
    std::optional<QVariant> ItemNamed(const QVariant& typed) const;

    // The cell of the current row: its value (with a pending edit) and its text as shown.
    QVariant Value() const;
    QString Text() const;
    // Changes the cell of the current row; the change is pending until the row is written.
    void SetValue(const QVariant& v);
    QVariant CellValue(Bookmark b) const;
    QString CellText(Bookmark b) const;

    // A style for the cells of this column that meet `condition` and whose text matches `pattern`.
    void AddRegexCellStyle(int condition, const Style& style, const QString& pattern);
    void ClearCellStyles() { regexStyles_.clear(); }

private:
    friend class Grid;
    explicit Column(Grid* g) : grid_(g) {}
    void Changed() const;

    struct RegexStyle {
        int condition;
        Style style;
        QRegularExpression re;
    };

    Grid* grid_;
    QString caption_, dataField_, numberFormat_;
    double width_ = 1440;
    bool visible_ = true, locked_ = false, wrapText_ = false, button_ = false, translate_ = false;
    bool itemsOnly_ = false;
    int alignment_ = AlignGeneral, headAlignment_ = AlignLeft;
    Presentation presentation_ = Presentation::Normal;
    QList<ValueItem> items_;
    std::vector<RegexStyle> regexStyles_;
    int fieldIndex_ = -1; // in the bound recordset
};

class GridModel;
class GridDelegate;
class GridSource;
class PendingEdit;

class Grid : public QTableView {
    Q_OBJECT

public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // ---- Binding ----
    // Binds to a recordset (nullptr unbinds). The columns are made anew, one per field, unless HoldFields()
    // is in force (a loaded layout also holds them); held bound columns find their fields by DataField.
    void SetDataSource(const jet::RecordsetPtr& rs);
    jet::RecordsetPtr DataSource() const;
    // Binds to an array: grid column k shows array column LowerBound(2) + k; a row's bookmark is its index.
    void SetArray(const std::shared_ptr<XArrayDB>& array);
    std::shared_ptr<XArrayDB> Array() const;
    // Binds again to the same source (after its rows or the array's size changed); drops a pending edit.
    void ReBind();
    void HoldFields() { holdFields_ = true; }
    // Removes every column and lets the next binding make them from the fields.
    void ClearFields();
    // Reads the rows again and repaints. Call it after the recordset was requeried, sorted or filtered, or
    // rows were changed by statements (rows added or removed through the recordset itself are noticed
    // without it). A pending edit is dropped: after a requery its bookmark may name another row, so write
    // it with Update() first.
    void Refresh();
    // SetDataSource followed by Refresh, with the rows read once.
    void BindAndRefresh(const jet::RecordsetPtr& rs);

    // ---- Columns ----
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    Column* Columns(int index) const;
    // The first column with this caption, compared without regard to case; nullptr when there is none.
    Column* Columns(const QString& caption) const;
    Column* InsertColumn(int index, const QString& caption = {});
    // Inserts a column for each caption, in their order, from `index` on: as many InsertColumn calls would,
    // with the view told once.
    void InsertColumns(int index, const QStringList& captions);
    void RemoveColumn(int index);

    // ---- Current cell and rows ----
    int ApproxCount() const; // the rows the grid shows
    Bookmark GetBookmark() const;
    // Makes the row current (a pending edit of another row is written first). False when it is not shown.
    bool SetBookmark(Bookmark b);
    // The current row's place among the rows in view (0: the top one), -1 with no current row.
    int Row() const;
    bool SetRow(int visibleRow);
    int Col() const { return curCol_; }
    void SetCol(int col);
    int VisibleRows() const;
    Bookmark FirstRow() const;
    void SetFirstRow(Bookmark b);
    int LeftCol() const;
    Bookmark RowBookmark(int visibleRow) const;
    // The visible row at a vertical position of the grid's cell area (pixels), -1 when there is none.
    int RowContaining(int y) const;
    int ColContaining(int x) const;
    // Moves the current row by n rows (stopping at the first and last).
    void MoveRelative(int n);
    // The absolute row of a bookmark (-1: not shown); constant time.
    int RowOf(Bookmark b) const;
    Bookmark BookmarkAt(int absoluteRow) const;

    // ---- Selected rows, in the order they were selected ----
    QList<Bookmark> SelBookmarks() const { return selected_; }
    void AddSelBookmark(Bookmark b);
    void RemoveSelBookmark(Bookmark b);
    void ClearSelBookmarks();

    // ---- Editing ----
    bool AllowUpdate() const { return allowUpdate_; }
    void SetAllowUpdate(bool a) { allowUpdate_ = a; }
    // True while the current row holds a change not yet written (or a cell is being edited).
    bool DataChanged() const;
    // False discards the pending change of the row.
    void SetDataChanged(bool changed);
    bool EditActive() const { return editor_ != nullptr; }
    // Ends a cell edit in progress and writes the pending row. 0, or the source's error number.
    int Update();
    // Ends a cell edit in progress as leaving the cell does: the typed value goes through the column's events
    // into the row, which is not written here. False when the cell refused it.
    bool CommitEdit() { return CommitOpenEditor(); }
    // Opens the editor on the current cell (as typing would); false when the cell cannot be edited.
    bool EditCurrentCell();
    int LastErrorNumber() const { return lastError_; }
    QString LastErrorText() const { return lastErrorText_; }
    // What settles the edit this grid holds (Esc, a way out of its window, File > Exit): its window's pending
    // edit, or the grid's own, made as it binds to a recordset; nullptr for a grid that holds neither.
    PendingEdit* HeldEdit() const;

    // ---- Look ----
    double RowHeight() const { return rowHeight_; } // twips
    void SetRowHeight(double twips);
    // 0: no lines between rows; any other value draws them.
    int RowDividerStyle() const { return rowDividerStyle_; }
    void SetRowDividerStyle(int s);
    bool RecordSelectors() const;
    void SetRecordSelectors(bool on);
    bool AllowColMove() const;
    void SetAllowColMove(bool on);
    // Named styles ("Normal", "Heading", "Selected", "HighlightRow", "Editor" and any others), by name
    // without regard to case; made on first use. "Heading" gives the column headings their font.
    Style& Styles(const QString& name);
    // A style for every cell that meets `condition` (kCurrentCell: the current cell).
    void AddCellStyle(int condition, const Style& style);
    void ClearCellStyles() { cellStyles_.clear(); }
    QColor BackColor() const { return backColor_; }
    void SetBackColor(const QColor& c);
    QColor ForeColor() const { return foreColor_; }
    void SetForeColor(const QColor& c);
    QColor EditBackColor() const { return editBackColor_; }
    void SetEditBackColor(const QColor& c) { editBackColor_ = c; }
    QColor EditForeColor() const { return editForeColor_; }
    void SetEditForeColor(const QColor& c) { editForeColor_ = c; }
    QColor SelectedBackColor() const { return selBackColor_; }
    void SetSelectedBackColor(const QColor& c);
    QColor SelectedForeColor() const { return selForeColor_; }
    void SetSelectedForeColor(const QColor& c);
    bool ScrollTrack() const { return scrollTrack_; }
    void SetScrollTrack(bool on);

    // ---- Layouts ----
    // Adds the layout (columns, row height, row lines) to the layout file under `name`, replacing one of the
    // same name. 0 or an error number (GridLayoutFile.h).
    int SaveLayout(const QString& file, const QString& name);
    // Replaces the columns by the layout `name`. 0, kErrLayoutMissing or kErrLayoutDamaged.
    int LoadLayout(const QString& file, const QString& name);

    // ---- Dragging ----
    // Starts dragging this grid (from a DragCell handler); drop targets learn the grid's object name.
    void Drag();
    // Starts a drag from any widget, carrying its object name.
    static void StartDrag(QWidget* source);
    // The data of a drag from the control named `sourceName` of this program (drags of other programs
    // are ignored).
    static QMimeData* MakeDragData(const QString& sourceName);

    // ---- For the grid's own model and painting ----
    QVariant CellValue(Bookmark b, int col) const;
    QString CellText(Bookmark b, int col) const;
    // The style a cell is painted with.
    Style CellStyle(Bookmark b, int col, bool current) const;
    bool CellEditable(int col) const;
    bool IsSelected(Bookmark b) const { return selectedSet_.contains(b); }

signals:
    void BeforeColEdit(int col, bool& cancel);
    // The edited cell's new value is the column's Value() (a handler may change it); cancel refuses the
    // edit and the cell keeps `oldValue`.
    void BeforeColUpdate(int col, const QVariant& oldValue, bool& cancel);
    void AfterColUpdate(int col);
    // A pending row was written to the source.
    void AfterUpdate();
    // Writing a pending row failed; the change stays pending.
    void UpdateError(int number, const QString& description);
    // A text typed into a column that takes only its list's values was refused.
    void ValueRefused(int col, const QString& text);
    // The user is about to move the current cell; cancel keeps it.
    void BeforeRowColChange(bool& cancel);
    // The current cell moved (by the user or by a setter of the grid, not when the recordset was moved).
    void RowColChange(grid::Bookmark lastRow, int lastCol);
    void SelChange(bool& cancel);
    void Click();
    void DblClick();
    // Set key to 0 to stop the grid from handling it.
    void KeyDown(int& key, Qt::KeyboardModifiers shift);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, const QPoint& pos);
    void ButtonClick(int col);
    // The user started dragging a cell; call Drag() to drag.
    void DragCell(grid::Bookmark row, int col);
    // state: 0 entering, 1 leaving, 2 moving over. Positions are in the cell area, in pixels.
    void DragOver(const QString& source, const QPoint& pos, int state);
    void DragDrop(const QString& source, const QPoint& pos);
    // The value of an unbound column's cell; asked only for the rows being painted.
    void UnboundColumnFetch(grid::Bookmark row, int col, QVariant& value);
    // The style of a row being painted.
    void FetchRowStyle(grid::Bookmark row, grid::Style& style);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class Column;
    friend class GridModel;
    friend class GridDelegate;
    friend class PendingEdit;

    // A window's pending edit for this grid replaces the grid's own; gone, none is made again until the
    // grid binds anew.
    void WindowEditMade(PendingEdit* edit);
    void WindowEditGone(PendingEdit* edit);

    void Bind(std::unique_ptr<GridSource> source);
    void MakeColumnsFromFields();
    void ResolveFields();
    void ReloadRows();
    void ApplyColumnsToView();
    // The steps of Refresh after the rows are read: the headings and the current row shown again.
    void ShowRefreshed();
    void ApplyColumnToView(int col);
    void ColumnChanged(const Column* c);
    // Follows the recordset's current row; with `scroll` brings it into view.
    void SyncFromSource(bool scroll = true) const;
    void SyncFromSourceNow(bool scroll, bool mayReload = true);
    void QueueSync();
    void ShowCurrent(bool scroll);
    // Moves the current cell. `user`: raised by the person (BeforeRowColChange first). False when refused.
    bool MoveTo(Bookmark b, int col, bool user);
    // Reads the open editor, closes it, then puts its value through the edit events. False when refused.
    bool CommitOpenEditor();
    // Puts an edited value into the row's buffer through BeforeColUpdate/AfterColUpdate.
    bool CommitCell(Bookmark b, int col, const QVariant& value);
    // After a refused value: cell `col` of row `b` is the current one and the grid has the keyboard again.
    void KeepRefusedCell(Bookmark b, int col);
    int WriteRow();
    void DiscardPending();
    void CloseEditorWithoutCommit();
    void RepaintRow(Bookmark b);
    void SelectionClicked(Bookmark b, Qt::KeyboardModifiers mods);
    void ToggleCheck(Bookmark b, int col);
    bool RecordSelectorPress(QMouseEvent* e);
    // Runs an event handler with the grid's input shut; false when the grid was destroyed meanwhile.
    template <class F> bool Raise(F&& f);
    QString DragSourceName(const QMimeData* mime) const;

    GridModel* model_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    std::unique_ptr<GridSource> source_;
    std::vector<std::unique_ptr<Column>> columns_;
    bool holdFields_ = false;

    std::vector<Bookmark> rows_;
    QHash<Bookmark, int> rowOf_;
    quint64 generation_ = 0; // grows at every binding and row reload
    Bookmark curBm_ = kNoBookmark;
    int curCol_ = 0;
    bool allowCurrentChange_ = false;

    struct Pending {
        Bookmark bm = kNoBookmark;
        std::map<const Column*, QVariant> values;
    };
    Pending pending_;
    std::unique_ptr<PendingEdit> ownEdit_;
    PendingEdit* windowEdit_ = nullptr;
    quint64 pendingSerial_ = 0; // grows whenever the buffer is written or discarded
    QPointer<QWidget> editor_;
    QWidget* closedEditor_ = nullptr; // compared only, never dereferenced: the editor may be gone
    bool lastCellAccepted_ = true;
    bool applyingColumns_ = false;
    bool syncQueued_ = false;
    bool scrollPending_ = false; // the current row changed without being brought into view yet

    QList<Bookmark> selected_;
    QHash<Bookmark, bool> selectedSet_;
    Bookmark selAnchor_ = kNoBookmark;

    int inEvent_ = 0;
    int lastError_ = 0;
    QString lastErrorText_;
    bool allowUpdate_ = true;
    double rowHeight_ = 225;
    int rowDividerStyle_ = 2;
    bool scrollTrack_ = true;
    std::map<QString, Style> styles_; // by lower-case name
    std::vector<std::pair<int, Style>> cellStyles_;
    QColor backColor_ = Qt::white, foreColor_ = Qt::black;
    QColor editBackColor_, editForeColor_;
    QColor selBackColor_, selForeColor_;

    // Mouse state between press and release.
    QPoint pressPos_;
    Bookmark pressBm_ = kNoBookmark;
    int pressCol_ = -1;
    bool pressWasCurrent_ = false;
    bool pressOnCells_ = false;
    bool pressRefused_ = false; // the last press could not make its cell current
    // A value was refused in this turn of the event loop: a press whose focus change ended the edit (the
    // focus moves before the press arrives) goes no further.
    bool refusedThisTurn_ = false;
    bool dragCellRaised_ = false;
    quint64 clickSerial_ = 0;

    // Row styles and unbound values of the paint in progress.
    mutable QHash<Bookmark, Style> rowStyleCache_;
    mutable QHash<QPair<Bookmark, int>, QVariant> unboundCache_;
    mutable bool painting_ = false;
};

// A cell value as the grid shows it with a column's number format (the run-time helpers' picture formats;
// a text is a stored number, read with either decimal separator); numbers without a format show up to 15
// significant digits in the user's format.
QString FormatForDisplay(const QVariant& value, const QString& format);

} // namespace grid
