#pragma once
// "Mulitply Type": the house types of the configuration database and a factor; both buttons only close it.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class frmMultiplyType : public QDialog {
    Q_OBJECT
public:
    explicit frmMultiplyType(QWidget* parent = nullptr);

    QComboBox* cboTypes = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdMultiply = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

// Shows the dialog modally.
void frmMultiplyType_Show();
