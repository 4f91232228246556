/*
 * Runs a modal dialog whose three editable boxes start from the current sort keys and hand their
 * texts to TakeSortKeys. The constructor calls Form_Load last, because that fills the boxes built
 * before it. No sorting is done here: the dialog ends with the keys taken or left as they were.
 */
#include "tools/frmSort.h"

#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/vb/Vb.h"
#include "tools/SortKeys.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QComboBox* KeyBox(QVBoxLayout* layout, const QString& caption, const QString& name, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    auto* box = new QComboBox(frame);
    box->setObjectName(name);
    box->setEditable(true);
    // NoInsert keeps a typed text from joining the list on Enter, so the choices stay those of
    // SortKeyChoices.
    box->setInsertPolicy(QComboBox::NoInsert);
    (new QVBoxLayout(frame))->addWidget(box);
    layout->addWidget(frame);
    return box;
}

} // namespace

frmSort::frmSort(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSort"));
    setWindowTitle(QStringLiteral("Sort by"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    cboFirst = KeyBox(layout, QStringLiteral("First Sort"), QStringLiteral("cboFirst"), this);
    cboSecond = KeyBox(layout, QStringLiteral("Second Sort"), QStringLiteral("cboSecond"), this);
    cboThird = KeyBox(layout, QStringLiteral("Third Sort"), QStringLiteral("cboThird"), this);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    cmdSort = new QPushButton(QStringLiteral("Sort"), this);
    cmdSort->setObjectName(QStringLiteral("cmdSort"));
    cmdSort->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdSort);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cboFirst, &QComboBox::activated, this, &frmSort::cboFirst_Click);
    connect(cmdSort, &QPushButton::clicked, this, &frmSort::cmdSort_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void frmSort::Form_Load() {
    // Only the remembered left and top survive: the size is the dialog's own.
    RestoreFormPosition(this);
    // At 15 twips to the pixel (96 dots per inch) this is 226 by 269 pixels.
    resize(vb::TwipsToPixels(3390), vb::TwipsToPixels(4035));
    const QString keys[] = {SortField1, SortField2, SortField3};
    QComboBox* boxes[] = {cboFirst, cboSecond, cboThird};
    for (int i = 0; i < 3; ++i) {
        boxes[i]->addItems(SortKeyChoices());
        // Filling an empty box selects its first entry. Index -1 undoes that and also clears the
        // text, so the key has to be written after it.
        boxes[i]->setCurrentIndex(-1);
        boxes[i]->setEditText(keys[i]);
    }
}

void frmSort::cboFirst_Click() {
    cboSecond->setEditText(SecondKeyAfterFirst(cboFirst->currentText(), cboSecond->currentText()));
}

void frmSort::cmdSort_Click() {
    if (TakeSortKeys(cboFirst->currentText(), cboSecond->currentText(), cboThird->currentText())) accept();
}

// accept, reject, Escape and the close box come through here, so the position is stored on a
// cancel too. It is saved before the base class hides the dialog.
void frmSort::done(int result) {
    SaveFormPosition(this);
    QDialog::done(result);
}

void frmSort_Show() {
    frmSort dialog;
    dialog.exec();
}
