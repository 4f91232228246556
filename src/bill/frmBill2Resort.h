#pragma once
// The bill window's grid over the sorted bill (bill/BillResort.h): its rows, and an item scrolled into view.

#include "bill/BillResort.h"

namespace grid {
class Grid;
}

// The rows of the bill window: its bill grid, bound to cData.
class GridRows : public BillRows {
public:
    GridRows(BillData& d, grid::Grid* grd) : d_(d), grd_(grd) {}

    int CurrentRow() const override;
    int VisibleRows() const override;
    QList<qint64> SelectedRows() const override;
    void SelectRow(qint64 row) override;
    // Binds the grid to cData again, keeping its column, and scrolls it (MoveItemToMiddle).
    void ShowItem(qint32 itemId, int visibleRow) override;
    void RequeryKeepingItem() override;
    void Focus() override;

private:
    BillData& d_;
    grid::Grid* grd_;
};

// Makes item `lngId` current in `DataSet` and scrolls `grd` (the grid bound to it) so that the item shows
// at visible row `intRow`, as far as the rows before and after it allow. An item not in DataSet leaves it
// past its last row.
void MoveItemToMiddle(const jet::RecordsetPtr& DataSet, grid::Grid* grd, qint32 lngId, int intRow);
