#pragma once
// The dimension window: the bill's current item's dimension rows as a column grid (TDBGridData) or as a
// dimension-paper sheet (TDBGrid1), chosen by the project's DimStyle, with the item's description above and
// its total in the status bar. It stays above every other window and follows the bill's current item. The
// rows, their totals, the write-back and the unload's data steps are the DimensionSheet's; the window shows
// them and passes its tools and events on.
//
// The object exists from the project's opening (coldims.Add); its controls are made the first time it loads.

#include "core/DimensionEditors.h"
#include "measure/ColumnGridEditing.h"
#include "measure/DimensionSheet.h"
#include "measure/DimensionsWindow.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <memory>

class frmAndOn;
class frmAndOnSidecast;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
class PendingEdit;
} // namespace grid

// Sizes of the two grids and the description frame for an outer size of `width` × `height` twips; a grid
// height of 0 or less is left as it was (0 here).
struct DimensionsLayout {
    int sheetWidth = 0;
    int sheetHeight = 0;
    int gridWidth = 0;
    int gridHeight = 0;
    int descWidth = 0; // the frame; the box inside is 0.95 of it
};
DimensionsLayout LayoutDimensions(int width, int height);

class frmDimensions : public QMainWindow, public DimensionEditor, public DimensionsWindow {
    Q_OBJECT
public:
    explicit frmDimensions(QWidget* parent = nullptr);
    ~frmDimensions() override;

    // The item's rows and totals (cCalcs, RsTotal, RsLineTotal, strUnits, blnProcessing).
    DimensionSheet sheet;
    // The column grid's editing rules (its events are passed there).
    ColumnGridEditing editing;
    QVariant varBookmark; // the column grid's row kept across a reload

    // ---- What the bill asks of the window ----
    void Show() override;
    void LoadData() override;
    void UpdateBillQuant() override;
    void BringWindowToTop() override;
    void SetProcessing(bool busy) override { sheet.blnProcessing = busy; }
    void Unload() override;
    bool Loaded() const override { return loaded_; }
    void AndOnSetFrom(const QString& code) override;
    void AndOnBringToFront() override;
    void AndOnSidecastEnableRadioButtons() override;

    // ---- Events and tools, also called by tests ----
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void Form_Paint();
    void SetGridFocus();
    void lblDesc_Click();
    void ActiveBar21_ToolClick(const QString& key);
    // Adds a column at index 1 of `grd` with the given caption (unused by the program; kept for the grid
    // layouts that name it).
    static void AddColumn(grid::Grid& grd, const QVariant& caption);

    bars::ActiveBar* ActiveBar21 = nullptr;
    QGroupBox* fraDesc = nullptr;
    QPlainTextEdit* lblDesc = nullptr;
    grid::Grid* TDBGridData = nullptr;
    grid::Grid* TDBGrid1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* StatusPanel2 = nullptr;

    // ---- DimensionsWindow ----
    bool GridEditPending() const override;
    bool CommitGridEdit() override;
    QList<jet::Recordset::Bookmark> GridSelection() const override;
    void SelectGridRow(jet::Recordset::Bookmark row) override;
    void ClearGridSelection() override;
    int GridCol() const override;
    void SetGridCol(int col) override;
    void BindGrid(bool showB, bool showC) override;
    void RefreshColumnGrid() override;
    void BindSheet() override;
    int SheetRow() const override;
    int SheetCol() const override;
    void SetSheetCell(int row, int col) override;
    void ShowStatus() override;
    void Beep() override;
    void SayTypedFault(const QString& text) override;
    void Yield() override;
    void UnloadSteelWindow() override;
    void SaveLayoutAndPlace() override;
    void UnloadAndOnSidecastWindow() override;
    void UncheckDimensionsTool() override;

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void MakeControls();
    void MakeBand();
    void MakeColumnGrid();
    void TDBGridData_KeyDown(int& key);
    // Writes the row typed in through the pending edit before a key acts on it: false when the file
    // refused it (said; the row stays held).
    bool SettleRow();
    void TDBGridData_SelChange();
    // A key in the column grid's cell editor; true when it was handled here.
    bool EditorKey(QKeyEvent* e);
    void MakeSheetGrid();
    void ShowView(bool grid);
    void ShowSheetFromData();
    void FollowBill(bool backToAskedRow);
    void tAdd();
    // The last of A, B and C that the item's unit shows.
    int LastDimensionColumn() const;
    void tInsert();
    void tAndOn();
    // The item's rows and total as an And On left them.
    void ShowRowsAnded();
    void tToggle();
    void tConstant();
    void tAndOnSidecast();
    void tLayout();
    void tAndOnSteel();
    // The sheet's unload; false (said) when the window `mayStay` and the bill refused the item's quantity.
    bool DataUnload(bool mayStay);
    // The column grid's refused rows said in words, and its held edit (a cell still being typed, a row the
    // file refused) given one owner that every way out settles: Close and the X write it whole or keep the
    // window open with it (said); the bill's closing writes it or drops it (said).
    void SayRefusedRows(grid::Grid* g);
    QString GridFile() const; // the file the column grid writes

    std::unique_ptr<grid::PendingEdit> pendingEdit_;
    jet::Error* quietRefusal_ = nullptr;       // while the held edit is written: its refusal, unsaid
    bool refusedNow_ = false;                  // a row was refused in the gesture under way
    QPointer<frmAndOn> andOn_;                 // while the And On window is open
    QPointer<frmAndOnSidecast> andOnSidecast_; // while the and-on side-cast window is open
    bool loaded_ = false;
    // The user has put the sheet grid's cursor on a line (a click or a key) since the sheet was drawn, or
    // code has placed it: the sheet shows no current line, so the one a fresh binding makes current is
    // no line the user meant.
    bool sheetLineChosen_ = false;
    bool unloading_ = false;
    bool activating_ = false;
};

// What start-up and document opening need of the dimension windows: coldims made empty, or made when a bill
// window is added before start-up made it.
void CreateDimensionCollection();
void EnsureDimensionCollection();
