#pragma once
// The document file commands: each chooses a file in the main window's shared file dialog (whose settings
// persist from one use to the next, and whose cancel ends the command silently through error 32755), then
// opens it, saves the open bill under it, compacts it or merges it into the open bill; and the one that
// clears the saved table layouts. Those that show the file in a window are in DocumentWindowCommands.h. The
// dialogs start in the folder the command last used (per-user settings, section "Defaults"); the first time
// in DataFolder + "Bills", "Libraries" or "Templates".

#include "platform/settings/SettingKeys.h"

#include <QString>

namespace ui {
class CommonDialog;
}

// The dialogs' filter lists.
namespace filefilters {
inline constexpr const char* kAllDocuments = "All Dunvary Files (*.dvp; *.dvl; *.dvt)|*.dvp; *.dvl; "
                                             "*.dvt|Dunvary Projects (*.dvp)|*.dvp|Dunvary Library "
                                             "(*.dvl)|*.dvl|*.dvt";
inline constexpr const char* kBills =
    "Dunvary Bills (*.dvp)|*.dvp|All Dunvary Files (*.dvp; *.dvl; *.dvt)|*.dvp; *.dvl; *.dvt";
inline constexpr const char* kDescLibraries =
    "Dunvary Library (*.dvl)|*.dvl|*.dvt|All Dunvary Files (*.dvp; *.dvl; *.dvt)|*.dvp; *.dvl; *.dvt";
inline constexpr const char* kTemplates =
    "Dunvary Templates (*.dvt)|*.dvt|All Dunvary Files (*.dvp; *.dvl; *.dvt)|*.dvp; *.dvl; *.dvt";
inline constexpr const char* kLowerGridLibraries =
    "Dunvary Libs (*.dvl)|*.dvl|All Dunvary Files (*.dvp; *.dvl)|*.dvp; *.dvl";
inline constexpr const char* kSaveBill =
    "Dunvary Bills *.dvp)|*.dvp|All Dunvary Files (*.dvp; *.dvl)|*.dvp;*.dvl";
inline constexpr const char* kMerge = "All Dunvary Files (*.dvp; *.dvl)|*.dvp; *.dvl|Dunvary Projects "
                                      "(*.dvp)|*.dvp|Dunvary Library (*.dvl)|*.dvl";
inline constexpr const char* kMarkup = "(*.xml)|*.xml";
} // namespace filefilters

// The folder a dialog starts in the first time: DataFolder + name + "/".
QString DefaultDocumentFolder(const QString& name);
// A document's extension as the commands test it: the last four characters, exactly.
QString DocumentExtension(const QString& name);
// Shows the open dialog and gives the chosen name; a cancel with CancelError on raises CommandError 32755,
// which ends the command silently.
QString ShowOpenDialog(ui::CommonDialog& dialog);
// Sets the dialog up for choosing a document afresh: the filter, no name, and the folder in the setting
// `folderSetting`.
void PrepareFreshChoice(ui::CommonDialog& dialog, const char* filter, const settings::Key& folderSetting);

// tOpen: a project, library or template, opened by its extension.
void OpenCommand(ui::CommonDialog& dialog);
// tOpenBill: as tOpen, from the folder of bills; opens the last lower-grid library first when the setting
// LibAutoOpen is 1, and closes the open bill before the chosen file opens.
void OpenBillCommand(ui::CommonDialog& dialog);
// tOpenDescLibrary: as tOpen, from the folder of description libraries.
void OpenDescLibraryCommand(ui::CommonDialog& dialog);
// tOpenTemplate: as tOpen, from the folder of printer templates.
void OpenTemplateCommand(ui::CommonDialog& dialog);
// saveas: the open bill copied into a new file, which then becomes the open bill.
void SaveAsCommand(ui::CommonDialog& dialog);
// tCompact: any document compacted with a backup copy; a document in use (the open bill, or a file another
// instance holds) is refused with the warning.
void CompactCommand(ui::CommonDialog& dialog);
// merge: another project appended to the open bill a number of times, then checked and re-sorted.
void MergeCommand(ui::CommonDialog& dialog);
// tReset: MRUList emptied in memory, the saved grid layouts (tables.def) deleted and the tool windows'
// positions reset.
void ResetCommand();
// A recent-file tool, whose key is the document's path: a library (.dvl) replaces the open one, a project,
// template or resource library (.dvp, .dvt, .dvr) is opened; any other key does nothing.
void RecentFileCommand(const QString& key);
