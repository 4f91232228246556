#pragma once
// The bill window: the MDI child of the main window that shows one open project. Created by colbills.Add
// with its ID set; its first showing loads it, and the load opens the project (BillOpen.h). While it exists
// the main window shows the project menu and toolbar. Its unload stores the window state and options in the
// project, saves the grid layouts, hands the bands back and releases the connections.

#include "bill/BillLowerGrid.h"
#include "bill/BillOpen.h"
#include "bill/BillUndo.h"
#include "bill/CloneRowFinder.h"
#include "bill/frmBill2Resort.h"
#include "platform/grid/PendingEdit.h"
#include "platform/ui/UnloadingWindow.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QMdiSubWindow;
class QProgressBar;
class QToolButton;
namespace grid {
class Grid;
struct Style;
} // namespace grid

class frmBill2 : public ui::UnloadingWindow<QWidget>, public BillOpenHost {
    Q_OBJECT
public:
    explicit frmBill2(QWidget* parent = nullptr);
    ~frmBill2() override;

    // ---- The members other parts of the program use ----
    void SetID(const QString& id) { d_.ID = id; }
    QString ID() const override { return d_.ID; }
    jet::ConnectionPtr conData() const override { return d_.conData; }
    jet::RecordsetPtr cData() const override { return d_.cData; }
    jet::RecordsetPtr RsClone() const override { return d_.RsClone; }
    QVariant varBookmark() const override { return d_.varBookmark; }
    QVariant BillGridBookmark() const override;
    jet::ConnectionPtr conLower() const { return d_.conLower; }
    jet::RecordsetPtr RsNetTotal() const { return d_.RsNetTotal; }
    jet::RecordsetPtr RsGtotal() const { return d_.RsGtotal; }
    jet::RecordsetPtr RsLower() const { return d_.RsLower; }
    BillData& Data() override { return d_; }
    const LevelFonts& Fonts() const { return d_.fonts; }

    // Re-reads the bill in sort order and puts the grid back on item `lngId` (0: the current one), in the
    // same column. A query that cannot be opened keeps the bill that was shown.
    void ResortBill(qint32 lngId = 0, int intRow = 0) override;
    void UpdateStatusBar() override;
    void SetRsTotal() override;
    void RefreshGrid() override;
    void ShowCurrentItem(const QString& column) override;
    void ShowProgressBar(bool visible) override;
    void SetProgress(int percent) override;
    // The bill grid's current row, selection and positioning.
    BillRows& Rows() override;

    // Adds a computed column at index 1 of the bill grid, keeping the grid's columns when it binds again.
    void AddColumn(const QString& caption);
    // Fills the value list of the bill grid's column `strColName` from the classification table.
    void SetupElements(const QString& strTableName, const QString& strColName);

    // ---- Re-sort and display (frmBill2Resort.cpp, frmBill2Display.cpp) ----
    // ResortBill that writes the item and the visible row it used back into the caller's variables.
    void ResortBillAt(qint32& lngId, int& intRow);
    // Shows the bill in entry order (ItemID) until the next re-sort; the result is an empty value.
    QVariant FNSortAsEntered();
    // Gives the bill grid the focus.
    void SetGridFocus();
    // The grid's computed cells, row styles and selection change (asked only for the rows it paints).
    void grdBill_UnboundColumnFetch(qint64 Bookmark, int Col, QVariant& Value);
    void grdBill_FetchRowStyle(qint64 Bookmark, grid::Style& RowStyle);
    void grdBill_SelChange(bool& Cancel);

