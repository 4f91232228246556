#pragma once
// Stand-ins, by their own names, for the windows and services that the main window calls but that later work
// builds. Each one that the user can reach says plainly that it is not available yet and changes nothing;
// the few that run unasked at start-up and shut-down do nothing. Each is removed here when the real one
// arrives.

#include "platform/jet/Jet.h"

#include <QString>

class QWidget;
namespace grid {
class Grid;
}

// Shows "<what> is not available yet." (information icon).
void NotAvailableYet(const QString& what);

// ---- The open-bill registry and the current bill (the bill window) ----
// The number of open bill windows (colbills.Count), through the bill window's hooks; 0 while none are set.
int BillCount();
// Unloads colbills.Item(1) (error 9 when there is none).
void UnloadCurrentBill();
// Shut-down: unloads every registered bill window, counted once before the loop.
void UnloadAllBills();

