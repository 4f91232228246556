#pragma once
// The undo store of deleted items: the project's tables tblMainDataDeleted, tblCalculationsDeleted and
// tblRatesDeleted.

#include "platform/jet/Jet.h"

// Drops the three undo tables where they exist (dimension rows, rate lines, then items); run when the
// project opens and when its window closes. Failures are passed over.
void RemoveDeleted(const jet::ConnectionPtr& conData);
