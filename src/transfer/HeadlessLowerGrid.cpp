/*
 * Reopens the bill's data in entered order, with no window involved.
 */
#include "transfer/HeadlessLowerGrid.h"

#include "bill/BillOpen.h"
#include "bill/BillResort.h"

void HeadlessLowerGrid::SortAsEntered() {
    ReopenBillAsEntered(bill_.Data());
}
