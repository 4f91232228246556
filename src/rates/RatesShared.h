#pragma once
// Names and small readers shared by the rate build-up code.

#include "db/FieldValues.h"

#include <QString>
#include <QVariant>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

using fieldvalues::IsNull;

// The module the rate build-up window's errors are reported under.
inline const QString kBuildRateModule = QStringLiteral("frmBuildRate");

using vb::IsTrue;

} // namespace
