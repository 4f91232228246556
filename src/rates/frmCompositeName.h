#pragma once
// The dialog that names a composite made from an item's lines: its name and cost code are handed back in
// ScratchText1 and ScratchText2; "&Cancel" sets AbortRequested instead.

#include <QDialog>

class QLineEdit;
class QPushButton;

class frmCompositeName : public QDialog {
    Q_OBJECT
public:
    explicit frmCompositeName(QWidget* parent = nullptr);

    QLineEdit* txtCompName = nullptr;
    QLineEdit* txtCostCode = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void cmdClose_Click();
    void cmdCancel_Click();
};
