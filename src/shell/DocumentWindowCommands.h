#pragma once
// The document file commands that show what they choose in a window: another project or a library in the
// current bill window's lower grid, a markup summary in the markup import window; and the one that clears
// the recent-files list of the File menu. The dialogs work as those of DocumentFileCommands.h.

namespace ui {
class CommonDialog;
}

// lgBill: another project in the current bill window's lower grid.
void LowerGridBillCommand(ui::CommonDialog& dialog);
// lgLibrary: a description library in the lower grid; stored as LastDlib.
void LowerGridLibraryCommand(ui::CommonDialog& dialog);
// tImportXML: a markup summary for the dimension sheets (MarkupFilePath), its folder kept in the
// configuration database as "xmlfilepath".
void ImportXmlCommand(ui::CommonDialog& dialog);
// tdeletemru: the recent-files list cleared (settings, File menu and MRUList).
void DeleteMruCommand();
