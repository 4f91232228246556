#include "transfer/HeadlessLowerGrid.h"

#include "bill/BillOpen.h"
#include "bill/frmBill2Resort.h"

void HeadlessLowerGrid::SortAsEntered() {
    ReopenBillAsEntered(bill_.Data());
}
