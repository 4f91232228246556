/*
 * Carries out item commands on the bill's recordsets and connections. Those that walk cData work
 * from its current row and move it, so each has its own rule for where the cursor ends, and a
 * caller that needs its old place must keep it. CopyItemDims and ClearPluggedRate write several
 * statements inside one transaction and return before Commit when one fails. The selection
 * routines hand bookmarks to the Rows() object of the bill and leave the recordset's data alone.
 */
#include "bill/BillItems.h"

#include "bill/BillOpen.h"
#include "bill/BillShared.h"
#include "bill/BillTransaction.h"
#include "calc/BillContext.h"
#include "calc/BillRows.h"
#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "calc/mdlCodes.h"
#include "core/AppWindows.h"
#include "core/DimensionEditors.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

namespace {

const QString kCode = QStringLiteral("Primary Code");

void ReportAsAboveFailure(const jet::RecordsetPtr& rs) {
    ReportError(rs->LastError().number, rs->LastError().description, QStringLiteral("AsAbove"),
                QStringLiteral("frmBill"));
}

} // namespace

// ---- As above ----

std::optional<QString> AsAboveCode(const QString& above, const QString& current) {
    if (current.size() < above.size()) return std::nullopt;
    // With "1.2" above and "1.1.05" here, the first three characters are replaced and the result
    // is "1.2.05".
    if (current.size() > above.size()) return above + current.mid(above.size());
    // Codes of equal length: "1.02.05" above and "1.01.07" here are 7 long, so n is 4 and the
    // result is "1.02" followed by ".07". At 6 characters or fewer n is the full length, mid(n) is
    // empty and the code above is taken whole.
    const int n = current.size() > 6 ? current.size() - 3 : current.size();
    return above.left(n) + current.mid(n);
}

void AsAboveRow(const jet::RecordsetPtr& cData) {
    if (!cData || !cData->IsOpen()) return;
    // Off either end there is no current code to rewrite, so the call only moves the cursor back
    // towards the rows.
    if (cData->Bof()) {
        cData->MoveNext();
        return;
    }
    if (cData->Eof()) {
        cData->MoveFirst();
        return;
    }
    const QString current = Text(cData->Value(kCode));
    cData->MovePrevious();
    if (cData->Bof()) {
        cData->MoveNext();
        return;
    }
    const QString above = Text(cData->Value(kCode));
    // Back to the row being changed before anything is written; without this step the new code
    // would land on the row above.
    cData->MoveNext();
    const std::optional<QString> code = AsAboveCode(above, current);
    if (!code) return;
    if (cData->SetValue(kCode, *code) != 0) ReportAsAboveFailure(cData);
    if (cData->Update() != 0) {
        ReportAsAboveFailure(cData);
        // Drops the pending edit, so the rejected code does not stay behind in the edit buffer.
        cData->CancelUpdate();
    }
}

// ---- Special rows ----

int InsertSpecialRow(BillData& d, const QString& strItem) {
    const jet::RecordsetPtr cData = d.cData;
    if (!cData || !cData->IsOpen()) return NoCurrentRow();
    d.varBookmark = cData->GetBookmark();
    const QVariant keep = OnRow(cData) ? cData->Value(QStringLiteral("ItemID")) : QVariant();
    // The model is the row above. On the first row the step back reaches Bof and the step forward
    // returns, so the first row then serves as its own model.
    if (!cData->Bof()) cData->MovePrevious();
    if (cData->Bof()) cData->MoveNext();
    if (!OnRow(cData)) return NoCurrentRow();

    const QString code = Text(cData->Value(kCode)) + QStringLiteral(".01");
    static const char* const kCopied[] = {"Level", "Element", "Location", "Group", "Bill", "Plot"};
    // Read before AddNew, because afterwards cData stands for the new row and the model's values
    // are out of reach.
    QVariantList copied;
    for (const char* field : kCopied)
        copied << cData->Value(QString::fromLatin1(field));

    if (cData->AddNew() != 0) return RecordsetFailed(cData);
    int rc = cData->SetValue(kCode, code);
    if (rc == 0) rc = cData->SetValue(QStringLiteral("Description"), strItem);
    for (int i = 0; rc == 0 && i < copied.size(); ++i)
        rc = cData->SetValue(QString::fromLatin1(kCopied[i]), copied[i]);
    if (rc != 0 || cData->Update() != 0) return RecordsetFailed(cData);

    // Bookmarks do not outlive a requery: the item that was current is found again by its ItemID.
    cData->Requery();
    if (d.RsClone) d.RsClone->Requery();
    if (cData->RecordCount() > 0) cData->MoveFirst();
    if (keep.isValid() && !keep.isNull()) cData->FindValue(QStringLiteral("ItemID"), keep);
    // A search that runs off the end falls back to the first row, so the bookmark is taken on a
    // real row.
    if (cData->Eof()) cData->MoveFirst();
    d.varBookmark = cData->GetBookmark();
    return 0;
}

// ---- Copying dimension rows ----

int CopyItemDims(BillData& d, qint32 lngSourceId, qint32 lngDestId) {
    const QString sql = "SELECT * from tblCalculations WHERE ItemID =" + QString::number(lngSourceId);
    jet::RecordsetPtr source;
    LastDbResult = OpenRecordset(source, d.conLower, sql, true);
    if (LastDbResult != 0) {
        const int failed = LastDbResult;
        ReportError(failed, LastErrorText, QStringLiteral("CopyDims"), QStringLiteral("frmBill"),
                    QStringLiteral("Recordset failed "));
        return failed;
    }
    // The quantity and units come from the lower grid's current row, not from a lookup of
    // lngSourceId, so that row has to be the source item. Without a current row the quantity is
    // "0" and the units are empty.
    const jet::RecordsetPtr lower = d.RsLower;
    const QVariant quantity = NullToDefault(
        OnRow(lower) ? lower->Value(QStringLiteral("Quantity")) : QVariant(), QStringLiteral("0"));
    // A stored text, written with a point or the user's decimal separator.
    const double q = itemamount::StoredNumber(quantity);
    const QString units = OnRow(lower) ? Text(lower->Value(QStringLiteral("Units"))) : QString();

    jet::Transaction tx(d.conData);
    if (int rc = Begun(tx, d.conData)) return rc;
    // These seven names follow ItemID in the same order as the column list and the placeholders of
    // the INSERT below; a change to one needs the same change in the others.
    static const char* const kCopied[] = {"A", "B", "C", "TimesIn", "TimesInVal", "Notes1", "OrderNo"};
    for (; !source->Eof(); source->MoveNext()) {
        QVariantList values{lngDestId};
        for (const char* field : kCopied)
            values << source->Value(QString::fromLatin1(field));
        if (int rc =
                ExecStatement(d.conData,
                              QStringLiteral("INSERT INTO tblCalculations (ItemID,A,B,C,TimesIn,TimesInVal,"
                                             "Notes1,OrderNo) VALUES (?,?,?,?,?,?,?,?)"),
                              values))
            return rc;
    }
    if (int rc =
            ExecStatement(d.conData, QStringLiteral("UPDATE tblMainData SET Quantity = ? WHERE ItemID = ?"),
                          {vb::CStr(q), lngDestId}))
        return rc;
    // A source quantity of 50 in "%" is stored as 50 in Quantity but as 0.5 here.
    if (int rc = ExecStatement(
            d.conData, QStringLiteral("UPDATE tblMainData SET [Actual Quantity] = ? WHERE ItemID = ?"),
            {vb::CStr(itemamount::PricedQuantity(q, units)), lngDestId}))
        return rc;
    return Commit(tx, d.conData);
}

// ---- Routines without a caller ----

void UpdateCalcsOf(BillOpenHost& bill) {
    BillData& d = bill.Data();
    // Taken first, because the steps below move cData off the item.
    const qint32 id = CurrentItemId(d.cData);
    bill.RefreshGrid();
    if (d.RsClone && d.RsClone->IsOpen()) d.RsClone->Requery();
    if (!d.cData || !d.cData->IsOpen() || d.cData->RecordCount() == 0) return;
    d.cData->MoveFirst();
    d.cData->FindValue(kItemID, id);
}

void UpdateBillOf(BillOpenHost& bill) {
    BillData& d = bill.Data();
    bill.Rows().RequeryKeepingItem();
    for (const jet::RecordsetPtr& rs : {d.RsClone, d.RsNetTotal})
        if (rs && rs->IsOpen()) rs->Requery();
    bill.RefreshGrid();
}

// cData is left past the last row, so a caller that needs a current row must move it again.
void SelectAllRowsOf(BillContext& bill) {
    const jet::RecordsetPtr cData = bill.cData();
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0) return;
    for (cData->MoveFirst(); !cData->Eof(); cData->MoveNext())
        bill.Rows().SelectRow(cData->GetBookmark());
}

void MoveToGroupStartOf(const jet::RecordsetPtr& cData) {
    if (!OnRow(cData)) return;
    const QVariant group = GetGroupValue(cData, SortField1);
    // The loop steps one row too far, to Bof or to the last row of the run before, and the
    // MoveNext after it corrects that. For groups A A B B with the cursor on the fourth row it
    // stops on the second and ends on the third.
    do {
        cData->MovePrevious();
    } while (!cData->Bof() && GetGroupValue(cData, SortField1) == group);
    cData->MoveNext();
}

void SelectGroupOf(BillContext& bill) {
    const jet::RecordsetPtr cData = bill.cData();
    if (!OnRow(cData)) return;
    MoveToGroupStartOf(cData);
    const QVariant group = GetGroupValue(cData, SortField1);
    for (; !cData->Eof() && GetGroupValue(cData, SortField1) == group; cData->MoveNext())
        bill.Rows().SelectRow(cData->GetBookmark());
}

// ---- Before a rate build-up ----

int ClearPluggedRate(const jet::ConnectionPtr& conData, qint32 itemId) {
    // The id is an integer written as digits, so it can be joined into the SQL without quoting.
    const QString id = QString::number(itemId);
    jet::Transaction tx(conData);
    if (int rc = Begun(tx, conData)) return rc;
    if (int rc = ExecStatement(conData, "DELETE * FROM tblRates WHERE BillId=" + id)) return rc;
    if (int rc = ExecStatement(conData, "UPDATE tblMainData set UID = 0 WHERE ItemID=" + id)) return rc;
    return Commit(tx, conData);
}
