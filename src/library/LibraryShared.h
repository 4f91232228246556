#pragma once
// Names and small readers shared by the description library code.

#include "db/FieldValues.h"

#include <QString>
#include <QVariant>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

using fieldvalues::OnRow;
using fieldvalues::Text;

inline const QString kTitle = QStringLiteral("Dunvary");
inline const QString kCode = QStringLiteral("Primary Code");

} // namespace
