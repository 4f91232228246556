#include "bill/frmBill2Resort.h"

#include "bill/BillOpen.h"
#include "bill/BillShared.h"
#include "bill/frmBill2.h"
#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ui.h"

#include <QHeaderView>
#include <algorithm>

namespace {

// The rows the grid shows whole (at least 1).
int FullRows(const grid::Grid* grd) {
    const int rowHeight = std::max(1, grd->verticalHeader()->defaultSectionSize());
    return std::max(1, grd->viewport()->height() / rowHeight);
}

} // namespace

void MoveItemToMiddle(const jet::RecordsetPtr& DataSet, grid::Grid* grd, qint32 lngId, int intRow) {
    if (!DataSet || !DataSet->IsOpen() || !grd) return;
    if (!MoveToItem(DataSet, lngId)) return;
    const int row = grd->RowOf(DataSet->GetBookmark());
    if (row < 0) return;
    grd->GetBookmark(); // the grid takes the data set's row and brings it into view
    // The grid is scrolled directly rather than row by row: the top row is the one intRow rows above the
    // item; the grid stops at its first and last rows by itself.
    intRow = std::clamp(intRow, 0, FullRows(grd) - 1);
    grd->SetFirstRow(grd->BookmarkAt(std::max(0, row - intRow)));
}

// ---- The rows of the bill window ----

int GridRows::CurrentRow() const {
    return grd_->Row();
}

int GridRows::VisibleRows() const {
    return FullRows(grd_);
}

QList<qint64> GridRows::SelectedRows() const {
    return grd_->SelBookmarks();
}

void GridRows::ShowItem(qint32 itemId, int visibleRow) {
    // The open re-sorts the bill once before it sets the grid up, which binds it afresh: until then only the
    // bill follows the item.
    if (!grd_->DataSource()) {
        if (d_.cData && d_.cData->IsOpen()) MoveToItem(d_.cData, itemId);
        return;
    }
    const int col = grd_->Col();
    grd_->BindAndRefresh(d_.cData);
    MoveItemToMiddle(d_.cData, grd_, itemId, visibleRow);
    grd_->SetCol(col);
}

void GridRows::RequeryKeepingItem() {
    const jet::RecordsetPtr cData = d_.cData;
    if (!cData || !cData->IsOpen()) return;
    if (cData->RecordCount() > 0) {
        RequeryKeepPosition(cData, grd_);
        return;
    }
    cData->Requery();
    grd_->Refresh();
    MoveToItemOrFirst(cData, 0);
}

void GridRows::SelectRow(qint64 row) {
    grd_->AddSelBookmark(row);
}

void GridRows::Focus() {
    grd_->setFocus();
}

// ---- Members of the bill window ----

void frmBill2::ResortBill(qint32 lngId, int intRow) {
    ResortBillAt(lngId, intRow);
    ShowTotalOfReread();
}

void frmBill2::ResortBillAt(qint32& lngId, int& intRow) {
    ResortBillRows(d_, Rows(), lngId, intRow);
}

BillRows& frmBill2::Rows() {
    if (!rows_) rows_ = std::make_unique<GridRows>(d_, grdBill);
    return *rows_;
}

QVariant frmBill2::FNSortAsEntered() {
    qint32 id = 0;
    if (d_.cData && d_.cData->IsOpen() && !d_.cData->Eof() && !d_.cData->Bof())
        id = d_.cData->Value(kItemID).toInt();
    if (ReopenBillAsEntered(d_) != 0) return {};
    grdBill->SetDataSource(d_.cData);
    if (d_.RsGtotal && d_.RsGtotal->IsOpen()) d_.RsGtotal->Requery();
    d_.cData->MoveFirst();
    if (!d_.cData->FindValue(kItemID, id)) d_.cData->MoveFirst();
    return {};
}

void frmBill2::SetupElements(const QString& strTableName, const QString& strColName) {
    QStringList entries;
    if (ClassificationEntries(d_.conData, strTableName, &entries) != 0) {
        ui::MsgBox(QStringLiteral("Error occured in SetupElements"), ui::vbCritical,
                   QStringLiteral("Dunvary"));
        return;
    }
    grid::Column* column = grdBill->Columns(strColName);
    if (!column) return; // a column the layout does not hold has no list to fill
    column->ClearValueItems();
    for (const QString& entry : entries)
        column->AddValueItem(entry);
    column->SetPresentation(grid::Presentation::ComboBox);
}
