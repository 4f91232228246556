#pragma once
// State shared by the modules of the whole program. Header-only (inline variables), so that the data-access
// helpers below the core can use it without a link cycle.

#include "platform/jet/Jet.h"

#include <QString>
#include <QStringList>

// Result of the last data-access helper call (0 = success).
inline int LastDbResult = 0;
// Description of the last error a helper caught.
inline QString LastErrorText;
// Set by Abort/Cancel buttons; polled by long operations.
inline bool AbortRequested = false;
