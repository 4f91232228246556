#pragma once
// How the bill window meets the main window and the start-up: the MDI area its window goes into, and the
// hooks through which start-up and document opening create the window collections and add, show and unload
// bill windows. The main window's toolbar control is reached through MainActiveBar.

struct AppWindows;
class QMdiArea;

// The main window's MDI area (the main window sets it at load); without one a bill window is a top-level
// window.
void SetBillMdiArea(QMdiArea* area);
QMdiArea* BillMdiArea();

// Fills the hooks of the bill windows: CreateCollections (colbills; the dimension sheets add coldims),
// BillCount, UnloadFirstBill, AddBill (colbills.Add, then coldims.Add when it exists) and ShowBill (error 364
// when the window unloaded itself while loading). The shell calls it when it installs the application's
// hooks.
void InstallBillWindowHooks(AppWindows& hooks);
