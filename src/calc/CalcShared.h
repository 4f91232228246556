#pragma once
// A name and a small reader shared by the calculation code.

#include "db/FieldValues.h"

#include <QVariant>

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

using fieldvalues::IsNull;

inline constexpr int kErrInvalidUseOfNull = 94;

} // namespace
