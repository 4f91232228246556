/*
 * Asks for the two texts that name a composite, in a modal dialog with a framed field for each.
 * The constructor builds the fields and buttons once, and each showing centres the dialog again.
 * The buttons end it by accepting or rejecting, and the texts stay readable through Name() and
 * CostCode() afterwards.
 */
#include "rates/frmCompositeName.h"

#include "core/FormHelpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The caption serves as both the frame's title and the field's starting text, so a field left
// untouched gives back its caption: Name() then returns "Composite Name". Qt's parent chain owns
// the returned field.
QLineEdit* Framed(QVBoxLayout* layout, const QString& caption, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    auto* edit = new QLineEdit(caption, frame);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(edit);
    layout->addWidget(frame);
    return edit;
}

} // namespace

frmCompositeName::frmCompositeName(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCompositeName"));
    setWindowTitle(QStringLiteral("Composite Name"));
    // A fixed border and no control box: the dialog ends through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    txtCompName = Framed(layout, QStringLiteral("Composite Name"), this);
    txtCompName->setObjectName(QStringLiteral("txtCompName"));
    txtCostCode = Framed(layout, QStringLiteral("Cost Code"), this);
    txtCostCode->setObjectName(QStringLiteral("txtCostCode"));
    auto* buttons = new QHBoxLayout;
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    // Holds the dialog at the layout's own size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdClose, &QPushButton::clicked, this, &frmCompositeName::cmdClose_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCompositeName::cmdCancel_Click);
}

void frmCompositeName::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterForm(this);
}

void frmCompositeName::cmdClose_Click() {
    accept();
}

void frmCompositeName::cmdCancel_Click() {
    reject();
}

// The text is neither trimmed nor checked, so it can be empty even after an accepted close.
QString frmCompositeName::Name() const {
    return txtCompName->text();
}

QString frmCompositeName::CostCode() const {
    return txtCostCode->text();
}
