// The bill grid's events other than editing and painting: the tool windows kept on the current item, clicks,
// double clicks, drag and drop, the Delete key and the right-click paste of a quantity.
#include "bill/BillEvents.h"

#include "bill/BillCurrentRow.h"
#include "bill/BillShared.h"
#include "bill/MarkupWindows.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "bill/frmBill2Items.h"
#include "core/DimensionEditors.h"
#include "core/FormHelpers.h"
#include "core/MainToolbar.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

bool ToolChecked(const char* key) {
    return toolbar::ToolChecked(QStringLiteral("barProject"), QString::fromLatin1(key));
}

void WarnInvalidUnits() {
    ui::MsgBox(QStringLiteral("Invalid Units"), ui::vbExclamation, kTitle);
}

} // namespace

// ---- The handlers ----

void frmBill2::ConnectItemHandlers() {
    connect(grdBill, &grid::Grid::RowColChange, this,
            [this](grid::Bookmark, int) { grdBill_RowColChange(); });
    connect(grdBill, &grid::Grid::Click, this, [this] { grdBill_Click(); });
    connect(grdBill, &grid::Grid::DblClick, this, [this] { grdBill_DblClick(); });
    connect(grdBill, &grid::Grid::DragCell, this, [this](grid::Bookmark, int) { grdBill_DragCell(); });
    connect(grdBill, &grid::Grid::DragOver, this, [this](const QString&, const QPoint& pos, int state) {
        if (state != 1) grdBill_DragOver(pos.y()); // leaving the grid has no position
    });
    connect(grdBill, &grid::Grid::DragDrop, this,
            [this](const QString& source, const QPoint&) { grdBill_DragDrop(source); });
    connect(grdBill, &grid::Grid::KeyDown, this,
            [this](int& key, Qt::KeyboardModifiers) { grdBill_KeyDown(key); });
    connect(
        grdBill, &grid::Grid::MouseUp, this,
        [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint&) { grdBill_MouseUp(button); });
    connect(grdBill, &grid::Grid::MouseMove, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, const QPoint&) { grdBill_MouseMove(); });
}

// Moves the tool windows that are in use to the new item, then fills the sticky values. Unit and
// code are read once at the top and passed on to them. A closed or empty bill, or one marked busy,
// is left alone.
void frmBill2::grdBill_RowColChange() {
    const jet::RecordsetPtr cData = d_.cData;
    if (!cData || !cData->IsOpen() || cData->RecordCount() == 0 || d_.blnBusy) return;
    const QString units = Text(CurrentCell(cData, grdBill, QStringLiteral("Units")));
    const QVariant code = CurrentCell(cData, grdBill, QStringLiteral("Primary Code"));

    // A ticked tool is not enough: the editor is looked up by the bill's ID and may be missing. An
    // item without a unit leaves the editor on the item it showed before.
    if (ToolChecked("dimensions") && !units.isEmpty())
        if (DimensionEditor* dims = coldims ? coldims->Item(d_.ID) : nullptr) {
            dims->varBillBookmark = grdBill->GetBookmark();
            dims->LoadData();
            dims->UpdateBillQuant();
            if (!AndOnActive) dims->BringWindowToTop();
            dims->SetProcessing(false);
            dims->AndOnSidecastEnableRadioButtons();
        }
    if (AndOnActive && !code.isNull())
        if (DimensionEditor* dims = coldims ? coldims->Item(d_.ID) : nullptr)
            dims->AndOnSetFrom(code.toString());
    if (MarkupImportOpen) {
        // An item without a unit, or no current row, passes 0; the OnRow test also keeps ItemID
        // from being read when the bill is on no row.
        frmAddDimFromFile_FNSetupDims(units.isEmpty() || !OnRow(cData) ? 0 : cData->Value("ItemID").toInt());
        frmAddDimFromFile_AssignXdims();
    }
    if (BillCurrentRow& row = BillCurrentRow::Instance(); row.Followed())
        row.Changed(Text(code), Text(CurrentCell(cData, grdBill, QStringLiteral("Description"))));
    FillStickyValues(cData);
}

void frmBill2::grdBill_Click() {
    if (AndOnActive)
        if (DimensionEditor* dims = coldims ? coldims->Item(d_.ID) : nullptr) dims->AndOnBringToFront();
    if (ToolChecked("buildrate") && BuildRateWindow) SetTopMost(BuildRateWindow, -1);
}

