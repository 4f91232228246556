/*
 * Counts and unloads bill windows, looking the service up afresh each time.
 */
#include "shell/OpenBills.h"

#include "core/AppWindows.h"
#include "shell/CommandError.h"

int BillCount() {
    DocumentWindows* documents = Service<DocumentWindows>::Get();
    return documents ? documents->BillCount() : 0;
}

void UnloadCurrentBill() {
    // A count of 0 also covers a missing service, so the pointer used next is not null.
    if (BillCount() == 0)
        RaiseCommandError(kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    Service<DocumentWindows>::Get()->UnloadFirstBill();
}

void UnloadAllBills() {
    const int count = BillCount();
    // The fixed count ends the loop even if a window stays open; the live count ends it early.
    for (int i = 0; i < count && BillCount() > 0; ++i)
        Service<DocumentWindows>::Get()->UnloadFirstBill();
}
