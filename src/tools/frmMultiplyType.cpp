/*
 * Shows a modal dialog with the descriptions from tblTypes and a factor box, and gives nothing
 * back to its caller. The constructor builds the controls and then fills the list from
 * ConfigConnection, so the list reflects the table at the moment of opening. frmMultiplyType_Show
 * drops the result of exec, so accepting and rejecting end alike.
 */
#include "tools/frmMultiplyType.h"

#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmMultiplyType::frmMultiplyType(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMultiplyType"));
    setWindowTitle(QStringLiteral("Mulitply Type"));
    // No control box: the dialog ends through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* types = new QGroupBox(QStringLiteral("House Types"), this);
    cboTypes = new QComboBox(types);
    cboTypes->setObjectName(QStringLiteral("cboTypes"));
    cboTypes->setMinimumWidth(220);
    (new QVBoxLayout(types))->addWidget(cboTypes);
    layout->addWidget(types);
    auto* factor = new QGroupBox(QStringLiteral("Mulitply factor"), this);
    Text1 = new QLineEdit(QStringLiteral("1"), factor);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAlignment(Qt::AlignRight);
    (new QVBoxLayout(factor))->addWidget(Text1);
    layout->addWidget(factor);
    auto* buttons = new QHBoxLayout;
    cmdMultiply = new QPushButton(QStringLiteral("Mulitply"), this);
    cmdMultiply->setObjectName(QStringLiteral("cmdMultiply"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(cmdMultiply);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Nothing is computed or stored: either button only closes the dialog.
    connect(cmdMultiply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // OpenRecordset returns 0 on success; after a failure the list stays empty and the dialog
    // still opens. RsTemp1 is not a member of the dialog, so a caller must not count on its own
    // rows still being in it afterwards.
    if (OpenRecordset(RsTemp1, ConfigConnection, QStringLiteral("SELECT * FROM tblTypes ORDER BY Reference"),
                      false) == 0)
        for (RsTemp1->MoveFirst(); !RsTemp1->Eof(); RsTemp1->MoveNext()) {
            // A null description becomes an empty entry, so list positions stay in step with the
            // rows ordered by Reference.
            const QVariant d = RsTemp1->Value(QStringLiteral("Description"));
            cboTypes->addItem(d.isNull() ? QString() : d.toString());
        }
    // An empty list gets -1, which means no selection.
    cboTypes->setCurrentIndex(cboTypes->count() > 0 ? 0 : -1);
}

void frmMultiplyType::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterForm(this);
}

void frmMultiplyType_Show() {
    frmMultiplyType dialog;
    dialog.exec();
}
