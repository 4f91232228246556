#pragma once
// "Sort by": the three sort keys of the open bill chosen from the columns it can be sorted by. Sort takes
// them into SortField1 to SortField3 (a text that is no such column is refused and the dialog stays); Cancel
// changes nothing. The main window's sort command stores the keys and reads the bill again afterwards.

#include <QDialog>

class QComboBox;
class QPushButton;

class frmSort : public QDialog {
    Q_OBJECT
public:
    explicit frmSort(QWidget* parent = nullptr);

    QComboBox* cboFirst = nullptr;
    QComboBox* cboSecond = nullptr;
    QComboBox* cboThird = nullptr;
    QPushButton* cmdSort = nullptr;
    QPushButton* cmdCancel = nullptr;

    void done(int result) override;

private:
    void Form_Load();
    void cboFirst_Click();
    void cmdSort_Click();
};

// Shows the dialog modally; returns when either button closed it.
void frmSort_Show();
