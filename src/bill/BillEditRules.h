#pragma once
// Editing in the bill grid: the rule of each column for an edited cell, the values that follow an accepted
// edit, and the commit of a typed quantity into the item's dimension rows before the current cell moves.
// They work on the grid's current row through BillEditRow, so the bill window (its grid) and the headless
// editor (a row buffer over cData) run the same rules.

#include <QString>
#include <QVariant>
#include <array>

class BillOpenHost;
namespace jet {
struct Error;
}

// The bill grid's current row as the edit rules use it.
//   a cell:          the grid's value in a column of the current row, a pending change included;
//   the row's field: the value in the current row of cData, as last written.
class BillEditRow {
public:
    virtual ~BillEditRow() = default;

    // The bill the row belongs to: conData, cData, RsNetTotal, the busy flag, ResortBill, UpdateStatusBar.
    virtual BillOpenHost& Bill() = 0;
    // The caption of the grid's column `index`; empty when there is none.
    virtual QString Caption(int index) const = 0;
    // The cell in the column of that caption (letter case ignored); the row's field when the grid does not
    // show the column; Null when neither exists.
    virtual QVariant Cell(const QString& caption) const = 0;
    // Changes the cell; pending until the row is written. A column the grid does not hold is passed over.
    virtual void SetCell(const QString& caption, const QVariant& value) = 0;
    // Writes the row's pending cells to cData (the grid's row update, followed by AfterUpdate). Saving the
    // row, which the rules ask for before the edit ends, is the same write. False when the file refused it:
    // the row keeps its change and `why` receives the reason; the rules say it to the user.
    virtual bool WriteRow(jet::Error& why) = 0;
    // True while the row holds a change not yet written (gone once it is written, undone or read again).
    virtual bool RowChanged() const = 0;
    // Re-reads the grid's rows, so that the computed columns are worked out again.
    virtual void Refresh() = 0;
    // Makes column `index` the current column.
    virtual void SetCurrentColumn(int index) = 0;
    // Gives the grid the keyboard focus; a grid that cannot take it is left as it is.
    virtual void TakeFocus() {}
    // The bill code in force for each level 0 to 6.
    virtual std::array<QString, 7>& BillCodes() = 0;
    // The lower library grid's join flag (MeasuredItemCopied).
    virtual bool& MeasuredItemCopied() = 0;
    // Before the row changes with the dimension sheet shown: the sheet is pointed at the current row, writes
    // a changed total back to it and comes to the front. Nothing without a dimension window.
    virtual void WriteBackDimensionSheet() {}
};

// A stored value's number: a number as it is; a text with either decimal separator (one without "." reads
// "," as its decimal point), or in the user's format with thousands separators. False for Null, an empty
// text or a text that is no number.
bool StoredCellNumber(const QVariant& value, double* number = nullptr);
// The number of a stored value, 0 when it is no number.
double StoredCellOf(const QVariant& value);
// A typed text's number as the user meant it (vb::ReadTypedNumber); any other value as a stored one.
bool TypedNumber(const QVariant& value, double* number = nullptr);
double TypedOf(const QVariant& value);
// A typed value as its text column stores it: as typed, unless the readers of stored texts (either decimal
// separator, never grouping) would read another number from it ("1.234" typed under a decimal comma); then
// as NumberText writes its number. A text that is no number, and any other value, stays as it is.
QVariant TypedAsStored(const QVariant& typed);
// A number as the text a text column stores: plain decimal (vb::PlainDecimal) with the user's decimal
// separator.
QString NumberText(double value);

// ---- Cell edit rules ----
// The rule of the column `caption` for the edited cell (its new text is the cell's value, which the rule
// may rewrite). True refuses the edit.
bool CheckEditedCell(BillEditRow& row, const QString& caption);

// ---- Derived values after an edit ----
// After the grid accepted the cell of column `colIndex`: the dependent values, then the row written, the
// grid refreshed and the column made current again. False when the file refused the row (the rule's own
// write or this one): the refusal has been said and the row keeps the typed change, for the user to write
// again or to undo (Esc).
bool AfterEditedCell(BillEditRow& row, int colIndex);
// After the grid wrote a row: RsNetTotal re-read and the net total shown, unless the bill is busy.
void AfterRowWritten(BillEditRow& row);

// ---- Quantity commit ----
// Before the current cell moves: the dimension sheet's total written back, a Net Rate or Net Total edit the
// file refused (and the row still holds) written again as a whole, then a Quantity not yet written that
// differs from the item's rounded dimension total by more than 0.001 committed. False when a write was
// refused (said): the cell should not move.
bool BeforeCellMoves(BillEditRow& row);
// A Quantity typed into the current item and not yet written with its dimension rows (its write refused, or
// the cursor not yet moved), committed as a move commits it; true when there is none or it was written.
bool WriteHeldQuantity(BillEditRow& row);
// Before the row is left other than by a move of the cursor (the window closes, a command writes the row
// itself): a Net Rate or Net Total edit the file refused, which the row still holds, written again as a
// whole. False when the file refused it again (said): the caller keeps the row as it is, or drops its change
// as Esc does, never writes its text alone.
bool WriteHeldEdit(BillEditRow& row);
// What the row holds as the window settles it (grid::PendingEdit): a refused rate edit whole, a typed
// quantity with its dimension rows, then, when `rowChanged`, the row's pending change. Says nothing: false
// when the file refused it, `why` then saying why in words ("the bill … could not be written: …").
bool WriteHeldEditWhole(BillEditRow& row, bool rowChanged, QString* why);
// Whether the current row holds a Net Rate or Net Total edit the file refused.
bool HoldsRefusedRate(BillEditRow& row);
// Esc (the held edit settled as a cancel): forgets what the window holds with the row's change, a refused
// rate edit and a quantity waiting to be committed; the row's change itself is undone with the grid's.
void DropHeldEdit(BillEditRow& row);
// "The change to item A.10", for the messages of a held edit.
QString HeldEditName(BillEditRow& row);
// Commits the Quantity cell: rounded by its unit, the dimension rows replaced without a question and the
// row saved, in one transaction. False when the file refused it (said; nothing of it written).
bool CommitQuantity(BillEditRow& row);

// ---- Refused writes ----
// Says that the change to the current item was not saved: which item and bill, and why in words (a full
// disk, a read-only file, a file another program holds); when the row `kept` the change, that Esc undoes it.
// While the window settles its held edit the refusal is handed to the settling instead (QuietRefusal).
void SayEditNotSaved(BillEditRow& row, const jet::Error& why, bool kept = true);
