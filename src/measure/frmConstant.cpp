/*
 * Offers four radio buttons for the target column and a text box for the value, then hands both to
 * AddConstant. The constructor builds the controls, Form_Load matches the buttons to the grid's
 * visible columns before the dialog is run, and cmdOK_Click does the write. One index ties
 * caption, button and field name together.
 */
#include "measure/frmConstant.h"

#include "measure/Constants.h"
#include "platform/vb/Vb.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const char* const kCaptions[] = {"Times In", "A", "B", "C"};
// Same order as kCaptions: button 0 shows "Times In" but writes to "TimesIn".
const char* const kFields[] = {"TimesIn", "A", "B", "C"};
} // namespace

frmConstant::frmConstant(DimensionSheet& sheet, QWidget* parent) : QDialog(parent), sheet_(sheet) {
    setObjectName(QStringLiteral("frmConstant"));
    setWindowTitle(QStringLiteral("Add Constant"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(vb::TwipsToPixels(3330), vb::TwipsToPixels(3990));
    auto* frame = new QGroupBox(QStringLiteral("Column in which to add constant"), this);
    auto* options = new QVBoxLayout(frame);
    for (int i = 0; i < 4; ++i) {
        optColumn[i] = new QRadioButton(QString::fromLatin1(kCaptions[i]), frame);
        optColumn[i]->setObjectName(QStringLiteral("optColumn(%1)").arg(i));
        options->addWidget(optColumn[i]);
        // cmdOK is still null here; the lambda reads it only on a toggle, and none happens before
        // the constructor has made it.
        connect(optColumn[i], &QRadioButton::toggled, this, [this] { cmdOK->setEnabled(true); });
    }
    auto* label = new QLabel(QStringLiteral("Constant Value"), this);
    txtValue = new QLineEdit(QStringLiteral("0"), this);
    txtValue->setAlignment(Qt::AlignRight);
    cmdOK = new QPushButton(QStringLiteral("Add Constant"), this);
    // Enabled once a column is chosen: there is nothing to fill before.
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(label);
    layout->addWidget(txtValue);
    layout->addWidget(cmdOK);
    layout->addWidget(cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmConstant::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmConstant::Form_Load(bool showB, bool showC) {
    if (const QScreen* screen = this->screen())
        move((screen->geometry().width() - frameGeometry().width()) / 2, y());
    // Indexes 2 and 3 are B and C; Times In and A stay selectable.
    optColumn[2]->setEnabled(showB);
    optColumn[3]->setEnabled(showC);
}

void frmConstant::cmdOK_Click() {
    for (int i = 0; i < 4; ++i)
        if (optColumn[i]->isChecked()) {
            // Any result but Written leaves the dialog open with the typed text still there.
            if (AddConstant(sheet_, QString::fromLatin1(kFields[i]), txtValue->text()) ==
                ConstantResult::Written)
                accept();
            return;
        }
}
