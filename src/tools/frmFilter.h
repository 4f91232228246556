#pragma once
// "Apply Filter": narrows the open bill to the items that hold chosen values of eight columns and a highest
// level. Apply reads the bill through the filter (which lasts until the next re-sort) and closes; a choice
// that cannot be applied is shown and the dialog stays. Close changes nothing.

#include "tools/Filter.h"

#include <QDialog>

class QComboBox;
class QPushButton;

class frmFilter : public QDialog {
    Q_OBJECT
public:
    explicit frmFilter(QWidget* parent = nullptr);

    // The nine boxes in the order of FilterBox: cboPrimaryCode, cboElement, cboLocation, cboGroup, cboTrade,
    // cboBill, cboSuppliers, cboType, cboLevel.
    QComboBox* Boxes[kFilterBoxes] = {};
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void cmdApply_Click();
};

// Shows the dialog modally over the open bill; returns when it closed.
void frmFilter_Show();
