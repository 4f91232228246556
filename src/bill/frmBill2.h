#pragma once
// The bill window: the MDI child of the main window that shows one open project. Created by colbills.Add
// with its ID set; its first showing loads it, and the load opens the project (BillOpen.h). While it exists
// the main window shows the project menu and toolbar. Its unload stores the window state and options in the
// project, saves the grid layouts, hands the bands back and releases the connections.

#include "bill/BillOpen.h"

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
}

class frmBill2 : public QWidget, public BillOpenHost {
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
    void ShowProgressBar(bool visible) override;
    void SetProgress(int percent) override;

    // Adds a computed column at index 1 of the bill grid, keeping the grid's columns when it binds again.
    void AddColumn(const QString& caption);
    // Fills the value list of the bill grid's column `strColName` from the classification table.
    void SetupElements(const QString& strTableName, const QString& strColName);

    // ---- Life cycle ----
    // Makes the window visible: the first call loads it, which opens the project. False when the window
    // unloaded itself while loading (the open failed); the window is gone then.
    bool Show();
    // Closes the window: stores, saves and releases (Form_Unload), then the window is deleted.
    void Unload();
    bool Loaded() const { return loaded_; }
    bool IsUnloaded() const { return unloaded_; }
    // The activation handler: the open at its first run (from the load), then the refresh.
    void Form_Activate();
    // Lays the grids and the strip out; does nothing while the window is busy.
    void Form_Resize();
    // Closes the rate build-up window this window opened; nothing when there is none.
    void UnloadBuildRate();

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
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildControls();
    void Form_Load();
    void InitBillWindow();
    void Form_Unload();
    void StoreOptions();
    QWidget* Frame() const; // the MDI sub-window around the window, or the window itself
    QString WindowStateText() const;
    bool FullScreenChecked() const;
    void PlaceInMainWindow();

    // ---- Steps of the open (BillOpenHost) ----
    void SetCopyRates(int value) override;
    void SetupGrids() override;
    void ShowBillGrid() override;
    void ShowLowerLibrary() override;
    void PrepareRefresh() override;
    void FormResize() override { Form_Resize(); }

    // ---- The grid set-up at the open ----
    void DefaultBillLayout();
    void AddComputedColumns();
    void SetBillGridWidthToScreen();
    void SetupBillGridLayout();
    void SetupColumnRules();
    void SetupUnitsList();

    BillData d_;
    QPointer<QMdiSubWindow> subWindow_;
    QPointer<QWidget> BuildRateWindow;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool placed_ = false;
};
