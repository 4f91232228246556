#pragma once
// The error list "Error": the lines AddErrorLine collects. Loaded hidden by the first line; nothing in the
// program shows it. "Close" empties the list and unloads it. One instance.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class frmErrors : public QDialog {
    Q_OBJECT
public:
    static frmErrors& Instance();
    static bool IsLoaded();
    static void Unload();

    QLabel* lblAnalysis = nullptr;
    QListWidget* lstErrors = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmdClose_Click();

private:
    frmErrors();
    void Form_Load();
};

// Installs this window as the error list (ErrorListWindow): AddErrorLine writes into it from now on, each
// line loading it hidden when it is not loaded.
void InstallErrorList();
