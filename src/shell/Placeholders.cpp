/*
 * Shows the not-available message and reaches the open bill windows through hooks that may be
 * unset.
 */
#include "shell/Placeholders.h"

#include "core/AppWindows.h"
#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"
#include "shell/CommandError.h"
#include "shell/frmMain.h"

void NotAvailableYet(const QString& what) {
    ui::MsgBox(what + " is not available yet.", ui::vbInformation);
}

// ---- The open-bill registry and the current bill ----

int BillCount() {
    const AppWindows& w = AppWindowHooks();
    return w.BillCount ? w.BillCount() : 0;
}

void UnloadCurrentBill() {
    const AppWindows& w = AppWindowHooks();
    // The two hooks are set separately, so a count above 0 does not prove that unloading is
    // possible.
    if (BillCount() == 0 || !w.UnloadFirstBill)
        RaiseCommandError(kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    w.UnloadFirstBill();
}

void UnloadAllBills() {
    const AppWindows& w = AppWindowHooks();
    if (!w.UnloadFirstBill) return;
    const int count = BillCount();
    // With three bills at the start there are at most three unloads, fewer if the live count
    // reaches 0 sooner.
    for (int i = 0; i < count && BillCount() > 0; ++i)
        w.UnloadFirstBill();
}

