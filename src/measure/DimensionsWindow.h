#pragma once
// What the dimension sheet asks of the window that shows it: the column grid's pending edit, selection,
// current column and refresh, the sheet grid's binding and cursor, the status bar, and the window steps of
// the unload. The window implements it; HeadlessDimensionsWindow stands in where there is no window (tests,
// the test driver, the benchmark) and keeps what a window would show.

#include "platform/jet/Jet.h"

#include <QList>
#include <QStringList>

class DimensionsWindow {
public:
    virtual ~DimensionsWindow() = default;

    // ---- Column grid (bound to the sheet's cCalcs; its rows are known by cCalcs' bookmarks) ----
    // The column grid holds an edit not yet written to cCalcs; CommitGridEdit writes it, false when the file
    // refused it (said; the grid keeps the edit).
    virtual bool GridEditPending() const = 0;
    virtual bool CommitGridEdit() = 0;
    // The selected rows, in the order they were selected.
    virtual QList<jet::Recordset::Bookmark> GridSelection() const = 0;
    virtual void SelectGridRow(jet::Recordset::Bookmark row) = 0;
    virtual void ClearGridSelection() = 0;
    virtual int GridCol() const = 0;
    virtual void SetGridCol(int col) = 0;
    // Binds the column grid to cCalcs with columns "B" and "C" shown or hidden.
    virtual void BindGrid(bool showB, bool showC) = 0;
    // Reads cCalcs again and repaints.
    virtual void RefreshColumnGrid() = 0;

    // ---- Dimension-paper sheet (over the sheet array) ----
    virtual void BindSheet() = 0;
    // The sheet grid's current line (0-based, -1 when none) and column.
    virtual int SheetRow() const = 0;
    virtual int SheetCol() const = 0;
    virtual void SetSheetCell(int row, int col) = 0;

    // ---- The window ----
    // The status bar's panels changed (the sheet's StatusText1 and StatusText2).
    virtual void ShowStatus() = 0;
    virtual void Beep() = 0;
    // A fault in what the user just typed: a beep, and `text` in a box over the window.
    virtual void SayTypedFault(const QString& text) = 0;
    // Lets the window system deliver pending events.
    virtual void Yield() = 0;

    // ---- The window's own steps of the unload, in the order the unload calls them ----
    virtual void UnloadSteelWindow() = 0;
    virtual void SaveLayoutAndPlace() = 0;
    virtual void UnloadAndOnSidecastWindow() = 0;
    virtual void UncheckDimensionsTool() = 0;
};

// A window that is not there: it keeps the selection, cursor and column a window would hold, counts beeps,
// keeps the faults it would say, and records the unload's window steps by name.
class HeadlessDimensionsWindow : public DimensionsWindow {
public:
    bool GridEditPending() const override { return editPending; }
    bool CommitGridEdit() override {
        editPending = false;
        return true;
    }
    QList<jet::Recordset::Bookmark> GridSelection() const override { return selection; }
    void SelectGridRow(jet::Recordset::Bookmark row) override {
        if (!selection.contains(row)) selection << row;
    }
    void ClearGridSelection() override { selection.clear(); }
    int GridCol() const override { return gridCol; }
    void SetGridCol(int col) override { gridCol = col; }
    void BindGrid(bool b, bool c) override {
        showB = b;
        showC = c;
    }
    void RefreshColumnGrid() override {}
    void BindSheet() override {}
    int SheetRow() const override { return sheetRow; }
    int SheetCol() const override { return sheetCol; }
    void SetSheetCell(int row, int col) override {
        sheetRow = row;
        sheetCol = col;
    }
    void ShowStatus() override {}
    void Beep() override { ++beeps; }
    void SayTypedFault(const QString& text) override {
        ++beeps;
        said << text;
    }
    void Yield() override {}
    void UnloadSteelWindow() override { steps << QStringLiteral("steel"); }
    void SaveLayoutAndPlace() override { steps << QStringLiteral("layout"); }
    void UnloadAndOnSidecastWindow() override { steps << QStringLiteral("andonsidecast"); }
    void UncheckDimensionsTool() override { steps << QStringLiteral("tool"); }

    bool editPending = false;
    QList<jet::Recordset::Bookmark> selection;
    int gridCol = 0;
    bool showB = true, showC = true;
    int sheetRow = -1, sheetCol = 2;
    int beeps = 0;
    QStringList said;
    QStringList steps;
};
