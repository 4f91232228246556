/*
 * Shows the open bill's tblInfo record in a modal dialog and writes the edited boxes back when it
 * closes. The constructor builds the boxes and Form_Load fills them, keeping the loaded texts in
 * shown_. Store and reject both set Typed() against shown_: Store hands the two to CloseBillInfo,
 * reject only asks whether they differ. stored_ marks a dialog already on its way out, so that a
 * close event after it stores nothing more.
 */
#include "tools/frmBillInfo.h"

#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/prompt/Prompt.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Puts a new box of type Box in a captioned frame at the grid cell and returns it. The frame
// belongs to `parent` and the box to the frame, so Qt deletes both with the dialog.
template <typename Box>
Box* Framed(QGridLayout* grid, int row, int col, const QString& caption, const QString& name,
            QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    auto* box = new Box(frame);
    box->setObjectName(name);
    (new QVBoxLayout(frame))->addWidget(box);
    grid->addWidget(frame, row, col);
    return box;
}

} // namespace

frmBillInfo::frmBillInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBillInfo"));
    setWindowTitle(QStringLiteral("Bill Information"));
    // No control box: Close ends the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Qt's default tab order follows creation, not the grid cells: the boxes Typed() reads back
    // come first, then the libraries and the creation, though the Description Library stands in
    // row 2 of the left column.
    txtClient = Framed<QLineEdit>(grid, 0, 0, QStringLiteral("Client"), QStringLiteral("txtClient"), this);
    txtNotes = Framed<QPlainTextEdit>(grid, 1, 0, QStringLiteral("Notes"), QStringLiteral("txtNotes"), this);
    txtFloorArea = Framed<QLineEdit>(grid, 0, 1, QStringLiteral("Floor Area (m²)"),
                                     QStringLiteral("txtFloorArea"), this);
    txtVatRate =
        Framed<QLineEdit>(grid, 2, 1, QStringLiteral("Tax Rate (%)"), QStringLiteral("txtVatRate"), this);
    txtCurrency =
        Framed<QLineEdit>(grid, 3, 1, QStringLiteral("Currency"), QStringLiteral("txtCurrency"), this);
    txtLibinUse = Framed<QLineEdit>(grid, 2, 0, QStringLiteral("Description Library in use"),
                                    QStringLiteral("txtLibinUse"), this);
    txtResLib = Framed<QLineEdit>(grid, 3, 0, QStringLiteral("Resource  Library in use"),
                                  QStringLiteral("txtResLib"), this);
    txtCreated =
        Framed<QLineEdit>(grid, 1, 1, QStringLiteral("Bill Created"), QStringLiteral("txtCreated"), this);
    txtFloorArea->setAlignment(Qt::AlignRight);
    txtVatRate->setAlignment(Qt::AlignRight);
    txtNotes->setMinimumWidth(320);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    connect(cmdClose, &QPushButton::clicked, this, &frmBillInfo::cmdClose_Click);
    Form_Load();
}

void frmBillInfo::Form_Load() {
    BillContext* bill = CurrentBill();
    LastDbResult = OpenRecordset(info_, bill ? bill->conData() : nullptr,
                                 QStringLiteral("SELECT * FROM tblInfo"), false);
    if (LastDbResult != 0)
        ReportError(LastDbResult, LastErrorText, QStringLiteral("Form Load"), QStringLiteral("frmBillInfo"));
    // After a failed read nullptr is passed, so the boxes are still filled by the same path and
    // not from a half-opened recordset.
    const BillInfoBoxes b = LoadBillInfo(LastDbResult == 0 ? info_ : nullptr);
    shown_ = b;
    txtClient->setText(b.txtClient);
    txtNotes->setPlainText(b.txtNotes);
    txtFloorArea->setText(b.txtFloorArea);
    txtVatRate->setText(b.txtVatRate);
    txtCurrency->setText(b.txtCurrency);
    txtLibinUse->setText(b.txtLibinUse);
    txtResLib->setText(b.txtResLib);
    txtCreated->setText(b.txtCreated);
}

void frmBillInfo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterForm(this);
}

// Starts from the loaded texts, so that the libraries and the creation go back as they were read;
// the five boxes below replace theirs.
BillInfoBoxes frmBillInfo::Typed() const {
    BillInfoBoxes b = shown_;
    b.txtClient = txtClient->text();
    b.txtNotes = txtNotes->toPlainText();
    b.txtFloorArea = txtFloorArea->text();
    b.txtVatRate = txtVatRate->text();
    b.txtCurrency = txtCurrency->text();
    return b;
}

void frmBillInfo::Say(const QString& text, bool critical) {
    // Kept before the box opens, so LastMessage() already gives it while the box is up.
    lastMessage_ = text;
    ui::MsgBox(text, critical ? ui::vbCritical : ui::vbExclamation, QStringLiteral("Dunvary"));
}

bool frmBillInfo::Store() {
    if (!info_ || !info_->IsOpen()) return true; // nothing can be stored where nothing was read
    const BillInfoClosed closed = CloseBillInfo(info_, shown_, Typed());
    if (closed.outcome == BillInfoClosed::Stored) {
        // The net total is shown again in the currency stored.
        if (BillContext* bill = CurrentBill()) bill->UpdateStatusBar();
        return true;
    }
    // Only a bad floor area gets the critical icon; another refusal gets the exclamation. The
    // false keeps the dialog open with what was typed.
    Say(closed.message, closed.outcome == BillInfoClosed::BadArea);
    return false;
}

void frmBillInfo::cmdClose_Click() {
    if (!Store()) return;
    stored_ = true;
    accept();
}

void frmBillInfo::closeEvent(QCloseEvent* e) {
    // A close request from the desktop is Close: stored whole, or the dialog stays and says why.
    if (stored_ || Store()) {
        stored_ = true;
        e->accept();
        return;
    }
    e->ignore();
}

void frmBillInfo::reject() {
    // Esc leaves the file and the program as they were; what was typed is said to be dropped.
    if (!stored_ && BillInfoEdited(shown_, Typed())) Say(BillInfoDroppedText(), false);
    // Set although nothing was stored: closeEvent then accepts without calling Store, which would
    // write the text just dropped.
    stored_ = true;
    QDialog::reject();
}

void frmBillInfo_Show() {
    frmBillInfo dialog;
    dialog.exec();
}
