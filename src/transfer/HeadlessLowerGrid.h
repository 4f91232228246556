#pragma once
// The lower grid over a bill without a window: the strip's boxes kept as values, nothing shown. For tests,
// the test driver and the benchmark.

#include "transfer/LowerGrid.h"

class HeadlessLowerGrid final : public LowerGridView, public LowerGrid {
public:
    explicit HeadlessLowerGrid(BillOpenHost& bill)
        : LowerGrid(static_cast<LowerGridView&>(*this)), bill_(bill) {}

    BillOpenHost& Bill() override { return bill_; }
    std::array<QString, 7>& BillCodes() override { return billCodes_; }
    bool CopyRatesTicked() const override { return CopyRates; }
    bool CopyQuantsTicked() const override { return CopyQuants; }
    void ClearCopyQuants() override { CopyQuants = false; }
    void ClearJoin() override { Join = false; }
    void SortAsEntered() override;
    bool CopyItemTicked() const override { return CopyItem; }
    void SetCopyItem(bool ticked) override { CopyItem = ticked; }
    bool JoinTicked() const override { return Join; }
    bool ItemOnlyTicked() const override { return ItemOnly; }
    bool& MeasuredItemCopied() override { return measured_; }

    bool CopyRates = false;
    bool CopyQuants = false;
    bool Join = false;
    bool CopyItem = true;
    bool ItemOnly = false;

private:
    BillOpenHost& bill_;
    std::array<QString, 7> billCodes_;
    bool measured_ = false;
};
