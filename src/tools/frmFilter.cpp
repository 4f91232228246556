/*
 * Offers one editable box per filter field in a modal dialog and applies the choice to the open
 * bill. One index ties a box's name, caption, list and place in FilterChoice together. Form_Load
 * fills the boxes from FilterLists; cmdApply_Click collects their texts, runs ApplyFilter and
 * gives the bill's grid its recordset again.
 */
#include "tools/frmFilter.h"

#include "bill/BillOpen.h"
#include "bill/frmBill2.h"
#include "calc/BillContext.h"
#include "core/FormHelpers.h"
#include "platform/grid/Grid.h"
#include "platform/vb/Vb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kBoxNames[kFilterBoxes] = {"cboPrimaryCode", "cboElement", "cboLocation",
                                             "cboGroup",       "cboTrade",   "cboBill",
                                             "cboSuppliers",   "cboType",    "cboLevel"};

BillOpenHost* OpenBillHost() {
    return dynamic_cast<BillOpenHost*>(CurrentBill());
}

} // namespace

frmFilter::frmFilter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Apply Filter"));
    // No control box: the dialog ends through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kFilterBoxes; ++i) {
        auto* frame = new QGroupBox(FilterCaption(i), this);
        Boxes[i] = new QComboBox(frame);
        Boxes[i]->setObjectName(QString::fromLatin1(kBoxNames[i]));
        // A value can be typed that the list lacks; it is not added to the list, and Apply reads
        // the text, not the index.
        Boxes[i]->setEditable(true);
        Boxes[i]->setInsertPolicy(QComboBox::NoInsert);
        Boxes[i]->setMinimumWidth(180);
        (new QVBoxLayout(frame))->addWidget(Boxes[i]);
        // Three boxes to a row: index 5 goes to row 1, column 2.
        grid->addWidget(frame, i / 3, i % 3);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdApply, &QPushButton::clicked, this, &frmFilter::cmdApply_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void frmFilter::Form_Load() {
    BillOpenHost* bill = OpenBillHost();
    const QList<QStringList> lists = FilterLists(bill ? bill->conData() : nullptr);
    for (int i = 0; i < kFilterBoxes; ++i) {
        // A field without a list still gets "*", so there is an entry at index 0 to select.
        Boxes[i]->addItems(lists.value(i, QStringList{QStringLiteral("*")}));
        Boxes[i]->setCurrentIndex(0);
    }
}

void frmFilter::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterForm(this);
    // Keeps the centred x and replaces only y; 1500 twips are 100 pixels at 96 dpi.
    move(x(), vb::TwipsToPixels(1500));
}

void frmFilter::cmdApply_Click() {
    BillOpenHost* bill = OpenBillHost();
    if (!bill) return;
    FilterChoice choice;
    for (int i = 0; i < kFilterBoxes; ++i)
        choice.values[i] = Boxes[i]->currentText();
    // A nonzero result leaves the dialog open with the choices.
    if (ApplyFilter(bill->Data(), choice) != 0) return;
    if (auto* window = dynamic_cast<frmBill2*>(bill); window && window->grdBill) {
        // cData() is asked for after ApplyFilter, so the grid gets the recordset as the filter
        // left it.
        window->grdBill->SetDataSource(bill->cData());
        window->grdBill->Refresh();
    }
    accept();
}

void frmFilter_Show() {
    frmFilter dialog;
    dialog.exec();
}
