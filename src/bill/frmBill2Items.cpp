/*
 * Reads the current cell and carries out the bill window's item commands, most of them handed
 * straight to free functions that do the work. The rate build-up takes the longest path: BuildRate
 * settles the pending edit, PrepareBuildRate runs the checks and the re-sort, and only when that
 * sets `open` is a window asked for, kept in BuildRateWindow and shown. Commands that can fail
 * return an error number, with 0 for success, and the build-up's error text travels in
 * LastErrorText.
 */
#include "bill/frmBill2Items.h"

#include "bill/BillOpen.h"
#include "bill/BillShared.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "core/AppWindows.h"
#include "core/DimensionEditors.h"
#include "core/MainToolbar.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/OutOfMemory.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QApplication>

namespace {

// A window that is not installed (tests run the bill without the later windows): said plainly.
void NotAvailableYet(const QString& what) {
    ui::MsgBox(what + QStringLiteral(" is not part of this program."), ui::vbInformation,
               QStringLiteral("Dunvary"));
}

} // namespace

// A caption the grid has no column for falls back to the recordset, so a column left out of the
// layout still gives its stored value. With no current row there the result is an empty QVariant.
QVariant CurrentCell(const jet::RecordsetPtr& cData, grid::Grid* grdBill, const QString& caption) {
    if (grdBill)
        if (const grid::Column* c = grdBill->Columns(caption)) return c->Value();
    return OnRow(cData) ? cData->Value(caption) : QVariant();
}

// ---- Before a rate build-up ----

int PrepareBuildRate(BillOpenHost& bill, grid::Grid* grdBill, bool* open) {
    *open = false;
    const QString option = QStringLiteral("resourcefull");
    SetInfoValue(BillOptionsRecordset, option, 1);
    if (GetInfoValue(BillOptionsRecordset, option, 0).toDouble() == 0) {
        if (ui::MsgBox(
                QStringLiteral("This bill was created using simple resource. OK to switch to full resource?"),
                ui::vbExclamation | ui::vbYesNo, kTitle) != ui::vbYes)
            return 0;
        SetInfoValue(BillOptionsRecordset, option, 1);
    }
    if (vb::Trim(Text(CurrentCell(bill.cData(), grdBill, QStringLiteral("Units")))).isEmpty()) {
        ui::MsgBox(QStringLiteral("Invalid Units"), ui::vbOKOnly, kTitle);
        return 0;
    }
    // The unsaved change is written before the re-sort below. A failed grid Update puts its text
    // in LastErrorText, which BuildRate reports together with the number.
    if (grdBill && grdBill->DataChanged()) {
        if (int rc = grdBill->Update()) {
            LastErrorText = grdBill->LastErrorText();
            return rc;
        }
    } else if (const jet::RecordsetPtr cData = bill.cData(); cData && cData->EditPending()) {
        if (cData->Update() != 0) return RecordsetFailed(cData);
    }
    bill.ResortBill(0, 0);

    // Fetched again, as the re-sort may have changed the bill's recordset.
    const jet::RecordsetPtr cData = bill.cData();
    if (!OnRow(cData)) return NoCurrentRow();
    // The limit is exclusive: 15000 goes straight on, 15001 brings the question.
    if (cData->Value(QStringLiteral("UID")).toInt() > 15000) {
        if (ui::MsgBox(QStringLiteral("This item has a plugged rate. Do you want to delete it?"),
                       ui::vbQuestion | ui::vbYesNo, kTitle) != ui::vbYes) {
            // A No still returns 0: `open` stays false, so BuildRate stops without reporting an
            // error.
            bill.ResortBill(0, 0);
            return 0;
        }
        if (int rc = ClearPluggedRate(bill.conData(), cData->Value(QStringLiteral("ItemID")).toInt()))
            return rc;
    }
    *open = true;
    return 0;
}

// ---- Members of the bill window ----

