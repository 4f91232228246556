#pragma once
// Where the person is in the bill: the current row, the selected rows, and moving to an item after the bill
// was read again. The bill window answers from its grid; a bill without a window has only the current row of
// its cData, and a selection a caller sets.

#include "platform/jet/Jet.h"

#include <QList>

class BillContext;

class BillRows {
public:
    virtual ~BillRows() = default;

    // The visible row (0: the top one shown) of the current item.
    virtual int CurrentRow() const = 0;
    // How many whole rows are shown (at least 1).
    virtual int VisibleRows() const = 0;
    // The bookmarks in cData of the selected rows, in the order they were selected.
    virtual QList<qint64> SelectedRows() const = 0;
    // Adds the row with bookmark `row` of cData to the selection (nothing when it is selected already).
    virtual void SelectRow(qint64 row) = 0;
    // After cData was opened afresh: shows it, with item `itemId` current at visible row `visibleRow` as
    // far as the rows around it allow. An item not in the bill leaves cData past its last row.
    virtual void ShowItem(qint32 itemId, int visibleRow) = 0;
    // Requeries cData and comes back to the item that was current (the first row when it has gone).
    virtual void RequeryKeepingItem() = 0;
    // Gives the rows the keyboard focus.
    virtual void Focus() = 0;
};

// The rows of a bill without a window.
class RecordsetRows : public BillRows {
public:
    explicit RecordsetRows(const BillContext& bill) : bill_(bill) {}

    int CurrentRow() const override { return 0; }
    int VisibleRows() const override { return 1; }
    QList<qint64> SelectedRows() const override { return selected_; }
    void SelectRow(qint64 row) override {
        if (!selected_.contains(row)) selected_ << row;
    }
    void ShowItem(qint32 itemId, int visibleRow) override;
    void RequeryKeepingItem() override;
    void Focus() override {}

    // The rows a person selected (bookmarks of cData).
    void SetSelectedRows(const QList<qint64>& rows) { selected_ = rows; }

private:
    const BillContext& bill_;
    QList<qint64> selected_;
};

// The ItemID of the current row of `rs`, 0 when it has none.
qint32 CurrentItemId(const jet::RecordsetPtr& rs);
// Makes item `itemId` current in `rs`: true, or false with `rs` past its last row when it is not there.
bool MoveToItem(const jet::RecordsetPtr& rs, qint32 itemId);
// Makes item `itemId` current in `rs` (first row when it is 0 or not there); nothing on an empty bill.
void MoveToItemOrFirst(const jet::RecordsetPtr& rs, qint32 itemId);
