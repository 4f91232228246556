#pragma once
// Telling a failure that another program caused apart from the others, so that it can be said in words.

#include "platform/jet/Jet.h"

namespace jet {

// Whether the failure is that of a file another program holds: locked by another program instance, or
// another connection holding the engine's lock for longer than a statement waits.
bool IsInUse(const Error& error);
// Whether the failure is a write refused because the file (or its folder) cannot be written.
bool IsReadOnlyFile(const Error& error);

} // namespace jet
