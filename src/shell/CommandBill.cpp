/*
 * Looks up the current bill for the commands and turns a missing bill, interface or row into a
 * CommandError. The exception unwinds the calling command, so callers use the results without
 * testing them. CommandBill is the common entry: the functions here that need the bill call it
 * afresh, and with no bill open it raises before they touch anything.
 */
#include "shell/CommandBill.h"

#include "bill/BillOpen.h"
#include "calc/BillContext.h"
#include "core/DimensionEditors.h"
#include "core/MainToolbar.h"
#include "core/mdlGlobal.h"
#include "shell/CommandError.h"
#include "shell/CommandWindows.h"

BillContext& CommandBill() {
    BillContext* bill = CurrentBill();
    if (!bill) RaiseCommandError(kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return *bill;
}

BillData& CommandBillData() {
    // A cross-cast: a bill whose class does not implement BillOpenHost gives nullptr, hence error
    // 91, while a missing bill has already raised 9.
    auto* host = dynamic_cast<BillOpenHost*>(&CommandBill());
    if (!host) RaiseObjectNotSet();
    return host->Data();
}

QVariant CurrentField(const jet::RecordsetPtr& rs, const QString& name) {
    if (!rs) RaiseObjectNotSet();
    // Only this read's own failure stops the command: the recordset keeps the error of its last failed step
    // (a write the file refused, since given up or written otherwise), which is no fault of the read.
    const int field = rs->FieldIndex(name);
    // A row still being added counts as current whatever its position, so its fields can be read
    // before it is saved.
    const bool onRow = rs->AbsolutePosition() > 0 || rs->EditMode() == jet::Recordset::adEditAdd;
    // Read before the check below: without a row, it is this read's failure that LastError then
    // describes.
    const QVariant value = field < 0 ? QVariant() : rs->Value(field);
    if (field < 0 || !onRow) RaiseCommandError(rs->LastError().number, rs->LastError().description);
    return value;
}

void RaiseIfFailed(int number, const QString& description) {
    if (number != 0) RaiseCommandError(number, description);
}

void RequeryCurrentBill() {
    BillContext& bill = CommandBill();
    const jet::RecordsetPtr cData = bill.cData();
    CommandWindows* windows = Service<CommandWindows>::Get();
    // True means the requery is already done; going on would run it twice.
    if (windows && windows->RequeryKeepingGridPosition(cData)) return;
    if (cData && cData->IsOpen()) cData->Requery();
}

void SetToolChecked(const char* band, const char* key, bool checked) {
    toolbar::SetToolChecked(QString::fromLatin1(band), QString::fromLatin1(key), checked);
}

QString CurrentBill_ID() {
    return CommandBill().ID();
}

void CurrentBill_ResortBill(qint32 item, int row) {
    CommandBill().ResortBill(item, row);
}

void CloseDimensionWindow() {
    int err = 0;
    DimensionEditor* dims = coldims ? coldims->Item(1, &err) : nullptr;
    if (!dims) RaiseCommandError(kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    dims->Unload();
    // Reached only after a window was unloaded; when none is found the raise above leaves the tick
    // as it was.
    SetToolChecked("barProject", "dimensions", false);
}
