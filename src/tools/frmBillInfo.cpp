#include "tools/frmBillInfo.h"

#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "tools/BillInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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
    const BillInfoBoxes b = LoadBillInfo(LastDbResult == 0 ? info_ : nullptr);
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

void frmBillInfo::cmdClose_Click() {
    BillInfoBoxes b;
    b.txtClient = txtClient->text();
    b.txtNotes = txtNotes->toPlainText();
    b.txtFloorArea = txtFloorArea->text();
    b.txtVatRate = txtVatRate->text();
    b.txtCurrency = txtCurrency->text();
    if (!info_ || !info_->IsOpen()) {
        accept(); // nothing can be stored where nothing was read
        return;
    }
    if (CloseBillInfo(info_, b)) accept();
}

void frmBillInfo_Show() {
    frmBillInfo dialog;
    dialog.exec();
}
