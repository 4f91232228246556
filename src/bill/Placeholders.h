#pragma once
// Stand-ins, by their own names, for the windows and services of later work that the bill window calls: the
// dimension windows and their registry. None of them changes any data; each is replaced when the real one
// arrives.

#include "core/KeyedCollection.h"
#include "platform/grid/XArrayDB.h"
#include "platform/jet/Jet.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class frmBill2;

// The dimension window of a project. The stand-in holds no dimension rows, so unloading it has nothing to
// write back.
class frmDimensions {
public:
    QString ID;
    QVariant varBillBookmark; // the bill row whose quantity the window writes back
    // Writes a changed dimension total back to the item; the stand-in's rows never change.
    void UpdateBillQuant() {}
    // Brings the window to the front; the stand-in has no window.
    void BringWindowToTop() {}
    qint32 lngBillId = 0; // the item the sheet opens on
    // Shows the current item's dimension rows; the stand-in has none to show.
    void LoadData() {}
    // Loads and shows the sheet. The stand-in says that the sheet is not available yet and, as the
    // window's unload does, unticks the dimensions tool.
    void Show();
    void Unload() { unloaded_ = true; }
    bool Unloaded() const { return unloaded_; }

private:
    bool unloaded_ = false;
};

// The registry of dimension windows (the global coldims), keyed by project path like colbills.
class cDims : public KeyedCollection<frmDimensions, std::shared_ptr<frmDimensions>> {
public:
    // A new dimension window whose ID is `vID`, registered under that key; nullptr and kErrDuplicateKey when
    // the key is registered already.
    frmDimensions* Add(const QString& vID, int* err = nullptr);
};

// "<what> is not available yet." (information icon).
void BillNotAvailableYet(const QString& what);

// The tool windows that follow the bill grid; none is built yet, so their flags are never set.
inline void frmAndOn_SetFrom(const QString&) {} // the code shown as the And On window's From item
inline void frmAndOn_BringToFront() {}
inline void frmAndOnSidecast_EnableRadioButtons() {}
inline void frmAddDimFromFile_FNSetupDims(qint32) {} // the markup-dimension window on an item
inline void frmAddDimFromFile_AssignXdims() {}
inline void frmAddItemToLib_ShowItem(const QString&, const QString&) {} // code and description boxes
inline bool frmMMHW_Visible() {
    return false;
}
inline void frmMMHW_SetSeries() {}
inline void frmMMHW_Unload() {}
// The classification list's current description; false while the list shows no row (it is not built).
inline bool frmElement_CurrentDescription(QString*) {
    return false;
}
