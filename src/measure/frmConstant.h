#pragma once
// The Add Constant dialog: one value put into one column (Times In, A, B or C) of the dimension window's
// current row and every row after it. Modal; the writing is AddConstant's.

#include "measure/DimensionSheet.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

class frmConstant : public QDialog {
    Q_OBJECT
public:
    explicit frmConstant(DimensionSheet& sheet, QWidget* parent = nullptr);

    QString ID; // the project's path

    // Centres the dialog across the screen and disables the columns the grid hides.
    void Form_Load(bool showB, bool showC);
    void cmdOK_Click();

    QRadioButton* optColumn[4] = {};
    QLineEdit* txtValue = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    DimensionSheet& sheet_;
};
