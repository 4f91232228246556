/*
 * Sends each question to a prompter picked at the moment of asking: the installed one, else the
 * real dialogs, else a fallback that reports the question and answers as if cancelled. Around that
 * it turns VB filter texts into Qt's form, runs turns of the event loop, and tracks the busy
 * pointer and the window a question belongs to. This state is process-wide and held without locks.
 * WaitCursor and AskingWindow put back the value they found, so nested ones must end in reverse
 * order of creation.
 */
#include "platform/prompt/Prompt.h"

#include "platform/os/Os.h"
#include "platform/text/Pattern.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QtGlobal>
#include <utility>

namespace ui {
namespace {

// Message and input boxes get the program's title here, before the prompter sees them; file and
// font requests carry their title as given, even when empty.
QString TitleOr(const QString& title) {
    return title.isEmpty() ? os::AppTitle() : title;
}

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
Prompter* g_dialogs = nullptr;
bool g_unattended = false;
FailureHandler g_failure;
bool g_waitShown = false;
// A QPointer turns null when its object is destroyed, so a window that closes while it is named
// leaves no dangling pointer.
QPointer<QObject> g_asking;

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
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new kind is left out.
    return {};
}

QString CancelErrorText() {
    return QStringLiteral("Cancel was selected.");
}

// The pointer is borrowed: nothing here deletes it, so the prompter must outlive its installation.
// Passing the returned pointer back restores the former state.
Prompter* SetPrompter(Prompter* p) {
    Prompter* before = g_installed;
    g_installed = p;
    return before;
}

Prompter* CurrentPrompter() {
    static UnattendedPrompter unattended;
    // Checked before the unattended flag, so an installed script still answers in an unattended
    // run.
    if (g_installed) return g_installed;
    // Without the dialogs, or once the application is gone, there is nobody to ask.
    if (g_unattended || !g_dialogs || !QCoreApplication::instance()) return &unattended;
    return g_dialogs;
}

void SetDialogPrompter(Prompter* p) {
    g_dialogs = p;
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
    // The low three bits hold the button set, since icons start at 16 and default buttons at 256:
    // vbYesNo + vbExclamation is 52, and 52 & 7 is 4, which answers vbNo.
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

namespace {

// The patterns of a filter part ("*.dvp; *.dvl"), or none when the part is a description.
QStringList PatternsOf(const QString& part) {
    static const text::Pattern separators(QStringLiteral("[;,\\s]+"));
    const QStringList pieces = part.split(separators, Qt::SkipEmptyParts);
    // One piece without a wildcard, or with a bracket, makes the whole part a description: "Bill
    // Files (*.dvp)" already fails at "Bill".
    for (const QString& p : pieces)
        if (!(p.contains(u'*') || p.contains(u'?')) || p.contains(u'(') || p.contains(u')')) return {};
    return pieces;
}

// A description without the patterns it repeats, whole or broken ("Bills (*.dvp)", "Bills *.dvp)").
QString NameOf(QString description) {
    static const text::Pattern groups(QStringLiteral("\\([^()]*\\)"));
    static const text::Pattern globs(QStringLiteral("\\S*[*?]\\S*"));
    // Whole groups must go first: in "Bills (old *.dvp)" the glob pattern would otherwise take
    // "*.dvp)" and leave "old" in the name.
    description.remove(groups);
    description.remove(globs);
    description.remove(u'(');
    description.remove(u')');
    return description.simplified();
}

} // namespace

QStringList QtFilters(const QString& vbFilter) {
    QStringList out;
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    QString name;
    bool haveName = false;
    for (const QString& part : parts) {
        QStringList patterns = PatternsOf(part);
        // After a description, a part without brackets names its files even without a wildcard
        // ("Projects (Projects.mdb)|Projects.mdb": the one file of that name).
        if (patterns.isEmpty() && haveName && !part.contains(u'(') && !part.contains(u')'))
            patterns = part.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts);
        if (patterns.isEmpty()) {
            // A second description in a row overwrites the first, which is how one without
            // patterns gets dropped.
            name = NameOf(part);
            haveName = true;
            continue;
        }
        const QString list = patterns.join(QLatin1Char(' '));
        // A pattern part without a description of its own stands as its patterns.
        out << (haveName && !name.isEmpty() ? QStringLiteral("%1 (%2)").arg(name, list) : list);
        // The description is used up: a further pattern part then stands alone, and a bare word is
        // read as a new description, not as a file name.
        haveName = false;
    }
    return out;
}

namespace {
// A function-local static is built on first use, so a beeper can be set even while other files'
// statics are still being initialised.
std::function<void()>& Beeper() {
    static std::function<void()> beeper;
    return beeper;
}
} // namespace

void Beep() {
    if (Beeper()) Beeper()();
}

void SetBeeper(std::function<void()> beeper) {
    Beeper() = std::move(beeper);
}

namespace {
// A count, not a flag, because these objects can nest: the end of an inner one must not let input
// through while an outer one lives.
int g_pressesOnTheirWay = 0;
} // namespace

void DoEvents() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::processEvents(g_pressesOnTheirWay > 0 ? QEventLoop::ExcludeUserInputEvents
                                                            : QEventLoop::AllEvents);
}

PressOnItsWay::PressOnItsWay(bool press) : press_(press) {
    if (press_) ++g_pressesOnTheirWay;
}

PressOnItsWay::~PressOnItsWay() {
    if (press_) --g_pressesOnTheirWay;
}

namespace {
qint64 g_turnInterval = 10; // ms: a hundred turns a second keep input and painting smooth
} // namespace

void DoEventsNowAndThen() {
    static QElapsedTimer last;
    // The first call turns at once, as the timer is not yet valid. With an interval of 10, a call
    // 4 ms after the last turn returns and one after 12 ms turns; with 0 the test never holds.
    if (last.isValid() && last.elapsed() < g_turnInterval) return;
    DoEvents();
    // Restarted after the turn, so that a slow turn's own duration does not use up the interval.
    last.start();
}

qint64 SetEventTurnInterval(qint64 ms) {
    return std::exchange(g_turnInterval, ms);
}

void SetWaitCursor(bool on) {
    // Qt stacks override cursors, so each set needs exactly one restore; ignoring a repeated state
    // keeps them paired.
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

// An inner object finds the pointer already on and leaves it on when it ends; only the one that
// found it off turns it off.
WaitCursor::WaitCursor() : wasShown_(g_waitShown) {
    SetWaitCursor(true);
}
WaitCursor::~WaitCursor() {
    SetWaitCursor(wasShown_);
}

AskingWindow::AskingWindow(QObject* window) : previous_(g_asking) {
    g_asking = window;
}

AskingWindow::~AskingWindow() {
    // If the outer window was destroyed in the meantime, previous_ is null by now and no window is
    // named.
    g_asking = previous_;
}

QObject* AskingWindow::Current() {
    return g_asking;
}

} // namespace ui
