#pragma once
// The open bill windows (colbills) as the main window's commands and shut-down use them, through the
// installed DocumentWindows (none installed: no bill is open).

// The number of open bill windows (colbills.Count); 0 before start-up made the collection.
int BillCount();
// Unloads colbills.Item(1) (error 9 when there is none).
void UnloadCurrentBill();
// Shut-down: unloads every registered bill window, counted once before the loop.
void UnloadAllBills();
