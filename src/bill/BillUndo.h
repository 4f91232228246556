#pragma once
// Deleting bill items and undoing deletions. A deleted item is copied, with its dimension rows and rate
// lines, into the project's undo tables tblMainDataDeleted, tblCalculationsDeleted and tblRatesDeleted (made
// by the first deletion after the project opened) and its ItemID goes into the bill window's ring of the 500
// most recent deletions; an undo puts the newest one back under its own keys. The commands work on a bill
// with or without its window: they take the current row, the selection and the positioning from the
// bill's rows (BillRows), which the window answers from its grid.

#include "platform/jet/Jet.h"

#include <QList>
#include <array>

class BillOpenHost;
class BillRows;

// Drops the three undo tables where they exist (dimension rows, rate lines, then items); run when the
// project opens and when its window closes. Failures are passed over.
void RemoveDeleted(const jet::ConnectionPtr& conData);

// Appends the rows of `table` whose `key` is `id` to the undo table, or makes the undo table from them when
// it is not there yet. 0, or the error number with its text in LastErrorText.
int CopyToUndoTable(const jet::ConnectionPtr& conData, const QString& undoTable, const QString& table,
                    const QString& key, qint64 id);

// The ItemIDs of the latest deletions, one bill window's own; empty when the window is created.
struct DeletedItemRing {
    static constexpr int kSlots = 500;
    std::array<qint32, kSlots> DeletedItemIds{}; // 0 marks an empty slot
    qint16 DeletedItemPos = 0;                   // the slot the next deletion fills
    bool MultipleDeleteActive = false;           // DeleteSingleRow neither asks nor repositions

    // Stores the ItemID in the slot at the position and moves on (past 499 to 0), overwriting the oldest.
    void Push(qint32 itemId);
    // Moves the position one slot back (before 0 to 499), or forward again.
    void StepBack();
    void Advance();
};

// Moves one item and its dimension rows and rate lines into the undo tables, in one transaction: when a
// statement fails, the project is as it was. The rate steps are left out when the project has no tblRates.
// 0, or the error number with its text in LastErrorText.
int MoveItemToUndoTables(const jet::ConnectionPtr& conData, qint32 itemId);
// Puts the item, its dimension rows and its rate lines back from the undo tables under their own keys and
// removes them there, in one transaction. 0, or the error number with its text in LastErrorText.
int RestoreItemFromUndoTables(const jet::ConnectionPtr& conData, qint32 itemId);

// DeleteSingleRow: the item in the current row of cData, after the question "Do you want to delete …"
// (none while a multiple deletion runs). The bill ends on the row that followed it. 0 (also when there was
// nothing to delete or the answer was No), or the number of the error that stopped the deletion.
int DeleteCurrentItem(BillOpenHost& bill, DeletedItemRing& ring, BillRows& rows);
// DeleteMultipleRows: the selected rows (in the order selected) after one question; the bill ends beside
// the selection. 0, or the number of the error that stopped it (earlier rows stay deleted).
int DeleteSelectedItems(BillOpenHost& bill, DeletedItemRing& ring, BillRows& rows);
// Undo: restores the most recently deleted item still in the ring; "Nothing to undo" when there is none.
// 0, or the number of the error that stopped it (the ring is then as it was).
int UndoLastDeletion(BillOpenHost& bill, DeletedItemRing& ring, BillRows& rows);

// MoveOffSelection: makes the row above the first selected row current, or, when that is the first row of
// the bill, the row below the last selected row (the last row itself when it ends the bill).
void MoveOffSelection(const jet::RecordsetPtr& cData, const QList<qint64>& selected);
