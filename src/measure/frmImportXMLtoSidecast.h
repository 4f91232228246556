#pragma once
// The markup window ("Dim from File"): the markups of the file MarkupFilePath listed by subject, the chosen
// ones made into side casts of the open project with Add to Sidecasts. Modeless and on top; loading it sets
// MarkupImportOpen, through which the bill keeps the markup dimension window on its current item. The work is
// MarkupSideCasts'.

#include "bill/MarkupWindows.h"
#include "measure/MarkupSummary.h"
#include "platform/ui/UnloadingWindow.h"

#include <QMainWindow>

class QCheckBox;
class QPushButton;
namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
}

class frmImportXMLtoSidecast : public ui::UnloadingWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit frmImportXMLtoSidecast(QWidget* parent = nullptr);
    ~frmImportXMLtoSidecast() override;

    // The load steps: placed and put on top, the file read into the list, the flag set.
    void Form_Load();
    // The unload steps, then the window goes.
    void Unload();
    // Add to Sidecasts: the selected markups (or the current one) made into side casts, then "Finished".
    void AddToSidecasts();
    // The message for a summary exported without subjects; then the window closes.
    void ShowNoSubject();

    bars::ActiveBar* ActiveBar31 = nullptr;
    grid::Grid* grdFile = nullptr;
    QPushButton* cmdAndOn = nullptr;
    QCheckBox* chkOverwrite = nullptr;
    QList<MarkupRow> markups;

private:
    void Form_Unload() override;
};

// tImportXML: the loaded window made visible, or the window loaded (reading MarkupFilePath) and shown.
void frmImportXMLtoSidecast_Show();
// The loaded markup window, or null.
frmImportXMLtoSidecast* MarkupImportWindow();
// What the bill window asks of the markup windows; the program installs one.
class SidecastMarkupWindows : public MarkupWindows {
public:
    void FNSetupDims(qint32 itemId) override;
    void AssignXdims() override;
    void UnloadAll() override;
};
