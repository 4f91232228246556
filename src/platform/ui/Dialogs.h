#pragma once
// The real modal dialogs behind the questions of Ui.h. Each may be given an answerer: a timer hands it the
// dialog once the dialog is the active modal window, and the answerer answers as a person would, by pressing
// one of the dialog's buttons, so that the dialog's own event loop runs just as it does for a user.

#include "platform/ui/Ui.h"

#include <functional>
#include <optional>

class QAbstractButton;
class QDialog;
class QMessageBox;

namespace ui {

using Answerer = std::function<void(QDialog& dialog)>;

int ShowMsgBox(const QString& prompt, int buttons, const QString& title, const Answerer& answer = {});
std::optional<QString> ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    const Answerer& answer = {});
std::optional<QString> ShowFileDialog(const FileRequest& request, const Answerer& answer = {});
std::optional<FontChoice> ShowFontDialog(const FontChoice& initial, const QString& title,
                                         const Answerer& answer = {});

// Keeps every modal window of the program (a form shown with exec(), as the dialogs above are) above the
// windows that stay on top while they show, so that none opens hidden behind a tool window it blocks.
// Installed with the dialogs (ui::InstallDialogs).
void KeepModalWindowsAboveOnTopWindows();

// Runs a dialog modally, handing it to `answer` (when given) once it is shown and modal.
int ExecDialog(QDialog& dialog, const Answerer& answer);

// The button of a message box that gives an answer (vbYes, vbOK…), or null when the box has none.
QAbstractButton* MsgBoxButton(QMessageBox& box, int answer);
// Presses the dialog's button of this role (accept, reject…); false when it has none.
bool PressDialogButton(QDialog& dialog, bool accept);

} // namespace ui