    // ---- Life cycle ----
    // Makes the window visible: the first call loads it, which opens the project. False when the window
    // unloaded itself while loading (the open failed); the window is gone then.
    bool Show();
    // Closes the window: its held edit settled as a Close, then stores, saves and releases (Form_Unload),
    // and the window is deleted. A held edit the file refuses keeps the window open (said).
    void Unload();
    // Settles the row's held edit as `why` requires: written whole, dropped and said, or kept (said).
    grid::Settled SettleEdit(grid::EditEnd why);
    bool Loaded() const { return loaded_; }
    // The activation handler: the open at its first run (from the load), then the refresh. Non-zero when
    // the open failed (said already): the load then unloads the window.
    int Form_Activate();
    // Lays the grids and the strip out; does nothing while the window is busy.
    void Form_Resize();
    void PlaceControls(); // the grids and the strip between them, for the window's size
    // Closes the rate build-up window this window opened; nothing when there is none.
    void UnloadBuildRate();

    // ---- Editing in the bill grid (frmBill2Edit.cpp) ----
    // The rule of the edited column decides whether the grid accepts the cell, and may rewrite it.
    void grdBill_BeforeColUpdate(int ColIndex, const QVariant& OldValue, bool& Cancel);
    // The values that depend on the accepted cell, then the row written and the grid refreshed.
    void grdBill_AfterColUpdate(int ColIndex);
    // A row was written: the net total brought up to date.
    void grdBill_AfterUpdate();
    // Before the current cell moves: the dimension sheet's total written back, a refused rate edit written
    // again, a typed quantity committed.
    void grdBill_BeforeRowColChange(bool& Cancel);
    // The bill code in force for each level 0 to 6 (the lower library grid builds copied codes from it).
    std::array<QString, 7> BillCodes;
    // Lets the lower library grid join description-only entries to the current item; a cleared unit
    // clears it.
    bool MeasuredItemCopied = false;
    // True while the edit rules write the bill grid's row: they say its refusal, not the grid's handler.
    bool RulesWriteRow = false;

    // ---- The lower grid (made by the maker installed at start-up; nullptr without one) ----
    BillLowerGrid* LowerGrid();

    // ---- Item commands (frmBill2Items.cpp) ----
    // Those that return an int give 0, or the number of the error that ended them (text in LastErrorText).
    // Opens the dimension sheet on the current item and ticks the dimensions tool; only a beep on a
    // heading.
    int ShowDimensions();
    // Continues the current item's Primary Code from the code of the item above.
    void AsAbove();
    // Adds a row with the description `strItem` ("[PAGE BREAK]", "[BLANK PAGE]") above the current row.
    int InsertItem(const QString& strItem);
    // Copies the dimension rows and the quantity of item `lngSourceId` of the lower grid's project to item
    // `lngDestId` of the bill.
    int CopyDims(qint32 lngSourceId, qint32 lngDestId);
    // Opens the rate build-up of the item (after the plugged-rate question); failures are reported here.
    void BuildRate(qint32 lngBillId, const QString& strDescription, const QString& strUnits);
    // Do nothing (UpdateNetTotal), or read the bill's recordsets again (UpdateCalcs, UpdateBill); nothing in
    // the program calls them.
    void UpdateNetTotal() {}
    void UpdateCalcs();
    void UpdateBill();
    // Select every row, or the run of rows of the current row's group (whose first row MoveToGroupStart
    // makes current).
    void SelectAllRows();
    void SelectGroup();
    void MoveToGroupStart();

    // ---- Deletion and undo (frmBill2Undo.cpp) ----
    // The current item, after a question; the grid ends on the row that followed it.
    int DeleteSingleRow();
    // Every row selected in the bill grid, after one question.
    int DeleteMultipleRows();
    // Puts the most recently deleted item back; "Nothing to undo" when there is none.
    int Undo();
    // Shows or hides the window's title bar.
    void ShowTitle(bool bShow);

