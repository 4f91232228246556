#pragma once
// Names and small helpers shared by the bill tools and their windows.

#include "db/FieldValues.h"

#include <QPushButton>
#include <QString>
#include <QVariant>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

using fieldvalues::Text;

inline const QString kTitle = QStringLiteral("Dunvary");

// A push button that does not turn into the default button when it gets the focus.
inline QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace
