#pragma once
// The dialog that names a composite made from an item's lines. "C&lose" accepts it (exec() gives Accepted and
// Name() and CostCode() what was typed); "&Cancel", Esc and the title-bar X reject it: nothing is named.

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

    QString Name() const;
    QString CostCode() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void cmdClose_Click();
    void cmdCancel_Click();
};