    // ---- The bill grid's other events (frmBill2Events.cpp) ----
    // Keeps the open tool windows on the current item and fills the empty sticky classification values.
    void grdBill_RowColChange();
    void grdBill_Click();
    // On the Quantity column opens the dimension sheet, on Net Rate or Gross Rate the rate build-up.
    void grdBill_DblClick();
    void grdBill_DragCell();
    // Makes the row under the pointer current, once per drag.
    void grdBill_DragOver(int y);
    // Takes a drop by the name of the control dragged from.
    void grdBill_DragDrop(const QString& source);
    // Delete deletes the selected rows.
    void grdBill_KeyDown(int& KeyCode);
    // A right click on a Quantity cell pastes the number on the clipboard.
    void grdBill_MouseUp(Qt::MouseButton Button);
    void grdBill_MouseMove();

    // ---- Controls ----
    grid::Grid* grdBill = nullptr; // the bill, bound to cData
    QFrame* Frame1 = nullptr;      // the strip between the grids
    QLabel* lblTot = nullptr;
    QLabel* lblTotal = nullptr; // the net total
    QToolButton* cmdTop = nullptr;
    QToolButton* cmdUpOne = nullptr;
    QToolButton* cmdDown = nullptr;
    QCheckBox* chkCopyItem = nullptr;
    QCheckBox* chkJoin = nullptr;
    QCheckBox* chkCopyRates = nullptr;
    QCheckBox* chkCopyQuants = nullptr;
    QCheckBox* chkItemOnly = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblLgrid = nullptr;     // the lower grid's source file
    grid::Grid* grdLib = nullptr;   // the lower grid: a description library
    grid::Grid* grdBill2 = nullptr; // the lower grid: another project (hidden until chosen)
    QProgressBar* ProgressBar1 = nullptr;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildControls();
    void Form_Load();
    void InitBillWindow();
    void Form_Unload() override;
    void StoreOptions();
    QWidget* Frame() const; // the MDI sub-window around the window, or the window itself
    QString WindowStateText() const;
    bool FullScreenChecked() const;
    void PlaceInMainWindow();
    // The bill grid's edit events to their handlers (frmBill2Edit.cpp).
    void ConnectEditHandlers();
    void ConnectDisplayHandlers(); // the bill grid's paint and selection events (frmBill2Display.cpp)
    void CommitQuantity();
    // The net total read from the file into its box, without letting other events run first.
    void ShowNetTotal();
    // After the bill was read again: the net total with it, unless the open or the unload is running.
    void ShowTotalOfReread();
    // The row's held edit (the cell being typed, the row's change, a rate edit the file refused) has one
    // owner that every way out settles (frmBill2Edit.cpp).
    void MakePendingEdit();
    bool QueryUnload() override;

    // ---- Steps of the open (BillOpenHost) ----
    void SetCopyRates(int value) override;
    void SetupGrids() override;
    void ShowBillGrid() override;
    void ShowLowerLibrary() override;
    void PrepareRefresh() override;
    void FormResize() override { Form_Resize(); }
    bool SettlingEdit() const override { return pendingEdit_ && pendingEdit_->Settling(); }

    // ---- The grid set-up at the open ----
    void DefaultBillLayout();
    void AddComputedColumns();
    void SetBillGridWidthToScreen();
    void SetupBillGridLayout();
    void SetupColumnRules();
    void SetupUnitsList();

    BillData d_;
    CloneRowFinder netTotalRow_, styleRow_; // the painted rows in RsNetTotal and RsClone
    QPointer<QMdiSubWindow> subWindow_;
    QPointer<QWidget> BuildRateWindow;
    bool loaded_ = false;
    bool placed_ = false;
    void ConnectItemHandlers(); // the bill grid's other events to their handlers (frmBill2Events.cpp)
    DeletedItemRing deletedItems_;
    std::unique_ptr<GridRows> rows_;
    std::unique_ptr<BillLowerGrid> lowerGrid_;
    std::unique_ptr<grid::PendingEdit> pendingEdit_;
    bool refusedNow_ = false; // a cell's write was refused (said) in the gesture under way
    qint16 remRow_ = 0;       // the visible row a double click on a rate keeps
};