namespace {

void SetToolChecked(const char* band, const char* key, bool checked) {
    toolbar::SetToolChecked(QString::fromLatin1(band), QString::fromLatin1(key), checked);
}

} // namespace

// An item without a unit only beeps and returns 0, so a caller cannot tell it from success by the
// result.
int frmBill2::ShowDimensions() {
    ui::DoEvents();
    if (Text(CurrentCell(d_.cData, grdBill, QStringLiteral("Units"))).isEmpty()) {
        QApplication::beep();
        return 0;
    }
    if (!OnRow(d_.cData)) return NoCurrentRow();
    d_.varBookmark = d_.cData->GetBookmark();
    SetToolChecked("barProject", "dimensions", true);
    int err = 0;
    DimensionEditor* dims = coldims ? coldims->Item(d_.ID, &err) : nullptr;
    if (!dims) {
        LastErrorText = QStringLiteral("Invalid procedure call or argument");
        // The error that Item reported, or kErrInvalidCall when it gave none.
        return err != 0 ? err : kErrInvalidCall;
    }
    // Set before Show, so that the editor has its item when it opens.
    dims->lngBillId = d_.cData->Value(QStringLiteral("ItemID")).toInt();
    ui::DoEvents();
    dims->Show();
    return 0;
}

void frmBill2::UpdateCalcs() {
    UpdateCalcsOf(*this);
}

void frmBill2::UpdateBill() {
    UpdateBillOf(*this);
}

void frmBill2::SelectAllRows() {
    SelectAllRowsOf(*this);
}

void frmBill2::SelectGroup() {
    SelectGroupOf(*this);
}

void frmBill2::MoveToGroupStart() {
    MoveToGroupStartOf(d_.cData);
}

void frmBill2::AsAbove() {
    AsAboveRow(d_.cData);
    grdBill->viewport()->update();
}

int frmBill2::InsertItem(const QString& strItem) {
    const int rc = InsertSpecialRow(d_, strItem);
    // Refreshed whether or not the insertion worked; the caller gets its result.
    grdBill->Refresh();
    return rc;
}

int frmBill2::CopyDims(qint32 lngSourceId, qint32 lngDestId) {
    return CopyItemDims(d_, lngSourceId, lngDestId);
}

void frmBill2::BuildRate(qint32 lngBillId, const QString& strDescription, const QString& strUnits) {
    // The build-up writes the row first: a rate the file refused goes whole, or the build-up waits with it.
    if (SettleEdit(grid::EditEnd::RowMove) == grid::Settled::Kept) return;
    bool open = false;
    if (const int rc = PrepareBuildRate(*this, grdBill, &open)) {
        ReportError(rc, LastErrorText, QStringLiteral("Buildrate"), QStringLiteral("frmBill2"));
        return;
    }
    // The user has already seen the message or answered No, so nothing more is said.
    if (!open) return;
    DocumentWindows* documents = Service<DocumentWindows>::Get();
    bool refused = false;
    QWidget* window = documents ? documents->NewBuildRate({d_.conData, d_.ID, QStringLiteral("bill"),
                                                           strDescription, strUnits, lngBillId},
                                                          refused)
                                : nullptr;
    if (!window) {
        // A price book that could not be opened for want of memory was said so, not as none selected.
        if (refused) {
            if (!ShortageSaid())
                ui::MsgBox(QStringLiteral("No Resource library selected"), ui::vbInformation, kTitle);
        } else
            NotAvailableYet(QStringLiteral("The rate build-up window"));
        // The tools say whether a build-up window is open; none is.
        SetToolChecked("barProject", "buildrate", false);
        SetToolChecked("pfrmTools", "buildrate", false);
        return;
    }
    // Qt deletes the window itself once it is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    BuildRateWindow = window;
    SetToolChecked("barProject", "buildrate", true);
    SetToolChecked("pfrmTools", "buildrate", true);
    // The double click that leads here holds a wait cursor; it is lifted before the window
    // appears.
    ui::SetWaitCursor(false);
    window->show();
}
