#pragma once
// The lower grid as the bill window shows it: grdLib and grdBill2 bound to what it opens, the strip's boxes
// and label, the library fonts and the layout.

#include "bill/BillLowerGrid.h"
#include "bill/CloneRowFinder.h"
#include "transfer/LowerGrid.h"

#include <QMetaObject>
#include <vector>

class frmBill2;
namespace grid {
class Grid;
struct Style;
} // namespace grid

class frmBill2LowerGrid final : public LowerGridView, public LowerGrid, public BillLowerGrid {
public:
    void LowerGridLibrary() override { LowerGrid::LowerGridLibrary(); }
    void LowerGridBill(const QString& strFilename) override { LowerGrid::LowerGridBill(strFilename); }
    void TopLevel() override { LowerGrid::TopLevel(); }
    void DecrementGridLayer() override { LowerGrid::DecrementGridLayer(); }
    void IncrementGridLayer() override { LowerGrid::IncrementGridLayer(); }
    void GetBillCode() override { LowerGrid::GetBillCode(); }
    void AddRecordToProject() override { LowerGrid::AddRecordToProject(); }
    void cmdDown_Click() override { LowerGrid::cmdDown_Click(); }
    void CopyItemsFromBill() override { LowerGrid::CopyItemsFromBill(); }

    explicit frmBill2LowerGrid(frmBill2& window);
    ~frmBill2LowerGrid() override;
    frmBill2LowerGrid(const frmBill2LowerGrid&) = delete;
    frmBill2LowerGrid& operator=(const frmBill2LowerGrid&) = delete;

    BillOpenHost& Bill() override;
    std::array<QString, 7>& BillCodes() override;
    bool CopyRatesTicked() const override;
    bool CopyQuantsTicked() const override;
    void ClearCopyQuants() override;
    void ClearJoin() override;
    void SortAsEntered() override;
    bool ScrollBillToItem(qint32 itemId) override;
    bool CopyItemTicked() const override;
    void SetCopyItem(bool ticked) override;
    bool JoinTicked() const override;
    bool ItemOnlyTicked() const override;
    bool& MeasuredItemCopied() override;

    void ShowLibraryRows(const jet::RecordsetPtr& rs, bool rebind) override;
    void SetLibraryFont(const QString& name, int size) override;
    void ShowProjectRows(const jet::RecordsetPtr& rs) override;
    void ShowLibraryGrid(bool library) override;
    void SetSourceLabel(const QString& text) override;
    bool SettleLibraryEdit() override;
    void Resize() override;
    int LowerVisibleRow() override;
    void PlaceLowerRow(qint32 itemId, int row) override;
    void FocusBillGrid() override;

    // The first drag-over of a drag makes the row under the pointer current in grid `g`.
    static void PlaceDragRow(grid::Grid* g, int y);
    // grdBill2's rows in the bill's level fonts, and its "Net Total".
    void grdBill2_FetchRowStyle(qint64 bookmark, grid::Style& style);
    void grdBill2_UnboundColumnFetch(qint64 bookmark, int col, QVariant& value);

private:
    void ConnectGridEvents();

    frmBill2& w_;
    CloneRowFinder styleRow_, totalRow_; // the painted rows in RsLowerClone
    std::vector<QMetaObject::Connection> connections_;
};

// The maker the program installs (Service<LowerGridMaker>): each bill window gets this lower grid.
class WindowLowerGridMaker final : public LowerGridMaker {
public:
    std::unique_ptr<BillLowerGrid> Make(frmBill2& window) override;
};
