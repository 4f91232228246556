#pragma once
// Names and small helpers shared by the bill tools and their windows; the windows' own are in ToolWindows.h.

#include "db/FieldValues.h"

#include <QString>
#include <QVariant>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

using fieldvalues::Text;

inline const QString kTitle = QStringLiteral("Dunvary");

} // namespace
