#pragma once
// Names and small helpers shared by the bill tools and their windows.

#include <QPushButton>
#include <QString>
#include <QVariant>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

inline const QString kTitle = QStringLiteral("Dunvary");

// A field's text; Null reads as "".
inline QString Text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A push button that does not turn into the default button when it gets the focus.
inline QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace
