// Copying rows of another project shown in the lower grid, with their heading chains: by double-click (the
// row, then its headings, re-using equal ones) and by drop (the row and the chain rows the bill lacks).
#include "transfer/LowerGrid.h"

#include "bill/BillOpen.h"
#include "bill/BillResort.h"
#include "core/mdlGlobal.h"
#include "platform/prompt/Prompt.h"
#include "transfer/TransferShared.h"

namespace {

const QString kLevel = QStringLiteral("Level");
} // namespace

void LowerGrid::CopyItemsFromBill2(int& seekLevel) {
    // At most one call a level: a shallower level each time.
    for (;;) {
        const jet::RecordsetPtr rs = view_.Bill().Data().RsLower;
        if (!OnRow(rs)) return;
        while (rs->Value(kLevel).toInt() > seekLevel) {
            rs->MovePrevious();
            if (rs->Bof()) return;
        }
        if (CopyingChosenRow) {
            AddRecordToProject();
        } else {
            if (const jet::RecordsetPtr cData = view_.Bill().cData(); cData && cData->RecordCount() > 0)
                cData->MoveFirst();
            if (!FindEqualItem()) AddRecordToProject();
        }
        CopyingChosenRow = false;
        seekLevel = rs->Value(kLevel).toInt() - 1;
        if (seekLevel < 0 || view_.ItemOnlyTicked()) return;
    }
}

bool LowerGrid::CopyOnWalk(int level, int w, const QString& code, const QString& description) {
    if (level != w) return false;
    BillOpenHost& bill = view_.Bill();
    jet::RecordsetPtr cData = bill.cData();
    bool found = false;
    if (cData && cData->IsOpen() && cData->RecordCount() > 0) {
        cData->MoveFirst();
        found = cData->FindValue(kDescription, description);
    }
    if (!found) {
        AddRecordToProject();
        return true;
    }
    bool copied = false;
    if (Text(cData->Value(kCode)) != code) {
        AddRecordToProject();
        copied = true;
    }
    // The chain comes in again under the current classification.
    cData = bill.cData();
    if (!OnRow(cData) || Text(cData->Value(kCode)) != code) return copied;
    if (Text(cData->Value(QStringLiteral("Element"))) != NewItemElement ||
        Text(cData->Value(QStringLiteral("Location"))) != NewItemLocation) {
        AddRecordToProject();
        copied = true;
    }
    return copied;
}

QString LowerGrid::WalkChain() {
    const jet::RecordsetPtr rs = view_.Bill().Data().RsLower;
    int w = rs->Value(kLevel).toInt();
    QString code;
    // Each pass either ends the walk or moves to an earlier row or a shallower working level.
    for (qint64 guard = qint64(rs->RecordCount()) + 8; guard > 0; --guard) {
        const int level = rs->Value(kLevel).toInt();
        code = Text(rs->Value(kCode));
        CopyOnWalk(level, w, code, Text(rs->Value(kDescription)));
        if (level == 0 && w == 0) break;
        if (level == w) --w;
        if (level > 0) {
            rs->MovePrevious();
            if (rs->Bof()) break;
        }
        if (const int now = rs->Value(kLevel).toInt(); now < w) w = now;
    }
    return code;
}

void LowerGrid::CopyItemsFromBill() {
    BillOpenHost& bill = view_.Bill();
    const jet::RecordsetPtr rs = bill.Data().RsLower;
    if (source_ != LowerSource::Project || !rs || !rs->IsOpen()) return;
    if (rs->RecordCount() == 0) {
        ui::MsgBox(QStringLiteral("No valid records found"), ui::vbCritical, QStringLiteral("Dunvary"));
        return;
    }
    if (!OnRow(rs)) return;
    const qint32 chosen = rs->Value(QStringLiteral("ItemID")).toInt();
    const int visibleRow = view_.LowerVisibleRow();
    const QString top = WalkChain();

    view_.PlaceLowerRow(chosen, visibleRow);
    bill.ResortBill(0, 0);
    const jet::RecordsetPtr cData = bill.cData();
    if (cData && cData->IsOpen() && cData->RecordCount() > 0) {
        cData->MoveFirst();
        cData->FindValue(kCode, top);
        if (OnRow(cData)) view_.ScrollBillToItem(cData->Value(QStringLiteral("ItemID")).toInt());
    }
    view_.FocusBillGrid();
}
