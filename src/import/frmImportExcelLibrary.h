#pragma once
// "Import Excel Library": the three-page wizard that names an Excel workbook laid out as a description
// library and the library file to make from it, runs the import while a row number counts up, and says when
// it is complete. The import itself is ExcelLibraryImport's.

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmImportExcelLibrary : public QDialog {
    Q_OBJECT
public:
    explicit frmImportExcelLibrary(QWidget* parent = nullptr);

    int CurrentStep() const { return step_; }
    // Lays the wizard out for page `s` (0 files, 1 import, 2 completion); moving forward processes the page.
    void SetCurrentStep(int s);

    void cmdNext_Click();
    void cmdBack_Click();
    void cmdStep1_BrowseExcel_Click();
    void cmdStep1_BrowseDunvary_Click();
    // Shows the workbook's first sheet so that a column can be pointed at.
    void SwitchToExcel(int column);

    // The unexpected-error question, with the details on Yes.
    static void ShowUnexpectedError(int number, const QString& description, const QString& source);

    QLineEdit* txtStep1_ExcelFilePath = nullptr;
    QLineEdit* txtStep1_DunvaryFilePath = nullptr;
    QPushButton* cmdStep1_BrowseExcel = nullptr;
    QPushButton* cmdStep1_BrowseDunvary = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblInstructions = nullptr;
    QLabel* lblProgressStatus = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblPassedOver = nullptr; // on the completion page: the columns not read and the odd rows
    QFrame* fraSteps[3] = {};

private:
    void BuildPage0();
    void BuildPage1();
    void BuildPage2();
    void ProcessStep();
    // The checks before the import; false (and the page back) when it may not start.
    bool ValidatePaths(const QString& excelPath, const QString& libraryPath);
    bool ImportXLlib(const QString& sourceFile, const QString& destFile);
    void SetBusy(bool busy);
    void GoBack();

    int step_ = 0;
    int switchColumn_ = 0; // the column given to SwitchToExcel, kept as it was given
};

// tImportXLlibrary: the wizard shown modally.
void frmImportExcelLibrary_Show();
