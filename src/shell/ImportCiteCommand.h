#pragma once
// frmMain.FNImportCite: a CITE bill file read whole and checked, a new project made for it, and its rows
// written there in one transaction. It works on the dialog and the creator it is given (frmMain's
// CommonDialog1 and cDBM).

class clsDBManagement;
namespace ui {
class CommonDialog;
}

// 0 when the import ran to its end (also when the user made no new bill); the error number otherwise (a
// cancelled file dialog gives 32755).
int FNImportCite(ui::CommonDialog& CommonDialog1, clsDBManagement& cDBM);
