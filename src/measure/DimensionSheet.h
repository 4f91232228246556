#pragma once
// The dimension window's rows without the window: the item's dimension rows (cCalcs), their totals, the two
// views' loading (the column grid's rows, the dimension-paper sheet), adding, committing and deleting rows,
// the write-back of the item's quantity and description to the bill, and the unload's steps. The item is the
// current row of the current bill's cData; everything runs on the bill's connection. The window (or
// HeadlessDimensionsWindow) does what needs a window.

#include "calc/BillContext.h"
#include "measure/DimensionsWindow.h"
#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// Columns of the column grid, in their order.
enum DimGridColumn : int {
    kDimTimesIn = 0,
    kDimA = 1,
    kDimB = 2,
    kDimC = 3,
    kDimTotal = 4, // computed: the row's product
    kDimNotes = 5,
    kDimUser = 6,
    kDimLinkedTo = 7,
    kDimGridColumns = 8
};
// The column grid's caption and bound field of each column ("" for Total).
QString DimGridCaption(int col);
QString DimGridField(int col);
// The column of a caption (letter case ignored), -1 when none.
int DimGridColumnOf(const QString& caption);

// A dimension (A, B or C) as typed: its number (vb::ReadTypedNumber); nullopt for a text that is no number
// and for a value of 1e15 or more in size, which the window refuses as the importers do; Null for an empty
// cell.
std::optional<QVariant> DimensionNumber(const QVariant& cell);
// A Times In text as stored: an expression stays as typed for the evaluator; a number typed alone is the
// number the user meant (vb::ReadTypedNumber, as in A, B and C), written so that the evaluator reads it
// alike ("1.500" under a decimal comma becomes "1500").
QString TimesInAsStored(const QString& text);
// The message that refuses a Times In text, nullopt when it is taken: one whose value is infinite or NaN
// (the evaluator's "Error evaluating" text) or 1e15 or more in size ("Invalid value entered"). Other faults
// of the text are shown when the row is committed, as before.
std::optional<QString> TimesInRefusal(const QString& text);
// What is said of a Times In that does not evaluate: the evaluator's `fault`, then the row (1-based, among
// the item's rows) and the text kept, and that the row counts as the evaluator's `value` (0 but where a part
// of the text did evaluate) until it is corrected.
QString TimesInFaultText(const QString& fault, int row, const QString& text, double value);

class DimensionSheet {
public:
    // `bill`: the bill whose current item the sheet shows (nullptr: the current bill at each call).
    explicit DimensionSheet(DimensionsWindow& window, BillContext* bill = nullptr);

    // ---- Public members as the window offers them to the bill and the row sources ----
    jet::RecordsetPtr cCalcs;      // the item's rows in OrderNo order, updatable
    jet::RecordsetPtr RsTotal;     // one row: TotalSum, the item's total
    jet::RecordsetPtr RsLineTotal; // a clone of cCalcs, for the rows' products
    bool blnProcessing = false;    // code is rewriting rows: no row is added, the grid skips its commit
    QString strUnits;              // the item's unit, read at load

    // What the window shows: its caption, the description box, the status bar's two panels.
    QString Caption;
    QString Description;
    QString StatusText1 = QStringLiteral("Item Total");
    QString StatusText2;
    // Which view is shown: the column grid (true) or the dimension-paper sheet.
    bool GridShown = true;
    // The dimension-paper sheet; empty in the column grid view.
    std::shared_ptr<grid::XArrayDB> Sheet() const { return sheet_; }
    // The units array of Load_units: Units (column 0) and Dims (column 1) of each unit.
    std::shared_ptr<grid::XArrayDB> Units() const { return units_; }

    // The unit of the bill's current row ("" when it has none); an item without one takes no edits.
    QString BillItemUnits() const;
    // The item whose rows the sheet shows (the one LoadData loaded last), 0 before any.
    qint32 LoadedItemId() const { return itemId_; }
    // The shown item's rows and total read again and its view redrawn, whatever row the bill is on; when
    // they changed, the item's quantity is written back at once, as the bill's cursor is not on it.
    void ShowRowsAgain();

