#pragma once
// Small readers shared by the measurement code.

#include "db/FieldValues.h"

// Each file that includes these keeps its own copy, as it did before they were gathered here.
namespace {

using fieldvalues::OnRow;

} // namespace
