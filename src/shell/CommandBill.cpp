#include "shell/CommandBill.h"

#include "bill/BillOpen.h"
#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/Grid.h"
#include "shell/CommandError.h"

namespace {
constexpr int kErrObjectNotSet = 91;
}

BillContext& CommandBill() {
    BillContext* bill = CurrentBill();
    if (!bill) RaiseCommandError(kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return *bill;
}

frmBill2* CommandBillWindow() {
    return dynamic_cast<frmBill2*>(CurrentBill());
}

grid::Grid* CommandBillGrid() {
    frmBill2* window = CommandBillWindow();
    return window ? window->grdBill : nullptr;
}

BillData& CommandBillData() {
    auto* host = dynamic_cast<BillOpenHost*>(&CommandBill());
    if (!host)
        RaiseCommandError(kErrObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    return host->Data();
}

QVariant CurrentField(const jet::RecordsetPtr& rs, const QString& name) {
    if (!rs)
        RaiseCommandError(kErrObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    const QVariant value = rs->Value(name);
    if (rs->LastError().number != 0) RaiseCommandError(rs->LastError().number, rs->LastError().description);
    return value;
}

void RaiseIfFailed(int number, const QString& description) {
    if (number != 0) RaiseCommandError(number, description);
}

void RequeryCurrentBill() {
    BillContext& bill = CommandBill();
    const jet::RecordsetPtr cData = bill.cData();
    if (grid::Grid* g = CommandBillGrid()) {
        RequeryKeepPosition(cData, g);
        return;
    }
    if (cData && cData->IsOpen()) cData->Requery();
}

bars::Tool* MainTool(const char* band, const char* key) {
    return MainActiveBar ? MainActiveBar->FindTool(QString::fromLatin1(band), QString::fromLatin1(key))
                         : nullptr;
}

void SetToolChecked(const char* band, const char* key, bool checked) {
    if (bars::Tool* tool = MainTool(band, key)) tool->SetChecked(checked);
}

namespace {

frmBill2& CommandBillWindowOrRaise() {
    CommandBill();
    frmBill2* window = CommandBillWindow();
    if (!window)
        RaiseCommandError(kErrObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    return *window;
}

} // namespace

grid::Grid* CurrentBill_grdBill() {
    return CommandBillWindowOrRaise().grdBill;
}

QString CurrentBill_ID() {
    return CommandBill().ID();
}

void CurrentBill_CommitPendingEdit() {
    if (!CurrentBill()) return;
    if (grid::Grid* g = CommandBillGrid()) g->Update();
}

void CurrentBill_FNSortAsEntered() {
    CommandBillWindowOrRaise().FNSortAsEntered();
}

void CurrentBill_AsAbove() {
    CommandBillWindowOrRaise().AsAbove();
}

void CurrentBill_LowerGridBill(const QString& path) {
    if (BillLowerGrid* lower = CommandBillWindowOrRaise().LowerGrid()) lower->LowerGridBill(path);
}

void CurrentBill_LowerGridLibrary() {
    if (BillLowerGrid* lower = CommandBillWindowOrRaise().LowerGrid()) lower->LowerGridLibrary();
}

void CurrentBill_ResortBill(qint32 item, int row) {
    CommandBill().ResortBill(item, row);
}

void CurrentBill_Undo() {
    RaiseIfFailed(CommandBillWindowOrRaise().Undo(), LastErrorText);
}

void CurrentBill_InsertItem(const QString& text) {
    RaiseIfFailed(CommandBillWindowOrRaise().InsertItem(text), LastErrorText);
}

int CurrentBill_SelectedRowCount() {
    return int(CommandBillWindowOrRaise().grdBill->SelBookmarks().size());
}

void CurrentBill_DeleteMultipleRows() {
    RaiseIfFailed(CommandBillWindowOrRaise().DeleteMultipleRows(), LastErrorText);
}

void CurrentBill_DeleteSingleRow() {
    RaiseIfFailed(CommandBillWindowOrRaise().DeleteSingleRow(), LastErrorText);
}
