#pragma once
// "Excel Import Map": the four-page wizard that turns a workbook's bill into a new project through
// clsImport: the files, heading row and worksheet; the eight fields' columns (guessed from the headings,
// or pointed at in the sheet); the import's progress; completion, shown only after a successful import.

#include "import/clsImport.h"
#include "platform/prompt/CommonDialog.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace excel {
class SheetViewer;
}

class frmExcelImportMap : public QDialog, private ImportSheetView {
    Q_OBJECT
public:
    explicit frmExcelImportMap(QWidget* parent = nullptr);
    ~frmExcelImportMap() override;

    int CurrentStep() const { return currentStep_; }
    // Lays the wizard out for page `step` (0 to 3); a page after the one shown is processed on entering.
    void SetCurrentStep(int step);

    clsImport* xlImport = nullptr;
    QWidget* fraSide = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblInstructions = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdCancel = nullptr;
    std::array<QWidget*, 4> fraSteps{};
    QLineEdit* txtStep1_ExcelFilePath = nullptr;
    QLineEdit* txtStep1_DunvaryFilePath = nullptr;
    QPushButton* cmdStep1_BrowseExcel = nullptr;
    QPushButton* cmdStep1_BrowseDunvary = nullptr;
    QComboBox* cboStep1_HeaderRow = nullptr;
    QLineEdit* txtWorksheet = nullptr;
    QCheckBox* chkRatesOnly = nullptr;
    std::array<QComboBox*, 8> cboStep2_Fields{};
    std::array<QPushButton*, 9> cmdSwitchToExcel{}; // 0 to 7 the fields, 8 the heading row
    QLabel* lblProgressStatus = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblSummary = nullptr; // the completion page's account of what was imported
    ui::CommonDialog CommonDialog1;

    // The field list the sheet's selection goes to: the switch button pressed last (-1 before any).
    int SwitchIndex() const { return switchIndex_; }
    // The sheet's view, a window of its own over the wizard (null until a switch button showed it).
    excel::SheetViewer* Viewer() const;

private:
    void BuildSide();
    void BuildPage0();
    void BuildPage1();
    void BuildPages2And3();
    void ProcessStep(int step);
    bool EnterMapping();
    void RunImport();
    void FillFieldLists();
    int WorksheetNumber() const; // the Worksheet box's leading number (0: none)
    void BrowseExcel();
    void BrowseDunvary();
    void SwitchToExcel(int index);
    void SelectionChanged(int row, int column);
    void ProgressUpdate(int percent, const QString& status);
    void LeaveSheetOfPage(int page);
    void ReturnSheetOfPage(int page);
    void PresentSheet(const excel::Worksheet& sheet, const QString& title) override;
    void RefillSheet(const excel::Worksheet& sheet) override;
    void CloseSheet() override;

    int currentStep_ = -1;
    int switchIndex_ = -1;
    // A child of the wizard, so that a modal wizard lets the user work in it; the wizard may delete it first.
    QPointer<excel::SheetViewer> viewer_;
    int viewerPage_ = -1;         // the page whose switch button showed the view: it goes and comes with it
    bool viewerLeftOpen_ = false; // the view was open when its page was left
    // The fields' columns the user chose (in the list or in the sheet) and the sheet they were chosen on
    // (the workbook's path and the worksheet's number): they outlast Back and Next on that sheet.
    clsImport::FieldPicks picks_;
    QString picksSheet_;
};

// The tool tImportExcel: the wizard loaded and shown modally over the main window.
void frmExcelImportMap_Show();
