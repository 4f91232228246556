#pragma once
// The calculation check window "Dimension Calculation Check": while it loads it connects to the open project
// and runs the bill-wide calculation check with its log in the window's list; then it waits for "Close".

#include "platform/jet/Jet.h"

#include <QDialog>
#include <memory>

class QListWidget;
class QPushButton;

class frmVerifyCalcs : public QDialog {
    Q_OBJECT
public:
    // Loads the window, which runs the check. Null when the project could not be opened: the window said so
    // and unloaded itself while loading.
    static std::unique_ptr<frmVerifyCalcs> Load(QWidget* owner = nullptr);
    // The command "verifycalcs": loads the window and shows it modally until "Close". A window that unloaded
    // itself while loading ends the command normally.
    static void ShowCheck(QWidget* owner = nullptr);

    QListWidget* List1 = nullptr;
    QPushButton* cmdClose = nullptr;
    // The window's own connection to the project file, open while the window is.
    jet::ConnectionPtr conVerify;

    void cmdClose_Click();

private:
    explicit frmVerifyCalcs(QWidget* owner);
    // False when the window unloaded itself.
    bool Form_Load();
};
