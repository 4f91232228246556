// Editing in the bill grid: the grid's edit events handed to the edit rules (BillEditRules.h), which work on
// the grid's current row through the adapter below.
#include "bill/BillEditRules.h"
#include "bill/BillShared.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/DimensionEditors.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"
#include "platform/prompt/Prompt.h"

#include <QScopedValueRollback>
#include <QTimer>
#include <utility>

namespace {

class GridEditRow final : public BillEditRow {
public:
    explicit GridEditRow(frmBill2& w) : w_(w) {}

    BillOpenHost& Bill() override { return w_; }

    QString Caption(int index) const override {
        const grid::Column* c = w_.grdBill->Columns(index);
        return c ? c->Caption() : QString();
    }

    QVariant Cell(const QString& caption) const override {
        if (const grid::Column* c = w_.grdBill->Columns(caption)) return c->Value();
        // A column the saved layout left out: the row's field.
        const jet::RecordsetPtr cData = w_.cData();
        if (!cData || !cData->IsOpen() || cData->Eof() || cData->Bof() || cData->FieldIndex(caption) < 0)
            return {};
        return cData->Value(caption);
    }

    void SetCell(const QString& caption, const QVariant& value) override {
        if (grid::Column* c = w_.grdBill->Columns(caption)) c->SetValue(value);
    }

    bool WriteRow(jet::Error& why) override {
        // The rules say a refusal themselves, once what belonged with the row is undone.
        const QScopedValueRollback quiet(w_.RulesWriteRow, true);
        if (w_.grdBill->Update() == 0) return true;
        why = {w_.grdBill->LastErrorNumber(), w_.grdBill->LastErrorText()};
        return false;
    }
    bool RowChanged() const override { return w_.grdBill->DataChanged(); }
    void Refresh() override { w_.grdBill->Refresh(); }
    void SetCurrentColumn(int index) override { w_.grdBill->SetCol(index); }
    void TakeFocus() override { w_.grdBill->setFocus(); }
    std::array<QString, 7>& BillCodes() override { return w_.BillCodes; }
    bool& MeasuredItemCopied() override { return w_.MeasuredItemCopied; }

    void WriteBackDimensionSheet() override {
        DimensionEditor* dims = coldims ? coldims->Item(w_.ID()) : nullptr;
        frmBill2* first = colbills ? colbills->Item(1) : nullptr;
        if (!dims || !first) return;
        dims->varBillBookmark = QVariant::fromValue(first->grdBill->GetBookmark());
        dims->UpdateBillQuant();
        if (!AndOnActive) dims->BringWindowToTop();
    }

private:
    frmBill2& w_;
};

} // namespace

void frmBill2::ConnectEditHandlers() {
    connect(grdBill, &grid::Grid::BeforeColUpdate, this, &frmBill2::grdBill_BeforeColUpdate);
    connect(grdBill, &grid::Grid::AfterColUpdate, this, &frmBill2::grdBill_AfterColUpdate);
    connect(grdBill, &grid::Grid::AfterUpdate, this, &frmBill2::grdBill_AfterUpdate);
    connect(grdBill, &grid::Grid::BeforeRowColChange, this, &frmBill2::grdBill_BeforeRowColChange);
    // A refusal belongs to the gesture that met it: the next key tries again (a click, once the event loop
    // has turned).
    OnGestureStart(grdBill, [this] { refusedNow_ = false; });
    // A row the file refuses (on a move, or when the window writes it) keeps its change and is said.
    connect(grdBill, &grid::Grid::UpdateError, this, [this](int number, const QString& description) {
        if (RulesWriteRow) return;
        GridEditRow row(*this);
        SayEditNotSaved(row, {number, description});
    });
}

void frmBill2::grdBill_BeforeColUpdate(int ColIndex, const QVariant&, bool& Cancel) {
    GridEditRow row(*this);
    if (CheckEditedCell(row, row.Caption(ColIndex))) Cancel = true;
}

void frmBill2::grdBill_AfterColUpdate(int ColIndex) {
    GridEditRow row(*this);
    if (AfterEditedCell(row, ColIndex)) return;
    // Refused and said: the move to another row that ended the cell is held back without a second try.
    refusedNow_ = true;
    QTimer::singleShot(0, this, [this] { refusedNow_ = false; });
}

void frmBill2::grdBill_AfterUpdate() {
    GridEditRow row(*this);
    AfterRowWritten(row);
}

// The move goes ahead unless a kept edit's write (a rate, a typed quantity) was refused (said): the row
// keeps it.
void frmBill2::grdBill_BeforeRowColChange(bool& Cancel) {
    if (std::exchange(refusedNow_, false)) {
        Cancel = true;
        return;
    }
    GridEditRow row(*this);
    if (!BeforeCellMoves(row)) Cancel = true;
}

void frmBill2::MakePendingEdit() {
    grid::PendingEdit::Steps steps;
    steps.write = [this](QString* why) {
        GridEditRow row(*this);
        return WriteHeldEditWhole(row, grdBill->DataChanged(), why);
    };
    steps.heldBesides = [this] {
        GridEditRow row(*this);
        return HoldsRefusedRate(row);
    };
    steps.drop = [this] {
        GridEditRow row(*this);
        DropHeldEdit(row);
        grdBill->Refresh(); // the row shows what is stored again
    };
    steps.describe = [this] {
        GridEditRow row(*this);
        return HeldEditName(row);
    };
    steps.say = [](const QString& text) { ui::MsgBox(text, ui::vbExclamation, kTitle); };
    pendingEdit_ = std::make_unique<grid::PendingEdit>(grdBill, std::move(steps));
}

grid::Settled frmBill2::SettleEdit(grid::EditEnd why) {
    if (!pendingEdit_ || !d_.cData) return grid::Settled::Nothing;
    return pendingEdit_->Settle(why);
}

bool frmBill2::QueryUnload() {
    // The X and Close: a held edit is written whole; refused, the window stays with it for a retry or Esc.
    return SettleEdit(grid::EditEnd::Close) != grid::Settled::Kept;
}

void frmBill2::CommitQuantity() {
    GridEditRow row(*this);
    ::CommitQuantity(row);
}
