#include "shell/OpenBills.h"

#include "bill/BillHost.h"
#include "shell/CommandError.h"

int BillCount() {
    return BillWindowCount();
}

void UnloadCurrentBill() {
    if (BillCount() == 0)
        RaiseCommandError(kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    UnloadFirstBillWindow();
}

void UnloadAllBills() {
    const int count = BillCount();
    for (int i = 0; i < count && BillCount() > 0; ++i)
        UnloadFirstBillWindow();
}
