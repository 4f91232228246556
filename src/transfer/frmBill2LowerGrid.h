#pragma once
// The lower grid as the bill window shows it: grdLib and grdBill2 bound to what it opens, the strip's boxes
// and label, the library fonts and the layout.

#include "transfer/LowerGrid.h"

class frmBill2;

class frmBill2LowerGrid final : public LowerGridView, public LowerGrid {
public:
    explicit frmBill2LowerGrid(frmBill2& window);

    BillOpenHost& Bill() override;
    std::array<QString, 7>& BillCodes() override;
    bool CopyRatesTicked() const override;
    bool CopyQuantsTicked() const override;
    void ClearJoin() override;
    void SortAsEntered() override;
    grid::Grid* BillGrid() override;

    void ShowLibraryRows(const jet::RecordsetPtr& rs, bool rebind) override;
    void SetLibraryFont(const QString& name, int size) override;
    void ShowProjectRows(const jet::RecordsetPtr& rs) override;
    void ShowLibraryGrid(bool library) override;
    void SetSourceLabel(const QString& text) override;
    void CommitLibraryEdit() override;
    void Resize() override;

private:
    frmBill2& w_;
};
