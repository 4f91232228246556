#include "platform/ui/Ui.h"

#include "platform/os/Os.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QtGlobal>

namespace ui {
namespace {

bool HasWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QString TitleOr(const QString& title) {
    return title.isEmpty() ? os::AppTitle() : title;
}

// The real dialogs.
class QtPrompter : public Prompter {
public:
    int MsgBox(const QString& prompt, int buttons, const QString& title) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        box.setText(prompt);
        switch (buttons & 0x70) {
        case vbCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case vbQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case vbExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case vbInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        QList<std::pair<QMessageBox::StandardButton, int>> set;
        switch (buttons & 0x7) {
        case vbOKCancel:
            set = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbAbortRetryIgnore:
            set = {{QMessageBox::Abort, vbAbort},
                   {QMessageBox::Retry, vbRetry},
                   {QMessageBox::Ignore, vbIgnore}};
            break;
        case vbYesNoCancel:
            set = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbYesNo:
            set = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
            break;
        case vbRetryCancel:
            set = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
            break;
        default:
            set = {{QMessageBox::Ok, vbOK}};
            break;
        }
        QMessageBox::StandardButtons all;
        for (const auto& b : set)
            all |= b.first;
        box.setStandardButtons(all);
        const int def = qBound(0, (buttons >> 8) & 0x3, static_cast<int>(set.size()) - 1);
        box.setDefaultButton(set[def].first);
        box.exec();
        const auto clicked = box.standardButton(box.clickedButton());
        for (const auto& b : set)
            if (b.first == clicked) return b.second;
        return SafeAnswer(buttons); // closed by Escape or the window's close button
    }

    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                                   QLineEdit::Normal, defaultText, &ok);
        if (!ok) return std::nullopt;
        return text;
    }

    std::optional<QString> FileDialog(const FileRequest& r) override {
        QFileDialog dlg(QApplication::activeWindow(), r.title, r.initDir);
        dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        const QStringList filters = QtFilters(r.filter);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            dlg.selectNameFilter(
                filters.value(qBound(0, r.filterIndex - 1, static_cast<int>(filters.size()) - 1)));
        }
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
        return dlg.selectedFiles().first();
    }

    std::optional<FontChoice> FontDialog(const FontChoice& initial, const QString& title) override {
        QFont f(initial.name);
        if (initial.size > 0) f.setPointSizeF(initial.size);
        f.setBold(initial.bold);
        f.setItalic(initial.italic);
        f.setUnderline(initial.underline);
        f.setStrikeOut(initial.strikethru);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, f, QApplication::activeWindow(), title);
        if (!ok) return std::nullopt;
        return FontChoice{chosen.family(), chosen.pointSizeF(), chosen.bold(),
                          chosen.italic(), chosen.underline(),  chosen.strikeOut()};
    }
};

// Answers as if every question were cancelled, and reports each one.
class UnattendedPrompter : public Prompter {
public:
    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        ReportUnexpected(QStringLiteral("unexpected message box: ") + prompt);
        return SafeAnswer(buttons);
    }
    std::optional<QString> InputBox(const QString& prompt, const QString&, const QString&) override {
        ReportUnexpected(QStringLiteral("unexpected input box: ") + prompt);
        return std::nullopt;
    }
    std::optional<QString> FileDialog(const FileRequest& r) override {
        ReportUnexpected(QStringLiteral("unexpected %1: %2 %3")
                             .arg(QuestionKindName(r.save ? QuestionKind::SaveFile : QuestionKind::OpenFile),
                                  r.title, r.filter));
        return std::nullopt;
    }
    std::optional<FontChoice> FontDialog(const FontChoice&, const QString& title) override {
        ReportUnexpected(QStringLiteral("unexpected font dialog: ") + title);
        return std::nullopt;
    }
};

Prompter* g_installed = nullptr;
bool g_unattended = false;
FailureHandler g_failure;
bool g_waitShown = false;

} // namespace

QString QuestionKindName(QuestionKind k) {
    switch (k) {
    case QuestionKind::MsgBox:
        return QStringLiteral("message box");
    case QuestionKind::InputBox:
        return QStringLiteral("input box");
    case QuestionKind::OpenFile:
        return QStringLiteral("open dialog");
    case QuestionKind::SaveFile:
        return QStringLiteral("save dialog");
    case QuestionKind::Font:
        return QStringLiteral("font dialog");
    }
    return {};
}

QString CancelErrorText() {
    return QStringLiteral("Cancel was selected.");
}

Prompter* SetPrompter(Prompter* p) {
    Prompter* before = g_installed;
    g_installed = p;
    return before;
}

Prompter* CurrentPrompter() {
    static QtPrompter real;
    static UnattendedPrompter unattended;
    if (g_installed) return g_installed;
    // Without widgets there is nobody to ask.
    if (g_unattended || !HasWidgets()) return &unattended;
    return &real;
}

void SetUnattended(bool on) {
    g_unattended = on;
}
bool Unattended() {
    return g_unattended;
}
void SetFailureHandler(FailureHandler h) {
    g_failure = std::move(h);
}

void ReportUnexpected(const QString& message) {
    if (g_failure)
        g_failure(message);
    else
        qWarning("%s", qPrintable(message));
}

int SafeAnswer(int buttons) {
    switch (buttons & 0x7) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel:
        return vbCancel;
    case vbYesNo:
        return vbNo;
    case vbAbortRetryIgnore:
        return vbAbort;
    default:
        return vbOK;
    }
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
    return CurrentPrompter()->MsgBox(prompt, buttons, TitleOr(title));
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    return CurrentPrompter()->InputBox(prompt, TitleOr(title), defaultText).value_or(QString());
}

QString GetOpenFileName(const QString& vbFilter, const QString& initDir, const QString& title) {
    FileRequest r;
    r.filter = vbFilter;
    r.initDir = initDir;
    r.title = title;
    return CurrentPrompter()->FileDialog(r).value_or(QString());
}

QString GetSaveFileName(const QString& vbFilter, const QString& initDir, const QString& title,
                        const QString& fileName) {
    FileRequest r;
    r.save = true;
    r.filter = vbFilter;
    r.initDir = initDir;
    r.title = title;
    r.fileName = fileName;
    return CurrentPrompter()->FileDialog(r).value_or(QString());
}

QStringList QtFilters(const QString& vbFilter) {
    QStringList out;
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        name.remove(trailingPatterns);
        const QStringList patterns = parts[i + 1].split(separators, Qt::SkipEmptyParts);
        if (patterns.isEmpty()) continue;
        out << QStringLiteral("%1 (%2)").arg(name.trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return out;
}

void DoEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void SetWaitCursor(bool on) {
    if (on == g_waitShown) return;
    g_waitShown = on;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

bool WaitCursorShown() {
    return g_waitShown;
}

WaitCursor::WaitCursor() : wasShown_(g_waitShown) {
    SetWaitCursor(true);
}
WaitCursor::~WaitCursor() {
    SetWaitCursor(wasShown_);
}

} // namespace ui
