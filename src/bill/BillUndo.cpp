#include "bill/BillUndo.h"

#include "bill/BillOpen.h"
#include "bill/BillResort.h"
#include "bill/BillShared.h"
#include "bill/BillTransaction.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/prompt/Prompt.h"

namespace {

// The statements of one deletion or undo, each ending with the ItemID.
class ItemStatements {
public:
    ItemStatements(const jet::ConnectionPtr& con, qint32 itemId) : con_(con), id_(QString::number(itemId)) {}

    int Run(const QString& sql) const { return ExecStatement(con_, sql + id_); }
    bool Has(const char* table) const { return TableExists(QString::fromLatin1(table), con_); }

    int CopyInto(const char* undoTable, const char* table, const char* key) const {
        return CopyToUndoTable(con_, QString::fromLatin1(undoTable), QString::fromLatin1(table),
                               QString::fromLatin1(key), id_.toLongLong());
    }

private:
    jet::ConnectionPtr con_;
    QString id_;
};

// Reads the bill again in its sort order and shows it from its first row; for a bill that has no current row
// to keep (its last item deleted, or its first one restored), which ResortBill leaves as it is.
void RereadBill(BillOpenHost& bill, BillRows& rows) {
    BillData& d = bill.Data();
    if (ReopenSortedBill(d) != 0) return;
    if (d.cData->RecordCount() > 0) d.cData->MoveFirst();
    rows.ShowItem(CurrentItemId(d.cData), 0);
    if (d.cData->RecordCount() > 0) d.cData->MoveFirst();
}

// ResortBill, and the full re-read when it kept the recordset it had. An item to keep that was deleted too
// (a selection that reached the end of the bill) leaves the new last row current.
void ResortAfterChange(BillOpenHost& bill, BillRows& rows, qint32 lngId, int intRow) {
    const jet::RecordsetPtr before = bill.cData();
    bill.ResortBill(lngId, intRow);
    if (bill.cData() == before) RereadBill(bill, rows);
    const jet::RecordsetPtr after = bill.cData();
    if (after && after->IsOpen() && after->RecordCount() > 0 && (after->Eof() || after->Bof()))
        after->MoveLast();
}

} // namespace

void RemoveDeleted(const jet::ConnectionPtr& conData) {
    if (!conData || !conData->IsOpen()) return;
    for (const char* table : {"tblCalculationsDeleted", "tblRatesDeleted", "tblMainDataDeleted"}) {
        const QString name = QString::fromLatin1(table);
        if (TableExists(name, conData)) conData->Execute("DROP TABLE " + name);
    }
}

int CopyToUndoTable(const jet::ConnectionPtr& conData, const QString& undoTable, const QString& table,
                    const QString& key, qint64 id) {
    const QString from = table + " where " + key + " = " + QString::number(id);
    if (TableExists(undoTable, conData))
        return ExecStatement(conData, "INSERT INTO " + undoTable + " SELECT * FROM " + from);
    return ExecStatement(conData, "SELECT * INTO " + undoTable + " FROM " + from);
}

// ---- The ring ----

void DeletedItemRing::Push(qint32 itemId) {
    DeletedItemIds[DeletedItemPos] = itemId;
    Advance();
}

void DeletedItemRing::StepBack() {
    DeletedItemPos = static_cast<qint16>(DeletedItemPos == 0 ? kSlots - 1 : DeletedItemPos - 1);
}

void DeletedItemRing::Advance() {
    DeletedItemPos = static_cast<qint16>(DeletedItemPos == kSlots - 1 ? 0 : DeletedItemPos + 1);
}

// ---- The statements ----

int MoveItemToUndoTables(const jet::ConnectionPtr& conData, qint32 itemId) {
    const ItemStatements s(conData, itemId);
    jet::Transaction tx(conData);
    if (int rc = Begun(tx, conData)) return rc;
    if (int rc = s.CopyInto("tblCalculationsDeleted", "tblCalculations", "ItemID")) return rc;
    if (int rc = s.Run(QStringLiteral("Delete  * from tblCalculations where ItemID = "))) return rc;
    // A project without rate lines (an older file) has no table to copy them from.
    if (s.Has("tblRates")) {
        if (int rc = s.CopyInto("tblRatesDeleted", "tblRates", "BillID")) return rc;
        if (int rc = s.Run(QStringLiteral("Delete  * from tblRates where BillID = "))) return rc;
    }
    if (int rc = s.CopyInto("tblMainDataDeleted", "tblMainData", "ItemID")) return rc;
    if (int rc = s.Run(QStringLiteral("DELETE * FROM tblMainData WHERE ItemID = "))) return rc;
    return Commit(tx, conData);
}