    // ---- Rows ----
    // Adds a unit row (A, B, C, Times In 1) after the last row; nothing while blnProcessing. cCalcs is not
    // requeried: the callers do it.
    void AddRecord2();
    // Whether a Times In that does not evaluate is said in a box (over the window, naming its row) or only
    // in the status bar.
    enum class TimesInFault { Say, StatusOnly };
    // Commits the current row after column `ColIndex` changed: the Times In column is tidied ("..", a
    // trailing "/" or "\") and evaluated; the row is written, the totals re-read and the rows marked
    // changed. A text that does not evaluate is kept as typed, with the evaluator's value.
    void UpdateColumn(int ColIndex, TimesInFault fault = TimesInFault::Say);
    // Re-reads the rows and totals (an item left without rows gets a unit row, leaving blnProcessing set).
    void UpdateGridData();
    // Writes the item total back as the bill row's Quantity and Actual Quantity, with the description, when
    // the rows or the description changed and the item has a unit; then the bill re-sorts and shows its
    // total. A failure is shown and the write-back stays pending: false then.
    bool UpdateBillQuant();
    // Deletes the current row (asking first), or the selected rows when two or more are selected.
    void DeleteRecord();
    // The unload: commits a pending edit and the current row, writes back what the user changed, and stores
    // the view in use, with the window's own steps between. A write-back refused (said) stops it when the
    // window `mayStay`, so that the rows can be put right: false then, and nothing more is done.
    bool Unload(bool mayStay);
    // The bill's cursor left the item (the write-back done): the row LoadData gave an item without rows goes
    // again when the user left it as it was. Loading another item does this too.
    void LeaveItem();

    // Inserts a unit row before the current row (in the sheet view, the row of the sheet's current line),
    // numbered halfway between it and the row before (half the first row's number), then reloads with the
    // new row current. On a line that belongs to no row, or with no current row, it beeps and adds nothing.
    void InsertRow();
    // The number InsertRow gives; nullopt where it adds nothing.
    std::optional<double> InsertOrderNo();
    // Makes the row a command starts from current in cCalcs: in the sheet view the row of the sheet's
    // current line (the view leaves cCalcs past its end), in the column grid the grid's own. False when
    // there is none, as on a line that belongs to no row.
    bool ToCommandRow();
    // The sheet view drawn again from the rows after code wrote them, the cursor kept; the column grid view
    // needs nothing.
    void RedrawSheet();
    // The unit's rule applied when the window loads: with Dims 2 or less every row's C becomes 1, with Dims 1
    // also B. When a row changed, the views are reloaded and the item marked changed.
    void ApplyUnitDims();

    // ---- Views ----
    // Loads the current bill item's rows and fills the view that the project's DimStyle chooses. An item
    // without rows gets its first row: its typed quantity as Times In when that is a number other than 0,
    // otherwise a unit row. That row marks nothing changed, and goes again when the item is left (another
    // item loaded, or the unload) with it as it was written.
    void LoadData();
    // A sheet cell edit accepted on the sheet grid's current line: written to its row, then the sheet is
    // rebuilt with the cursor kept.
    void TDBGrid1_AfterColUpdate(int ColIndex);
    // The sheet grid's cursor came to another cell: it moves to an editable cell of the line.
    void TDBGrid1_RowColChange();

    // ---- Unused by the program; kept for the units and grid layouts that name them ----
    // Reads every unit's Units and Dims from the configuration database into Units().
    void Load_units();

    // Status panel 1: "Item Total = " and the item's total as RsTotal last read it.
    void ShowTotal();

    // The view the project's options choose: true for the column grid (DimStyle exactly "Grid", the default).
    static bool DimStyleIsGrid();

private:
    BillContext* Bill() const;
    // The bill's current row: its ItemID, or 0 when it has none.
    qint32 ItemId() const;
    // Inserts a row of the item with these values; sets DimsChanged.
    int InsertRow(qint32 itemId, double orderNo, const QString& timesIn, double timesInVal);
    // RsLineTotal made again from cCalcs.
    void RenewLineTotals();
    QVariant TotalSum() const;
    void DeleteCurrentRow();
    // The 0-based place among the rows of the row of the sheet's current line; nullopt for a line of none.
    std::optional<int> SheetLineRow() const;
    void DeleteSelectedRows();
    // Reports a recordset that failed to open (ReportError, "Recordset failed " + the statement).
    void ReportOpenFailure(const QString& sql, const QString& procedure);
    // The fields of the item's rows, one list a row, in OrderNo order.
    QList<QVariantList> StoredRows(qint32 itemId) const;
    // Deletes the row LoadData gave an item without rows, when the item still has that row alone, as it
    // was written. True when it went.
    bool DropUntouchedShownRow();

    DimensionsWindow& window_;
    BillContext* bill_;
    std::shared_ptr<grid::XArrayDB> sheet_ = std::make_shared<grid::XArrayDB>();
    std::shared_ptr<grid::XArrayDB> units_ = std::make_shared<grid::XArrayDB>();
    qint32 itemId_ = 0; // the item LoadData loaded
    // The row LoadData gave an item that had none, as written: the user has not measured the item yet.
    struct ShownRow {
        qint32 itemId = 0;
        QList<QVariantList> rows;
    };
    std::optional<ShownRow> shownRow_;
    // The item's rows and description as loaded or last written back: marked changed with these as they
    // were (a window opened and cancelled, a cell left as it was), nothing is written back.
    struct Loaded {
        qint32 itemId = 0;
        QList<QVariantList> rows;
        QString description;
    };
    Loaded loaded_;
};
