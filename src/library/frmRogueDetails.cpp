/*
 * Builds a modal form for a new item's use code, description and units, and packs the answers into
 * one RogueDetails when Insert is pressed. The constructor makes the controls and then fills the
 * units list from the shared UnitsRecordset. The caller sets the public fields before showing the
 * dialog and reads Details() afterwards.
 */
#include "library/frmRogueDetails.h"

#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The control must come in with a parent, because the frame is created under that parent first.
// The control then moves into the frame, which owns it from there on.
template <typename Control> Control* Framed(QVBoxLayout* layout, const QString& caption, Control* control) {
    auto* frame = new QGroupBox(caption, control->parentWidget());
    auto* inner = new QVBoxLayout(frame);
    control->setParent(frame);
    inner->addWidget(control);
    layout->addWidget(frame);
    return control;
}

} // namespace

frmRogueDetails::frmRogueDetails(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRogueDetails"));
    setWindowTitle(QStringLiteral("Enter Rogue Details"));
    // A fixed border and no control box: the dialog ends through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    txtCode = Framed(layout, QStringLiteral("Code"), new QLineEdit(QStringLiteral("Code"), this));
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtCode->setEnabled(false);
    txtUseCode = Framed(layout, QStringLiteral("Use Code"), new QLineEdit(QStringLiteral("Code"), this));
    txtUseCode->setObjectName(QStringLiteral("txtUseCode"));
    txtDescription =
        Framed(layout, QStringLiteral("Description"), new QLineEdit(QStringLiteral("new description"), this));
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setMinimumWidth(320);
    cboUnits = Framed(layout, QStringLiteral("Units"), new QComboBox(this));
    cboUnits->setObjectName(QStringLiteral("cboUnits"));
    // Framed left the combo box as a child of its group box, so this cast holds. Hiding frmUnits
    // hides the caption and the list together.
    frmUnits = static_cast<QGroupBox*>(cboUnits->parentWidget());
    frmUnits->setObjectName(QStringLiteral("frmUnits"));

    auto* buttons = new QHBoxLayout;
    cmdInsert = new QPushButton(QStringLiteral("Insert"), this);
    cmdInsert->setObjectName(QStringLiteral("cmdInsert"));
    cmdInsert->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(cmdInsert);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdInsert, &QPushButton::clicked, this, &frmRogueDetails::cmdInsert_Click);
    // Esc rejects the dialog, as Cancel does.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void frmRogueDetails::Form_Load() {
    // This entry must stay first: cmdInsert_Click takes index 0 to mean that no unit was chosen.
    cboUnits->addItem(QString::fromLatin1(kSelectUnits));
    if (UnitsRecordset && UnitsRecordset->IsOpen()) {
        // The walk runs on a clone, so the current row of the shared recordset stays where it was.
        const jet::RecordsetPtr units = UnitsRecordset->Clone();
        for (units->MoveFirst(); !units->Eof(); units->MoveNext()) {
            const QVariant unit = units->Value(QStringLiteral("Units"));
            if (!unit.isNull()) cboUnits->addItem(unit.toString());
        }
    }
}

void frmRogueDetails::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterForm(this);
}

void frmRogueDetails::cmdInsert_Click() {
    RogueDetails d;
    d.description = txtDescription->text();
    // Index 0 is the prompt and -1 is no selection; both give empty units, so the prompt text is
    // not handed back as a unit.
    d.units = cboUnits->currentIndex() > 0 ? cboUnits->currentText() : QString();
    d.useCode = txtUseCode->text();
    details_ = d;
    accept();
}
