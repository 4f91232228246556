#pragma once
// The registry of open bill windows (the global colbills): one window per open project, keyed by the
// project's path, letter case ignored. Position 1 is the current bill. The registry holds references only:
// it never loads, shows or unloads a window.

#include "core/KeyedCollection.h"

#include <QPointer>
#include <QString>

class frmBill2;

class cBills : public KeyedCollection<frmBill2, QPointer<frmBill2>> {
public:
    // A new bill window (not loaded) whose ID is `vID`, registered under that key; nullptr and
    // kErrDuplicateKey when the key is registered already (the registry is then unchanged).
    frmBill2* Add(const QString& vID, int* err = nullptr);
};
