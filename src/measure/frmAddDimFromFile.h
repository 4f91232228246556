#pragma once
// The markup dimension window ("Dim from File"): the markups of the file MarkupFilePath above, the bill's
// current item's dimension rows below; measurements anded on into a chosen column, rows edited, deleted and
// taken back. The bill's row change loads it without showing it and keeps it on the current item while
// MarkupImportOpen is set. The work is MarkupDimensions'.

#include "measure/MarkupDimensions.h"
#include "platform/ui/UnloadingWindow.h"

#include <QMainWindow>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
}

class frmAddDimFromFile : public ui::UnloadingWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit frmAddDimFromFile(QWidget* parent = nullptr);
    ~frmAddDimFromFile() override;

    // The load steps: placed and put on top, the file read, the bill's current item shown, the flag set.
    void Form_Load();
    // The unload steps, then the window goes.
    void Unload();

    // The item's rows loaded (0: none, the rows grid hidden). Returns 0.
    int FNSetupDims(qint32 id);
    // The rows shown in the rows grid with the item total.
    void AssignXdims();

    // The toolbar's and the button's commands.
    void AndOnMeasurements();
    void DeleteCalculation();
    void UndoDeletedDim();

    QString PanelText() const;

    MarkupDimensions dims;
    bars::ActiveBar* ActiveBar31 = nullptr;
    grid::Grid* grdFile = nullptr;
    grid::Grid* grdDims = nullptr;
    QRadioButton* optDim[4] = {};
    QCheckBox* chkOverwrite = nullptr;
    QCheckBox* chkIncludeComments = nullptr;
    QPushButton* cmdAndOn = nullptr;
    QStatusBar* StatusBar1 = nullptr;

private:
    void ActiveBar31_ToolClick(const QString& key);
    // The window's choices handed to the work, and its results shown.
    void TakeChoices();
    void ShowResults();
    void ShowRows();
    void Form_Unload() override;

    QLabel* panel1_ = nullptr;
    bool showing_ = false;
};

// The one markup dimension window, loaded (hidden) on first use.
frmAddDimFromFile* AddDimFromFileWindow();
// The loaded window, or null.
frmAddDimFromFile* LoadedAddDimFromFileWindow();
// Unloads it where it is loaded.
void UnloadAddDimFromFileWindow();
