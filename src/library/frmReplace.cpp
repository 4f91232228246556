/*
 * Builds the whole dialog in its constructor: a read-only box with the description passed in, and
 * an empty box, which takes the focus, for the replacement text. The dialog edits no description
 * itself. Replace stores what was typed and accepts, Cancel only rejects, so the caller runs the
 * dialog first and then reads Replacement().
 */
#include "library/frmReplace.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmReplace::frmReplace(const QString& description, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReplace"));
    setWindowTitle(QStringLiteral("Replace *"));
    // No close box: the dialog ends through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        QStringLiteral("Please enter in the box below the value to replace the * in the text"), this);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    txtOriginal = new QLineEdit(description, this);
    txtOriginal->setObjectName(QStringLiteral("txtOriginal"));
    txtOriginal->setReadOnly(true);
    txtOriginal->setMinimumWidth(360);
    layout->addWidget(txtOriginal);
    auto* frame = new QGroupBox(QStringLiteral("Replace * with"), this);
    auto* inner = new QVBoxLayout(frame);
    txtReplace = new QLineEdit(frame);
    txtReplace->setObjectName(QStringLiteral("txtReplace"));
    inner->addWidget(txtReplace);
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    cmdReplace = new QPushButton(QStringLiteral("Replace"), this);
    cmdReplace->setObjectName(QStringLiteral("cmdReplace"));
    cmdReplace->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(cmdReplace);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // The window is held at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The text is stored before accept() ends the dialog, so it is there for the caller. An empty
    // box still sets the optional, to an empty string, which differs from the nullopt that Cancel
    // leaves.
    connect(cmdReplace, &QPushButton::clicked, this, [this] {
        replacement_ = txtReplace->text();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtReplace->setFocus();
}