int RestoreItemFromUndoTables(const jet::ConnectionPtr& conData, qint32 itemId) {
    const ItemStatements s(conData, itemId);
    jet::Transaction tx(conData);
    if (int rc = Begun(tx, conData)) return rc;
    const bool rates = s.Has("tblRates") && s.Has("tblRatesDeleted");
    if (int rc =
            s.Run(QStringLiteral("INSERT INTO tblMainData SELECT * FROM tblMainDataDeleted where ItemID = ")))
        return rc;
    if (int rc = s.Run(QStringLiteral(
            "INSERT INTO tblCalculations SELECT * FROM tblCalculationsDeleted where ItemID = ")))
        return rc;
    if (rates)
        if (int rc =
                s.Run(QStringLiteral("INSERT INTO tblRates SELECT * FROM tblRatesDeleted where BillID = ")))
            return rc;
    if (int rc = s.Run(QStringLiteral("DELETE * FROM tblCalculationsDeleted WHERE ItemID = "))) return rc;
    if (rates)
        if (int rc = s.Run(QStringLiteral("Delete  * from tblRatesDeleted where BillID = "))) return rc;
    if (int rc = s.Run(QStringLiteral("DELETE * FROM tblMainDataDeleted WHERE ItemID = "))) return rc;
    return Commit(tx, conData);
}

// ---- The commands ----

int DeleteCurrentItem(BillOpenHost& bill, DeletedItemRing& ring, BillRows& rows) {
    const jet::RecordsetPtr cData = bill.cData();
    if (!cData || !cData->IsOpen() || cData->Eof() || cData->Bof()) {
        ui::MsgBox(QStringLiteral("Select an item to delete first!"), ui::vbExclamation, kTitle);
        return 0;
    }
    if (!ring.MultipleDeleteActive) {
        const QVariant description = cData->Value(QStringLiteral("Description"));
        if (ui::MsgBox("Do you want to delete " + (description.isNull() ? QString() : description.toString()),
                       ui::vbQuestion | ui::vbYesNo, kTitle) != ui::vbYes)
            return 0;
    }
    const qint32 itemId = CurrentItemId(cData);
    const jet::Recordset::Bookmark deleted = cData->GetBookmark();
    cData->MoveNext();
    const qint32 nextId = CurrentItemId(cData);

    if (int rc = MoveItemToUndoTables(bill.conData(), itemId)) {
        cData->SetBookmark(deleted); // nothing was deleted: stay on the item
        return rc;
    }
    ring.Push(itemId);
    if (ring.MultipleDeleteActive) return 0;

    // cData still holds the deleted row: the row after it, or the new last row, is the one to keep.
    if (nextId == 0) {
        cData->MoveLast();
        if (CurrentItemId(cData) == itemId) cData->MovePrevious();
    } else {
        cData->FindValue(QStringLiteral("ItemID"), nextId);
    }
    bill.PumpEvents();
    ResortAfterChange(bill, rows, 0, 0);
    rows.Focus();
    bill.ResortBill(0, 0);
    return 0;
}

void MoveOffSelection(const jet::RecordsetPtr& cData, const QList<qint64>& selected) {
    if (selected.isEmpty()) return;
    cData->SetBookmark(selected.first());
    cData->MovePrevious();
    if (!cData->Bof()) return;
    cData->SetBookmark(selected.last());
    cData->MoveNext();
    if (cData->Eof()) cData->MovePrevious();
}

int DeleteSelectedItems(BillOpenHost& bill, DeletedItemRing& ring, BillRows& rows) {
    if (ui::MsgBox(QStringLiteral("Do you want to delete the selected rows?"), ui::vbQuestion | ui::vbYesNo,
                   kTitle) != ui::vbYes)
        return 0;
    const jet::RecordsetPtr cData = bill.cData();
    if (!cData || !cData->IsOpen()) return 0;
    const QList<qint64> selected = rows.SelectedRows();
    MoveOffSelection(cData, selected);
    const qint32 keepId = CurrentItemId(cData);
    const int keepRow = qMax(0, rows.CurrentRow());

    ring.MultipleDeleteActive = true;
    int rc = 0;
    for (const qint64 bookmark : selected) {
        // A row no longer in the bill is passed over rather than deleting whichever row is current.
        if (!cData->SetBookmark(bookmark)) continue;
        if ((rc = DeleteCurrentItem(bill, ring, rows)) != 0) break;
    }
    // Cleared on every way out, so that the next single deletion asks again.
    ring.MultipleDeleteActive = false;
    bill.RefreshGrid();
    ResortAfterChange(bill, rows, keepId, keepRow);
    rows.Focus();
    return rc;
}

int UndoLastDeletion(BillOpenHost& bill, DeletedItemRing& ring, BillRows& rows) {
    ring.StepBack();
    const qint32 itemId = ring.DeletedItemIds[ring.DeletedItemPos];
    if (itemId == 0) {
        ui::MsgBox(QStringLiteral("Nothing to undo"), ui::vbExclamation, kTitle);
        ring.Advance();
        return 0;
    }
    if (int rc = RestoreItemFromUndoTables(bill.conData(), itemId)) {
        ring.Advance(); // still undoable once the cause is put right
        return rc;
    }
    rows.RequeryKeepingItem();
    ring.DeletedItemIds[ring.DeletedItemPos] = 0;
    ResortAfterChange(bill, rows, 0, 0);
    return 0;
}
