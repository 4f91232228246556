#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace ui {
namespace {

// The message box buttons of each VB button set, with the answer each gives.
QList<std::pair<QMessageBox::StandardButton, int>> ButtonSet(int buttons) {
    switch (buttons & 0x7) {
    case vbOKCancel:
        return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {
            {QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel:
        return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default:
        return {{QMessageBox::Ok, vbOK}};
    }
}

QMessageBox::Icon IconOf(int buttons) {
    switch (buttons & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton StandardButtonOf(int answer) {
    switch (answer) {
    case vbOK:
        return QMessageBox::Ok;
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

// The window a dialog opens over: the one the question is about (AskingWindow) while it shows, else the
// active one while it is shown. A window that was unloaded (hidden, its deletion pending) may still count as
// active, and a dialog on the stack must not become the child of a window that is deleted while the dialog
// runs.
QWidget* DialogOwner() {
    if (const auto* asking = qobject_cast<QWidget*>(AskingWindow::Current()))
        if (QWidget* window = asking->window(); window->isVisible()) return window;
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

// A window that stays on top (a tool window such as the classification list or the dimension sheet) covers
// every window that does not, its owner's dialogs included: a question asked from the window beneath would
// open hidden behind it while it holds the whole program, which then seems to hang. While such a window
// shows, the dialog stays on top too, and opening last it opens above it.
bool OnTopWindowShown() {
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

// The flags of a dialog about to open, with the stay-on-top hint it needs (see OnTopWindowShown).
Qt::WindowFlags DialogFlags(Qt::WindowFlags flags) {
    return OnTopWindowShown() ? flags | Qt::WindowStaysOnTopHint : flags;
}

void KeepAboveOnTopWindows(QDialog& dialog) {
    const Qt::WindowFlags flags = DialogFlags(dialog.windowFlags());
    if (flags != dialog.windowFlags()) dialog.setWindowFlags(flags);
}

// Puts a modal window that opens while a window stays on top into the top band as well. Its window handle
// takes the hint as it shows: changing the widget's own flags would hide it, ending its exec().
class ModalAboveOnTop : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Show || !watched->isWidgetType()) return false;
        const auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !w->isModal() || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return false;
        QWindow* handle = w->windowHandle();
        if (handle && !handle->flags().testFlag(Qt::WindowStaysOnTopHint) && OnTopWindowShown())
            handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
        return false;
    }
};

} // namespace

void KeepModalWindowsAboveOnTopWindows() {
    static QPointer<ModalAboveOnTop> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new ModalAboveOnTop(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

int ExecDialog(QDialog& dialog, const Answerer& answer) {
    if (answer) {
        QPointer<QDialog> target(&dialog);
        auto* timer = new QTimer(&dialog);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, &dialog, [target, timer, answer] {
            if (!target || !target->isVisible() || QApplication::activeModalWidget() != target) return;
            timer->stop();
            answer(*target);
        });
        timer->start();
    }
    return dialog.exec();
}

QAbstractButton* MsgBoxButton(QMessageBox& box, int answer) {
    const QMessageBox::StandardButton which = StandardButtonOf(answer);
    return which == QMessageBox::NoButton ? nullptr : box.button(which);
}

bool PressDialogButton(QDialog& dialog, bool accept) {
    for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* b : buttons->buttons()) {
            const QDialogButtonBox::ButtonRole role = buttons->buttonRole(b);
            if (role == (accept ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole) &&
                b->isEnabled()) {
                b->click();
                return true;
            }
        }
    }
    return false;
}

int ShowMsgBox(const QString& prompt, int buttons, const QString& title, const Answerer& answer) {
    QMessageBox box(DialogOwner());
    // A plain dialog: a title and a close button, never minimised or maximised.
    box.setWindowFlags(
        DialogFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint));
    box.setWindowTitle(title);
    box.setText(prompt);
    box.setIcon(IconOf(buttons));
    const auto set = ButtonSet(buttons);
    QMessageBox::StandardButtons all;
    for (const auto& b : set)
        all |= b.first;
    box.setStandardButtons(all);
    const int def = qBound(0, (buttons >> 8) & 0x3, static_cast<int>(set.size()) - 1);
    box.setDefaultButton(set[def].first);
    ExecDialog(box, answer);
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& b : set)
        if (b.first == clicked) return b.second;
    return SafeAnswer(buttons); // closed by Escape or the window's close button
}

std::optional<QString> ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    const Answerer& answer) {
    QInputDialog dlg(DialogOwner());
    KeepAboveOnTopWindows(dlg);
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(defaultText);
    if (ExecDialog(dlg, answer) != QDialog::Accepted) return std::nullopt;
    return dlg.textValue();
}

namespace {

// The folder a file dialog starts in. Qt takes a missing folder for a file name, proposing it and starting in
// its parent: a save dialog makes the folder (a default folder of a new installation, such as its bills
// folder), an open dialog starts in the nearest folder that exists.
QString StartFolder(const QString& initDir, bool save) {
    if (initDir.isEmpty() || QFileInfo::exists(initDir)) return initDir;
    if (save && QDir().mkpath(initDir)) return initDir;
    QString folder = QDir::cleanPath(initDir);
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) break;
        folder = parent;
    }
    return folder;
}

} // namespace

std::optional<QString> ShowFileDialog(const FileRequest& r, const Answerer& answer) {
    QFileDialog dlg(DialogOwner(), r.title, StartFolder(r.initDir, r.save));
    KeepAboveOnTopWindows(dlg);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An answerer presses the buttons of Qt's own dialog.
    if (answer) dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (r.save && !r.confirmOverwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtFilters(r.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        dlg.selectNameFilter(
            filters.value(qBound(0, r.filterIndex - 1, static_cast<int>(filters.size()) - 1)));
    }
    if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
    if (ExecDialog(dlg, answer) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<FontChoice> ShowFontDialog(const FontChoice& initial, const QString& title,
                                         const Answerer& answer) {
    QFont f(initial.name);
    if (initial.size > 0) f.setPointSizeF(initial.size);
    f.setBold(initial.bold);
    f.setItalic(initial.italic);
    f.setUnderline(initial.underline);
    f.setStrikeOut(initial.strikethru);
    QFontDialog dlg(f, DialogOwner());
    KeepAboveOnTopWindows(dlg);
    dlg.setWindowTitle(title);
    if (answer) dlg.setOption(QFontDialog::DontUseNativeDialog);
    // A family that is not installed shows as a substitute, a style the family lacks as its nearest one and
    // a size as the nearest the dialog offers: what the user leaves as shown keeps the value given, so OK on
    // an unchanged font changes nothing.
    const QFont shown = dlg.currentFont();
    if (ExecDialog(dlg, answer) != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dlg.selectedFont();
    FontChoice result = initial;
    if (initial.name.isEmpty() || chosen.family() != shown.family()) result.name = chosen.family();
    if (initial.size <= 0 || chosen.pointSizeF() != shown.pointSizeF()) result.size = chosen.pointSizeF();
    if (chosen.bold() != shown.bold()) result.bold = chosen.bold();
    if (chosen.italic() != shown.italic()) result.italic = chosen.italic();
    if (chosen.underline() != shown.underline()) result.underline = chosen.underline();
    if (chosen.strikeOut() != shown.strikeOut()) result.strikethru = chosen.strikeOut();
    return result;
}

} // namespace ui
