#pragma once
// How the bill window meets the main window and the start-up: the MDI area its window goes into, and what
// start-up and document opening do to the bill windows (DocumentWindows, installed by the program). The main
// window's toolbar control is reached through MainActiveBar.

#include "core/AppWindows.h"

class QMdiArea;

// The main window's MDI area (the main window sets it at load); without one a bill window is a top-level
// window.
void SetBillMdiArea(QMdiArea* area);
QMdiArea* BillMdiArea();

// The bill windows' part of DocumentWindows: colbills made empty (the dimension sheets make coldims), its
// count, its first window unloaded, a window added (colbills.Add, then coldims.Add when it exists) and shown
// (error 364 when the window unloaded itself while loading).
void CreateBillCollection();
int BillWindowCount();
void UnloadFirstBillWindow();
WindowFailure AddBillWindow(const QString& path);
WindowFailure ShowBillWindow(const QString& path);
