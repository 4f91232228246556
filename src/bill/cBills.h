#pragma once
// The registry of open bill windows (the global colbills): one window per open project, keyed by the
// project's path, letter case ignored. Position 1 is the current bill. The registry holds references only:
// it never loads, shows or unloads a window.

#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

class frmBill2;

// Errors of the collection, as its callers know them.
constexpr int kErrInvalidCall = 5;    // a key that is not registered
constexpr int kErrSubscript = 9;      // a position that is not registered
constexpr int kErrDuplicateKey = 457; // a key that is registered already

class cBills {
public:
    // Number of registered windows; 0 when no project is open.
    int Count() const;
    // The window at a 1-based position, or under a key; nullptr and `err` set when there is none.
    frmBill2* Item(int position, int* err = nullptr) const;
    frmBill2* Item(const QString& key, int* err = nullptr) const;
    // A new bill window (not loaded) whose ID is `vID`, registered under that key; nullptr and
    // kErrDuplicateKey when the key is registered already (the registry is then unchanged).
    frmBill2* Add(const QString& vID, int* err = nullptr);
    // Unregisters the window with that key: 0, or kErrInvalidCall when the key is not registered.
    int Remove(const QString& vID);
    // Drops every entry; the windows stay as they are.
    void Clear();

private:
    int IndexOf(const QString& key) const;

    std::vector<std::pair<QString, QPointer<frmBill2>>> items_;
};
