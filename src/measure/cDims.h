#pragma once
// The registry of dimension windows (the global coldims): one window per open project, keyed by the
// project's path like the bill windows, letter case ignored. It owns the window objects; adding one does not
// load it, and removing one does not unload it.

#include "core/KeyedCollection.h"
#include "measure/frmDimensions.h"

#include <QString>
#include <memory>

class cDims : public DimensionEditors {
public:
    int Count() const override { return windows_.Count(); }
    frmDimensions* Item(int position, int* err = nullptr) const override {
        return windows_.Item(position, err);
    }
    frmDimensions* Item(const QString& key, int* err = nullptr) const override {
        return windows_.Item(key, err);
    }
    frmDimensions* Add(const QString& vID, int* err = nullptr) override;
    int Remove(const QString& vID) override { return windows_.Remove(vID); }
    void Clear() override { windows_.Clear(); }

    // The next of a series of keys "00001ID", "00002ID", …; the program keys its windows by path instead.
    QString NewKey();

private:
    class Windows : public KeyedCollection<frmDimensions, std::unique_ptr<frmDimensions>> {
    public:
        frmDimensions* Add(const QString& key, std::unique_ptr<frmDimensions> window) {
            return Insert(key, std::move(window));
        }
    };

    Windows windows_;
    int counter_ = 0;
};
