#pragma once
// The Options dialog "Options": per-user preferences (default folders, library font, check boxes, coding
// scheme) and the configuration database's units, bill fonts, auto-correct pairs and classification lists.
// A child window of the main window, not modal. Every change is stored as it is made; only the coding
// scheme waits for the window to close. It works on ConfigConnection.
//
// The main window opens it with ShowOptions(mdiArea); standalone (tests) construct it and show() it.

#include "platform/jet/Jet.h"
#include "platform/prompt/CommonDialog.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QMdiArea;
class QPushButton;
class QRadioButton;
class QTabWidget;
class GridNewRow;
class HeldEdits;

namespace grid {
class Grid;
}

class frmOptions2 : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs its load sequence (settings shown, units, bill fonts and auto-correct pairs
    // opened and bound).
    explicit frmOptions2(QWidget* parent = nullptr);
    ~frmOptions2() override;

    QTabWidget* SSTab1 = nullptr;
    // Tab 0: the four folders, index 0 to 3 (DefBills, DefTemplates, DefDlibs, Defreslibs).
    std::array<QLabel*, 4> lblFolder{};
    std::array<QPushButton*, 4> cmdModify{};
    // Tab 1.
    grid::Grid* TDBGDims = nullptr;
    // Tab 2.
    grid::Grid* TDBGBillFonts = nullptr;
    QLabel* lblLibFontName = nullptr;
    QLabel* lblLibFontSize = nullptr;
    QPushButton* cmdModFont = nullptr;
    // Tab 3.
    QCheckBox* chkAutoDeDup = nullptr;
    QCheckBox* chkSortAfterAdd = nullptr;
    QRadioButton* optFull = nullptr;
    QRadioButton* optSimple = nullptr;
    QRadioButton* optLetterFirst = nullptr;
    QRadioButton* optNumeric = nullptr;
    QCheckBox* chkExcelMultiLine = nullptr;
    QCheckBox* chkAutoLevel = nullptr;
    QCheckBox* chkAutoBackup = nullptr;
    QComboBox* cboTonnesDp = nullptr;
    // Tab 4.
    grid::Grid* TDBGAutoC = nullptr;
    QPushButton* cmdDeleteAuto = nullptr;
    // Tabs 5 to 12, in the order of options::ListTabs().
    std::array<grid::Grid*, 8> listGrids{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    // The window's own common dialog (font dialogs).
    ui::CommonDialog CommonDialog1;

    // The line where a new row of an addable grid (units, auto-correct, lists) is typed.
    GridNewRow* NewRowOf(grid::Grid* g) const;
    // The window's own recordsets.
    jet::RecordsetPtr UnitsRs() const { return rsUnits_; }
    jet::RecordsetPtr BillFontsRs() const { return rsBillFonts_; }
    jet::RecordsetPtr AutoCorrectRs() const { return rsAutoC_; }

    void cmdModify_Click(int index);
    void cmdModFont_Click();
    void cmdDeleteAuto_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* BuildFoldersTab();
    QWidget* BuildUnitsTab();
    QWidget* BuildFontsTab();
    QWidget* BuildPreferencesTab();
    QWidget* BuildAutoCorrectTab();
    QWidget* BuildListTab(int index);
    QWidget* GridWithNewRow(grid::Grid* g);
    void ConnectHandlers();
    void HoldEdits();

    void Form_Load();
    void LoadUnits();
    void LoadBillFonts();
    void LoadAutoCorrect();
    void SSTab1_Click(int index);
    void TDBGDims_BeforeColUpdate(grid::Grid* g, bool& cancel);
    void TDBGDims_AfterColUpdate();
    void UnitsCellStored();
    void UnitsRowAdded();
    void TDBGBillFonts_ButtonClick(int col);
    void DeleteSelectedRows(grid::Grid* g);
    void CommitNewRows(int tab);
    void CloseWindow();

    jet::RecordsetPtr rsUnits_;
    jet::RecordsetPtr rsBillFonts_;
    jet::RecordsetPtr rsAutoC_;
    std::vector<GridNewRow*> newRows_;
    std::unique_ptr<HeldEdits> edits_;
    int shownTab_ = 0;
    bool closed_ = false;
};

// Opens the Options dialog in the main window's MDI area (a top-level window when `area` is null), or brings
// the open one forward. The window is released when it closes.
frmOptions2* ShowOptions(QMdiArea* area);
