#pragma once
// The rate build-up window: one item's rate lines (grdRate) and rate (grdItem) above a browser of the price
// book's resources and composites (SSTab1), with tools to delete a line, make a composite of the lines,
// choose or edit the price book and lay out the rate grid. The lines, their edits and the write-back on
// closing are the rate lines' own (RateLines); the window shows them and passes its events on.
//
// A bill item gets a new modeless window each time; a description library item uses one modal window.

#include "core/AppWindows.h"
#include "platform/ui/UnloadingWindow.h"
#include "rates/PriceBookBrowser.h"
#include "rates/PriceBookItems.h"
#include "rates/RateLines.h"

#include <QMainWindow>
#include <QRect>
#include <QStringList>
#include <memory>
#include <optional>

class QTabWidget;
namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
class PendingEdit;
} // namespace grid

// Where the window's parts go, in twips, for an outer size of `width` × `height`; a window lower than 1500
// twips is given 1500.
struct BuildRateLayout {
    int height = 0;
    QRect grdItem;
    QRect grdRate;
    QRect SSTab1;
    int listHeight = 0; // the eight browser lists, each tab's lists side by side at top 420
};
BuildRateLayout LayoutBuildRate(int width, int height);

class frmBuildRate : public ui::UnloadingWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit frmBuildRate(QWidget* parent = nullptr);
    ~frmBuildRate() override;

    // The item and its document (ID, conData, lngBillId, strRateType, xRate) and its lines.
    RateLines rates;
    QString strItemDesc;
    QString strItemUnits;

    // The set-up, run once before the window is shown; false when it must not be shown (no price book, said).
    bool SetupResRate();
    // Puts the item's description and unit into grdItem.
    void LoadItemGrid();
    // Whether the collection holds the key.
    static bool KeyExists(const QStringList& collection, const QString& key);

    // Events, also called by tests.
    void Form_Activate();
    void Form_Resize();
    void Form_Click();
    void SSTab1_Click(int previousTab);
    void ActiveBar21_ToolClick(const QString& key);
    void grdRate_KeyDown(int& key, Qt::KeyboardModifiers shift);
    void CategoryMouseDown(PriceBookBrowser& browser, int level, grid::Grid* list, const QPoint& pos);
    void EntryMouseDown(grid::Grid* list, const QPoint& pos);
    void grdDetails_MouseUp(Qt::MouseButton button, const QPoint& pos);
    void grdCompDetails_Click();
    void CategoryDblClick(int level);

    bars::ActiveBar* ActiveBar21 = nullptr;
    grid::Grid* grdItem = nullptr;
    grid::Grid* grdRate = nullptr;
    QTabWidget* SSTab1 = nullptr;
    grid::Grid* grdCat1 = nullptr;
    grid::Grid* grdCat2 = nullptr;
    grid::Grid* grdCat3 = nullptr;
    grid::Grid* grdDetails = nullptr;
    grid::Grid* grdCompCat1 = nullptr;
    grid::Grid* grdCompCat2 = nullptr;
    grid::Grid* grdCompCat3 = nullptr;
    grid::Grid* grdCompDetails = nullptr;

    // The browser's lists of the price book, one set per tab.
    PriceBookBrowser resources{BookTab::Resources};
    PriceBookBrowser composites{BookTab::Composites};

    // The price book's item drill-down (its list is grdLibrary, laid out nowhere; the tools "tTopLevel" and
    // "tDecrementLevel" and the list's double-click and Enter drive it).
    PriceBookItems items;
    grid::Grid* grdLibrary = nullptr;
    // Hides every column of the item list but Description, Units and Rate, in that order.
    void DefaultResLibLayout();

    // Asks "Add new detail resource?" and on Yes adds a placeholder under the chosen categories.
    void NewResource();
    // Where the pop-up of a right button released at `pos` on grdDetails shows, in screen pixels; nothing
    // when the point cannot be mapped to the screen.
    std::optional<QPoint> PopupPoint(const QPoint& pos) const;

protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Form_Load();
    void Form_Unload() override;
    bool QueryUnload() override;
    void MakePendingEdit();
    void MakeBands();
    void MakeGrids();
    void MakeRateColumns();
    void MakeBrowser();
    void CategoryBeforeColUpdate(grid::Grid* list, bool& cancel);
    void CategoryAfterColUpdate(int level, grid::Grid* list);
    void ReadPriceBook();
    void AddToComposites();
    void grdRate_BeforeColUpdate(int col, const QVariant& oldValue, bool& cancel);
    void grdRate_AfterColUpdate(int col);
    void MakeLibraryList();
    void LoadLibraryLevel();
    void ShowLibraryLevel();
    void LibraryDrillDown();
    void LibraryTopLevel();
    void LibraryLevelUp();
    void FocusLibraryList();
    void LibraryKeyDown(int& key, Qt::KeyboardModifiers shift);
    void LibraryMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);

    std::unique_ptr<grid::PendingEdit> pendingEdit_;
    QWidget* body_ = nullptr;
    bool activating_ = false;
    bool detailsDoubleClicked_ = false; // the next release on grdDetails ends a double click
    int libraryRemembered_ = 0;         // the item list's row last pressed
};

// A new build-up window on the item, loaded and set up, not shown (DocumentWindows::NewBuildRate); a library
// item's window writes its rate back through `library` when that window is open. Null, with `refused` set,
// when its set-up found no price book (said): no window is left to show.
frmBuildRate* NewBuildRateWindow(const BuildRateItem& item, DescLibraryLink* library = nullptr,
                                 bool* refused = nullptr);
