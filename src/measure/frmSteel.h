#pragma once
// The steel window ("Steel Constants"): the steel items of steel01.dvl in the configuration folder, listed by
// code; its And On puts the chosen item's weight factor and description into the dimension window's current
// row. Modeless; one window, whatever opened it; the main window's band barMain is hidden while it is open.

#include "core/AppWindows.h"
#include "measure/SteelLibrary.h"

#include <QMainWindow>

namespace bars {
class ActiveBar;
}
namespace grid {
class Grid;
}

class frmSteel : public QMainWindow {
    Q_OBJECT
public:
    explicit frmSteel(QWidget* parent = nullptr);
    ~frmSteel() override;

    qint32 lngIDFrom = 0; // the dimension row the window was opened for (And On writes the current one)

    void Form_Load();
    // The set-up, once per load.
    void Form_Activate();
    void ActiveBar21_ToolClick(const QString& key);
    // The chosen item into the dimension window's current row; a beep and nothing written without one.
    void tAndOn();
    // Saves the layout and place, shows barMain again and closes the steel table; the window hides.
    void Unload();
    bool Loaded() const { return loaded_; }

    bars::ActiveBar* ActiveBar21 = nullptr;
    grid::Grid* TDBGDlib = nullptr;
    SteelLibrary library;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void MakeBands();

    bool blnActivated = false;
    bool loaded_ = false;
};

// The one steel window (made on first use).
frmSteel* SteelWindow();
// Loads the steel window when needed and shows it.
WindowFailure ShowSteelWindow();
// Unloads the steel window when it is open.
void UnloadSteelWindowIfOpen();
