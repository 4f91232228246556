#pragma once
// The bill window's lower grid as the window calls it: a description library or another project opened in
// it, the library's levels browsed, and its current entry added to the bill. The lower grid is built in a
// later folder; the program installs its maker at start-up (Service<LowerGridMaker>). Without a maker the
// lower grid stays empty.

#include <QString>
#include <memory>

class frmBill2;

class BillLowerGrid {
public:
    virtual ~BillLowerGrid() = default;

    // The remembered (or default) description library at level 0.
    virtual void LowerGridLibrary() = 0;
    // The project `strFilename`, whole, in the order of its own sort keys.
    virtual void LowerGridBill(const QString& strFilename) = 0;
    // The library back to level 0, one level up, or the children of the current entry.
    virtual void TopLevel() = 0;
    virtual void DecrementGridLayer() = 0;
    virtual void IncrementGridLayer() = 0;
    // Works out the bill code of the current library entry at its level.
    virtual void GetBillCode() = 0;
    // Adds the current entry to the bill (or shows the equal item the bill holds already).
    virtual void AddRecordToProject() = 0;
    // "Down 1 level": the library double-click's rules without the copy.
    virtual void cmdDown_Click() = 0;
    // The current row of another project, dropped on the bill grid, copied with its missing headings.
    virtual void CopyItemsFromBill() = 0;
};

// Makes the lower grid of each bill window.
class LowerGridMaker {
public:
    virtual ~LowerGridMaker() = default;
    virtual std::unique_ptr<BillLowerGrid> Make(frmBill2& window) = 0;
};

// A new lower grid for `window`, or nullptr while no maker is installed.
std::unique_ptr<BillLowerGrid> MakeLowerGrid(frmBill2& window);
