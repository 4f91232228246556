/*
 * Makes and registers a bill window, checking the key first so a duplicate creates none.
 */
#include "bill/cBills.h"

#include "bill/frmBill2.h"

frmBill2* cBills::Add(const QString& vID, int* err) {
    SetErr(err, 0);
    if (Contains(vID)) {
        SetErr(err, kErrDuplicateKey);
        return nullptr;
    }
    auto* window = new frmBill2();
    window->SetID(vID);
    return Insert(vID, window);
}
