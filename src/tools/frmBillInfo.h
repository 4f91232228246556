#pragma once
// "Bill Information": the open project's client, notes, floor area, tax rate and currency, with the
// libraries in use and the project's creation. Close stores them (a floor area that is no number is
// refused and the dialog stays).

#include <QDialog>

#include "platform/jet/Jet.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmBillInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmBillInfo(QWidget* parent = nullptr);

    QLineEdit* txtClient = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QLineEdit* txtFloorArea = nullptr;
    QLineEdit* txtVatRate = nullptr;
    QLineEdit* txtCurrency = nullptr;
    QLineEdit* txtLibinUse = nullptr;
    QLineEdit* txtResLib = nullptr;
    QLineEdit* txtCreated = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void cmdClose_Click();

    jet::RecordsetPtr info_; // the project's tblInfo
};

// Shows the dialog modally over the open bill.
void frmBillInfo_Show();
