#pragma once
// frmMain.UpdateResLibrary: a resource library of the older layout chosen in the dialog it is given
// (frmMain's CommonDialog1) and converted in place; the outcome is said.

namespace ui {
class CommonDialog;
}

void UpdateResLibrary(ui::CommonDialog& CommonDialog1);