// The column's caption decides, whatever its case: Quantity opens the dimensions, Net Rate or
// Gross Rate the rate build-up, and a double click elsewhere does nothing. Both ways refuse an
// item whose unit is blank.
void frmBill2::grdBill_DblClick() {
    const jet::RecordsetPtr cData = d_.cData;
    const grid::Column* column = grdBill->Columns(grdBill->Col());
    if (!column || !OnRow(cData)) return;
    const QString caption = column->Caption();
    const auto is = [&caption](const char* name) {
        return caption.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0;
    };
    // Reads d_.cData when called, not the local cData, because it runs after DoEvents, when the
    // window may hold another recordset.
    const auto unitsBlank = [&] {
        return vb::Trim(Text(CurrentCell(d_.cData, grdBill, QStringLiteral("Units")))).isEmpty();
    };

    if (is("Quantity")) {
        ui::DoEvents();
        if (unitsBlank())
            WarnInvalidUnits();
        else
            ShowDimensions();
        return;
    }
    if (!is("Net Rate") && !is("Gross Rate")) return;

    // The item comes back at the height in the window where it was. Bookmarks do not outlive the re-sorts,
    // so it is found again by its ItemID.
    const qint32 itemId = cData->Value(QStringLiteral("ItemID")).toInt();
    d_.varBookmark = grdBill->GetBookmark();
    // A negative row counts as 0, which leaves the item where SetBookmark puts it.
    remRow_ = static_cast<qint16>(qMax(0, grdBill->Row()));
    const ui::WaitCursor wait;
    ui::DoEvents();
    if (unitsBlank()) {
        WarnInvalidUnits();
    } else {
        BuildRate(itemId, Text(cData->Value(QStringLiteral("Description"))),
                  Text(cData->Value(QStringLiteral("Units"))));
        ui::DoEvents();
        ResortBill(0, 0);
    }
    ui::DoEvents();
    // Taken from d_ again, since the build-up and the re-sort may have run since cData was read.
    if (const jet::RecordsetPtr rs = d_.cData; rs && rs->IsOpen() && rs->RecordCount() > 0) {
        rs->MoveFirst();
        if (rs->FindValue(QStringLiteral("ItemID"), itemId)) {
            const grid::Bookmark item = rs->GetBookmark();
            // With remRow_ at 4 the grid goes to the item, then four rows up, then back to the
            // item, so the rows above are reached first and the item ends as the current row.
            grdBill->SetBookmark(item);
            grdBill->MoveRelative(-remRow_);
            grdBill->SetBookmark(item);
        }
    }
    ui::DoEvents();
    ResortBill(0, 0);
}

void frmBill2::grdBill_DragCell() {
    grdBill->Drag();
}

// Makes the row under the pointer current, once for a drag: DragRowPlaced then turns later calls
// away until a drop, a mouse button release or a mouse move clears it. A position over no row
// leaves the flag unset, so the next call tries again.
void frmBill2::grdBill_DragOver(int y) {
    if (DragRowPlaced) return;
    const int row = grdBill->RowContaining(y);
    if (row < 0) return;
    grdBill->SetBookmark(grdBill->RowBookmark(row));
    DragRowPlaced = true;
}

// The name of the drag's source, matched exactly, picks the action; a name not listed here does
// nothing. Without a lower grid the first two do nothing either.
void frmBill2::grdBill_DragDrop(const QString& source) {
    DragRowPlaced = false;
    if (source == QLatin1String("grdLib")) {
        if (BillLowerGrid* lower = LowerGrid()) {
            lower->GetBillCode();
            lower->AddRecordToProject();
            lower->IncrementGridLayer();
        }
    } else if (source == QLatin1String("grdBill2")) {
        if (BillLowerGrid* lower = LowerGrid()) lower->CopyItemsFromBill();
    } else if (source == QLatin1String("TDBGElement")) {
        QString description;
        if (!BillCurrentRow::Instance().ClassificationDescription(&description)) return;
        SetClassificationValue(d_.cData, grdBill->SelBookmarks(), ClassificationColumn, description);
        grdBill->viewport()->update();
    }
}

// The count of selected rows picks the routine: 3 goes to DeleteMultipleRows, 1 to
// DeleteSingleRow, and with 0 nothing is deleted, even if a row is current.
void frmBill2::grdBill_KeyDown(int& KeyCode) {
    if (KeyCode != Qt::Key_Delete) return;
    const qsizetype selected = grdBill->SelBookmarks().size();
    int rc = 0;
    if (selected > 1)
        rc = DeleteMultipleRows();
    else if (selected == 1)
        rc = DeleteSingleRow();
    // The deletion stopped where it failed; the user is told that it did not happen.
    if (rc != 0) ShowErrBox(rc, LastErrorText);
}

// Pastes the clipboard's number into the Quantity cell on a right click, only when that column is
// current and the item has a unit. A number of 0 counts as nothing to paste.
void frmBill2::grdBill_MouseUp(Qt::MouseButton Button) {
    DragRowPlaced = false;
    const double pasted = LeadingNumber(QGuiApplication::clipboard()->text());
    if (pasted == 0 || Button != Qt::RightButton || !OnRow(d_.cData)) return;
    grid::Column* quantity = grdBill->Columns(QStringLiteral("Quantity"));
    if (!quantity || grdBill->Col() != quantity->Index()) return;
    if (vb::Trim(Text(CurrentCell(d_.cData, grdBill, QStringLiteral("Units")))).isEmpty()) return;
    // A quantity of 1 is overwritten without asking; a quantity of 5 is replaced only after a Yes.
    if (LeadingNumber(Text(quantity->Value())) != 1 &&
        ui::MsgBox(QStringLiteral("Are you sure you want to paste here?"), ui::vbQuestion | ui::vbYesNo,
                   kTitle) != ui::vbYes)
        return;
    quantity->SetValue(pasted);
    d_.QuantityEditedItem = d_.cData->Value(QStringLiteral("ItemID")).toInt();
}

void frmBill2::grdBill_MouseMove() {
    DragRowPlaced = false;
}
