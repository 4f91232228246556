#pragma once
// The desktop steps of the PDF writer: its message boxes and opening the folder of a written file.

#include <QString>
#include <functional>

namespace pdf {

// Title suffix of every message of the writer ("Alignment - " + kTitle).
inline const QString kTitle = QStringLiteral("korPDF 1.0");

// A message box with an OK button, titled `topic` + kTitle; `critical` adds the critical-error icon.
void ShowMessage(const QString& text, const QString& topic, bool critical = true);

// On a thread that shows no windows (a writer working beside the run), what ShowMessage would show goes to a
// keeper, for the thread that owns the work to say. Set for the calling thread only; returns the one before.
using MessageKeeper = std::function<void(const QString& text, const QString& topic, bool critical)>;
MessageKeeper KeepMessagesOnThisThread(MessageKeeper keeper);

// Opens a folder with the desktop's file browser. Tests install a recorder in place of the desktop.
using FolderOpener = std::function<bool(const QString& folder)>;
FolderOpener SetFolderOpener(FolderOpener opener); // returns the one installed before (empty: the desktop)
bool OpenFolder(const QString& folder);

} // namespace pdf
