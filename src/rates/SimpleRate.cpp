/*
 * Keeps one item's list of amounts and turns their sum into the item's net rate. Open fixes the
 * item by its ItemID and opens two recordsets, one for the lines and one for their sum; the other
 * instance methods use these unchecked, so Open must have returned 0 first. Adding and deleting
 * work on tblSimpleRate, and the item in tblMainData is written when Close takes the sum from
 * Total.
 */
#include "rates/SimpleRate.h"

#include "calc/BillContext.h"
#include "core/mdlGlobal.h"
#include "platform/jet/Transaction.h"
#include "platform/vb/Vb.h"

namespace {

// Fails with the recordset's or connection's error, keeping its text for the caller's report.
int Failed(const jet::Error& e) {
    LastErrorText = e.description;
    return e.number ? e.number : jet::kErrUnspecified;
}

} // namespace

int SimpleRate::Open(BillContext& from) {
    bill = &from;
    conData = from.conData();
    const jet::RecordsetPtr items = from.cData();
    if (!conData || !items) {
        LastErrorText = QStringLiteral("No bill is open.");
        return 91;
    }
    if (items->Bof() || items->Eof()) {
        LastErrorText = QStringLiteral("Either BOF or EOF is True, or the current record has been deleted.");
        return jet::kErrNoCurrentRecord;
    }
    lngItemId = items->Value(QStringLiteral("ItemID")).toInt();

    RsLines = jet::Recordset::Create();
    if (RsLines->Open(QStringLiteral("SELECT * FROM tblSimpleRate WHERE BillId = ? ORDER BY ItemID"),
                      {lngItemId}, conData) != 0)
        return Failed(RsLines->LastError());
    RsTotal = jet::Recordset::Create();
    if (RsTotal->Open(QStringLiteral("SELECT SUM ([Rate]) AS TotalSum  from tblSimpleRate where BillId = ?"),
                      {lngItemId}, conData) != 0)
        return Failed(RsTotal->LastError());
    return 0;
}

int SimpleRate::AddSimpleRate() {
    if (conData->Execute(QStringLiteral("INSERT INTO tblSimpleRate (BillId, Description) VALUES (?, ?)"),
                         {lngItemId, QStringLiteral("<Description>")}) != 0)
        return Failed(conData->LastError());
    // The insert went through the connection, not through RsLines, so the open lines are read
    // again to hold the new one.
    if (RsLines->Requery() != 0) return Failed(RsLines->LastError());
    return 0;
}

int SimpleRate::DeleteCurrentLine() {
    if (RsLines->Bof() || RsLines->Eof()) return jet::kErrNoCurrentRecord;
    if (RsLines->Delete() != 0) return Failed(RsLines->LastError());
    // The row after the deleted one becomes current, or the new last row.
    RsLines->MoveNext();
    if (RsLines->Eof() && RsLines->RecordCount() > 0) RsLines->MoveLast();
    return 0;
}

QVariant SimpleRate::Total() {
    // A sum that cannot be read and a sum of no amounts both come back invalid, which Close takes
    // as nothing to write.
    if (RsTotal->Requery() != 0 || RsTotal->Eof()) return {};
    const QVariant sum = RsTotal->Value(QStringLiteral("TotalSum"));
    return sum.isNull() ? QVariant() : QVariant(sum.toDouble());
}

QString SimpleRate::TotalText() {
    return QStringLiteral("Item Total = ") + vb::Format(Total(), QStringLiteral("#.#0"));
}

int SimpleRate::Close() {
    const QVariant sum = Total();
    if (!sum.isValid()) return 0;
    const double value = sum.toDouble();
    jet::Transaction t(conData);
    if (t.BeginResult() != 0) return Failed(conData->LastError());
    // The first failure skips the rest of the chain, so the commit is reached only after both
    // updates have succeeded.
    if (conData->Execute(QStringLiteral("UPDATE tblMainData SET [Net Rate] = ? WHERE ItemId = ?"),
                         {vb::PlainDecimal(value), lngItemId}) != 0 ||
        conData->Execute(QStringLiteral("UPDATE tblMainData SET [NetRateVal] = ? WHERE ItemId = ?"),
                         {value, lngItemId}) != 0 ||
        t.Commit() != 0)
        return Failed(conData->LastError());
    // The bill's own pending change of its current row is kept; its failure is no failure of the rate.
    if (bill && bill->cData() && bill->cData()->EditPending()) bill->cData()->Update();
    return 0;
}

bool SimpleRate::ReadAmount(const QString& text, QVariant* amount) {
    // Blank text becomes Null, not 0: SUM skips Null, so a list of blank amounts leaves the item's
    // rate alone, while a typed 0 counts as an amount.
    if (text.trimmed().isEmpty()) {
        *amount = QVariant();
        return true;
    }
    const std::optional<double> value = vb::ReadTypedNumber(text);
    if (!value) return false;
    *amount = *value;
    return true;
}
