/*
 * Asks the installed maker for the lower grid of a window.
 */
#include "bill/BillLowerGrid.h"

#include "core/Service.h"

std::unique_ptr<BillLowerGrid> MakeLowerGrid(frmBill2& window) {
    LowerGridMaker* maker = Service<LowerGridMaker>::Get();
    return maker ? maker->Make(window) : nullptr;
}
