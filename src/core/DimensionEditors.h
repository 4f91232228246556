#pragma once
// What the bill window and the main window's commands ask of a project's dimension window, and the registry
// of those windows (the global coldims). The dimension sheets implement both; the bill reaches the window
// only through them, so it never depends on the sheets themselves.

#include <QString>
#include <QVariant>

class DimensionEditor {
public:
    virtual ~DimensionEditor() = default;

    QString ID;               // the project's path: the window's key in coldims
    qint32 lngBillId = 0;     // the item on which the bill opened the window
    QVariant varBillBookmark; // the bill grid's row whose item the window shows

    // Loads the window (when it is not loaded yet) and makes it visible.
    virtual void Show() = 0;
    // Shows the bill's current item.
    virtual void LoadData() = 0;
    // Writes a changed dimension total and description back to the bill's current item.
    virtual void UpdateBillQuant() = 0;
    virtual void BringWindowToTop() = 0;
    // The busy flag that the bill clears after it moved the window to its new row.
    virtual void SetProcessing(bool busy) = 0;
    // Unloads the window (writing back first); nothing when it is not loaded. The object stays registered.
    virtual void Unload() = 0;
    virtual bool Loaded() const = 0;

    // While its And On window is open (AndOnActive): the code the bill's row change shows as the item anded
    // from, and a click in the bill bringing that window to the front. Nothing when it is not open.
    virtual void AndOnSetFrom(const QString& code) = 0;
    virtual void AndOnBringToFront() = 0;
    // While its and-on side-cast window is open: the column choices follow the bill's current item.
    virtual void AndOnSidecastEnableRadioButtons() = 0;
};

// The windows keyed by project path, letter case ignored; position 1 is the current project's.
class DimensionEditors {
public:
    virtual ~DimensionEditors() = default;
    virtual int Count() const = 0;
    // The window at a 1-based position or under a key; nullptr and `err` set when there is none.
    virtual DimensionEditor* Item(int position, int* err = nullptr) const = 0;
    virtual DimensionEditor* Item(const QString& key, int* err = nullptr) const = 0;
    // A new window (not loaded) whose ID is `vID`, registered under that key; nullptr and the duplicate-key
    // error when the key is registered already.
    virtual DimensionEditor* Add(const QString& vID, int* err = nullptr) = 0;
    // Unregisters the window (it is not unloaded): 0 or the invalid-call error.
    virtual int Remove(const QString& vID) = 0;
    // Drops every entry; the windows are not unloaded.
    virtual void Clear() = 0;
};
