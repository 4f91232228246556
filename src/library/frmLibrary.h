#pragma once
// The description library window: an MDI child, shown maximised, that edits one library file a level at a
// time in the grid TDBGDlib, with its own toolbar and menus (ActiveBar21). The library's rules are the
// windowless DescLibrary's; the window binds the grid, lays it out and passes its events on. It and the
// bill window are never open together; while it is open the main window's band barMain is hidden.

#include "core/AppWindows.h"
#include "core/HeldEdits.h"
#include "library/DescLibrary.h"
#include "platform/ui/UnloadingWindow.h"
#include "rates/DescLibraryLink.h"

#include <QMainWindow>
#include <QPointer>

class QMdiSubWindow;
namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
}

// Where the grid and toolbar go for a window of `width` × `height` twips on a screen `screenHeight` twips
// high: the resize rule. `bandVisible`: band bndMain shows; `captionEmpty`: the title bar was removed.
struct LibraryLayout {
    int gridWidth = 0;
    int gridHeight = 0;
    int toolbarWidth = 0;
    bool moved = false; // the window itself moved to the lower half of the screen
    int left = 0, top = 0, height = 0;
};
LibraryLayout ComputeLibraryLayout(int width, int height, int screenHeight, bool bandVisible,
                                   bool captionEmpty);

class frmLibrary : public ui::UnloadingWindow<QMainWindow>, public LibraryView, public DescLibraryLink {
    Q_OBJECT
public:
    explicit frmLibrary(QWidget* parent = nullptr);
    ~frmLibrary() override;

    DescLibrary lib{*this};
    QString& ID = lib.ID;

    bars::ActiveBar* ActiveBar21 = nullptr;
    grid::Grid* TDBGDlib = nullptr;

    // Shows the window (in the main window's MDI area when there is one) and runs its opening. False when
    // it closed itself meanwhile (the library could not be opened).
    bool Show();
    // Closes the window (and its MDI frame).
    void Unload();
    void Form_Activate();
    void Form_Resize();
    void ActiveBar21_ToolClick(const QString& key);
    // The default layout of TDBGDlib, used when tables.def holds none for it.
    void SetDefaultLayout();
    // -1 shows the title bar with the caption "LIBRARY - " + the library's path; anything else removes it.
    void ShowTitle(int flag);
    void ShowAll() {}
    void CopyLibItem() {}
    // The current item of the bill window under `key` copied in with its headings.
    void CopyItemsFromBill(const QString& key);

    // The last message the held edit said, for tests.
    QString HeldEditMessage() const { return edits_.LastMessage(); }

    // Grid events, also called by tests.
    void TDBGDlib_DblClick();
    void TDBGDlib_KeyDown(int& key);
    void TDBGDlib_BeforeColUpdate(int col, bool& cancel);
    void TDBGDlib_RowColChange();
    void TDBGDlib_DragDrop(const QString& source);

    // ---- LibraryView ----
    void ShowRows(const jet::RecordsetPtr& rs) override;
    void LevelShown() override;
    void ApplyFonts() override;
    bool CommitEdit() override;
    void WentDown() override;
    void NewRowShown() override;
    int WriteUse(const jet::RecordsetPtr& rows, const QString& code) override;
    int ClearRateAndUnits(const jet::RecordsetPtr& rows) override;
    bool BuildRate(const BuildRateItem& item) override;

    // ---- DescLibraryLink ----
    void UpgradeLibrary() override;
    void RequeryItems() override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void MakeBands();
    void MakeGrid();
    void FillUnitsList();
    // The window made 0.95 of the screen wide before the default layout is applied.
    void WidenForDefaultLayout();
    void SetTypingColumn();
    bool QueryUnload() override;
    void Form_Unload() override;
    QWidget* Frame() const;

    // The row typed in: written whole, kept (said) for another try or Esc, on every way out.
    HeldEdits edits_;
    QPointer<QMdiSubWindow> subWindow_;
    bool Activated = false;
    bool loading_ = false;
    bool closedWhileLoading_ = false;
    bool titleRemoved_ = false; // ShowTitle took the title bar away
};

// The library window of DocumentWindows: one window, made anew for each library (error 364 when it unloaded
// itself while loading); unloaded when one is open.
WindowFailure ShowLibraryWindow(const QString& path);
void UnloadLibraryWindow();
