#pragma once
// The main window's procedures that create an empty document and open it at once: a new project (.dvp) and a
// new description library (.dvl), each named in the main window's save dialog and made by its
// clsDBManagement; and FNOpenFile, an open dialog for either kind. They work on the dialog and the creator
// they are given (frmMain's CommonDialog1 and cDBM), whose properties persist between uses.

#include <QString>

class clsDBManagement;
namespace ui {
class CommonDialog;
}

// The path for a new project chosen in the save dialog (".dvp" added), "" when the user cancels (the
// dialog's text left in LastErrorText) or declines to overwrite an existing file, which stays as it is.
// The dialog proposes `proposed` (a name without a folder; none when empty) in the bills folder.
QString ChooseNewBillPath(ui::CommonDialog& CommonDialog1, const QString& proposed);
// frmMain.NewBill: creates and opens a new project and returns its path, or returns "" when the user
// cancels or declines or the project could not be made. A cancelled dialog leaves its text in LastErrorText.
// The dialog proposes `proposed` (a name without a folder; none when empty) in the bills folder, never the
// name another dialog left behind.
QString NewBill(ui::CommonDialog& CommonDialog1, clsDBManagement& cDBM, const QString& proposed = QString());
// frmMain.NewDescLib: creates a new description library, puts it first in the recent files and opens it. The
// dialog proposes no name.
void NewDescLib(ui::CommonDialog& CommonDialog1, clsDBManagement& cDBM);
// frmMain.FNOpenFile: the chosen document's name ("" when empty). Both arguments are ignored; a cancel
// raises CommandError 32755 to the caller.
QString FNOpenFile(ui::CommonDialog& CommonDialog1, const QString& strFilter, const QString& strInitDir);
