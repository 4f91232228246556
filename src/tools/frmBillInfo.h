#pragma once
// "Bill Information": the open project's client, notes, floor area, tax rate and currency, with the
// libraries in use and the project's creation. Close, and a close request (the desktop's close key), store
// them whole; a floor area that is no number, or a file that refuses them, is said and the dialog stays
// with what was typed. Esc leaves without storing, saying so when something was typed.

#include <QDialog>

#include "platform/jet/Jet.h"
#include "tools/BillInfo.h"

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

    // The last message said (for tests).
    QString LastMessage() const { return lastMessage_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Form_Load();
    void cmdClose_Click();
    // Stores the boxes; false (said) when the dialog must stay.
    bool Store();
    BillInfoBoxes Typed() const;
    void Say(const QString& text, bool critical);

    jet::RecordsetPtr info_; // the project's tblInfo
    BillInfoBoxes shown_;    // the boxes as loaded
    bool stored_ = false;    // Close stored them: the dialog is going
    QString lastMessage_;
};

// Shows the dialog modally over the open bill.
void frmBillInfo_Show();
