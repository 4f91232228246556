#pragma once
// Stand-ins, by their own names, for the windows and services of later work that the bill window calls: the
// dimension windows and their registry, and the lower grid of the bill window. None of them changes any
// data; each is replaced when the real one arrives.

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class frmBill2;

// The dimension window of a project. The stand-in holds no dimension rows, so unloading it has nothing to
// write back.
class frmDimensions {
public:
    QString ID;
    void Unload() { unloaded_ = true; }
    bool Unloaded() const { return unloaded_; }

private:
    bool unloaded_ = false;
};

// The registry of dimension windows (the global coldims), keyed by project path like colbills.
class cDims {
public:
    int Count() const;
    frmDimensions* Item(int position, int* err = nullptr) const;
    frmDimensions* Item(const QString& key, int* err = nullptr) const;
    frmDimensions* Add(const QString& vID, int* err = nullptr);
    int Remove(const QString& vID);
    void Clear();

private:
    int IndexOf(const QString& key) const;

    std::vector<std::pair<QString, std::shared_ptr<frmDimensions>>> items_;
};

// The lower grid of the bill window. The stand-in chooses no library, so the lower grid stays empty.
void LowerGridLibrary(frmBill2& bill);
// The navigation of the lower library grid; with no library chosen there is nothing to move through.
void TopLevel(frmBill2& bill);
void DecrementGridLayer(frmBill2& bill);
// The lower library grid's double-click: with no library or bill chosen it shows its warning.
void grdLib_DblClick(frmBill2& bill);
