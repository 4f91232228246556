#include "bill/BillLowerGrid.h"

namespace {

LowerGridMaker& Maker() {
    static LowerGridMaker maker;
    return maker;
}

} // namespace

void SetLowerGridMaker(LowerGridMaker maker) {
    Maker() = std::move(maker);
}

std::unique_ptr<BillLowerGrid> MakeLowerGrid(frmBill2& window) {
    return Maker() ? Maker()(window) : nullptr;
}
