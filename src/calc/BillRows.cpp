/*
 * Finds items in a bill's recordset by ItemID and gives a bill without a grid its row handling.
 * The id is what carries the current item across a requery, since its position may change.
 * BillContext makes the rows object at the first request and keeps it.
 */
#include "calc/BillRows.h"

#include "calc/BillContext.h"

namespace {
const QString kItemID = QStringLiteral("ItemID");
}

qint32 CurrentItemId(const jet::RecordsetPtr& rs) {
    if (!rs || !rs->IsOpen() || rs->Eof() || rs->Bof()) return 0;
    return rs->Value(kItemID).toInt();
}

void MoveToItemOrFirst(const jet::RecordsetPtr& rs, qint32 itemId) {
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return;
    rs->MoveFirst();
    if (itemId != 0 && !rs->FindValue(kItemID, itemId)) rs->MoveFirst();
}

bool MoveToItem(const jet::RecordsetPtr& rs, qint32 itemId) {
    rs->MoveFirst();
    return rs->FindValue(kItemID, itemId);
}

void RecordsetRows::ShowItem(qint32 itemId, int) {
    const jet::RecordsetPtr cData = bill_.cData();
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0) return;
    MoveToItem(cData, itemId);
}

void RecordsetRows::RequeryKeepingItem() {
    const jet::RecordsetPtr cData = bill_.cData();
    if (!cData || !cData->IsOpen()) return;
    // Must be read before Requery, which loses the current row.
    const qint32 id = CurrentItemId(cData);
    cData->Requery();
    MoveToItemOrFirst(cData, id);
}

BillContext::BillContext() = default;
// Defined here because destroying rows_ needs the complete BillRows, which the header only
// declares.
BillContext::~BillContext() = default;

BillRows& BillContext::Rows() {
    if (!rows_) rows_ = std::make_unique<RecordsetRows>(*this);
    return *rows_;
}
