#pragma once
// frmMain.FNImportCite: a CITE bill file read whole and checked, then a new project built for it in a work
// copy beside the chosen path, its rows written in one transaction, and put in place and opened only when
// complete. It works on the dialog it is given (frmMain's CommonDialog1); the project is made without
// frmMain's cDBM.

class clsDBManagement;
namespace ui {
class CommonDialog;
}

// 0 when the import ran to its end (also when the user made no new bill); the error number otherwise (a
// cancelled file dialog gives 32755).
int FNImportCite(ui::CommonDialog& CommonDialog1, clsDBManagement& cDBM);
