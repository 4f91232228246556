/*
 * Routes the program's questions and beeps to Qt: InstallDialogs registers one prompter, whose
 * methods pass their arguments unchanged to the matching Show functions.
 */
#include "platform/ui/Ui.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>

namespace ui {
namespace {

// The real dialogs.
class QtPrompter : public Prompter {
public:
    int MsgBox(const QString& prompt, int buttons, const QString& title) override {
        return ShowMsgBox(prompt, buttons, title);
    }
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        return ShowInputBox(prompt, title, defaultText);
    }
    std::optional<QString> FileDialog(const FileRequest& r) override { return ShowFileDialog(r); }
    std::optional<FontChoice> FontDialog(const FontChoice& initial, const QString& title) override {
        return ShowFontDialog(initial, title);
    }
};

} // namespace

void InstallDialogs() {
    // Static because SetDialogPrompter is handed its address, which has to stay valid after this
    // function returns.
    static QtPrompter real;
    // Without widgets there is nobody to ask.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // The cast gives null both for no application and for a plain QCoreApplication, so neither
    // gets this far.
    SetDialogPrompter(&real);
    KeepModalWindowsAboveOnTopWindows();
    SetBeeper([] { QApplication::beep(); });
}

} // namespace ui
