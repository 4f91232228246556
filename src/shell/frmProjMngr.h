#pragma once
// The project manager: the small start window inside the main window that offers a new bill or opening a
// document, with the recent files one double-click away. It closes itself after any choice; the command
// handler, NewBill and the resource library editor close it too (by its name, "frmProjMngr").

#include "platform/prompt/CommonDialog.h"
#include "platform/ui/UnloadingWindow.h"

#include <QWidget>
#include <array>

class QFrame;
class QGroupBox;
class QListWidget;
class QMdiArea;
class QPushButton;
class QRadioButton;

class frmProjMngr : public ui::UnloadingWindow<QWidget> {
    Q_OBJECT
public:
    // The options, by index of optOpen.
    enum { kNewBill = 0, kNewDescLib = 1, kNewResLib = 2, kOpenExisting = 3 };

    // A new project manager, loaded (Form_Load has run) as a child of the MDI area, or as a window of its own
    // when `area` is null; not shown yet.
    static frmProjMngr* Load(QMdiArea* area);
    // What start-up asks of it (StartupWindows::ShowProjectManager): loaded in the main window's MDI area and
    // shown.
    static frmProjMngr* ShowIn(QMdiArea* area);

    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 4> optOpen{};
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QListWidget* lstRecent = nullptr; // row 0 "More Files...", then the recent files
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdCancel = nullptr;
    ui::CommonDialog CommonDialog1; // the window's own open dialog

    // Set when an opening starts; while it is set, Open does nothing.
    bool Busy() const { return blnBusy; }

    void FitAndCentre();
    void optOpen_Click(int Index);
    void cmdOpen_Click();
    void cmdCancel_Click();
    void lstRecent_DblClick();
    // Closes the window (Form_Unload runs) and discards it; nothing when it has gone already.
    void Unload();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    frmProjMngr();
    void Form_Load();
    void Form_Resize();
    void Form_Unload() override;
    QWidget* Frame() const; // the widget that carries the window's frame (its MDI sub-window)
    // The opening of step 4: pump, normal pointer, OpenDocument, pump, unload.
    void OpenAndUnload(const QString& path);

    bool blnBusy = false;
};
