#pragma once
// Every modal question the program asks goes through here: message boxes, input boxes, file and font dialogs.
// A Prompter answers them: the real dialogs once the program installs them (platform/ui/Ui.h), or a script in
// tests (platform/ui/ScriptedAnswers.h). Nothing here needs widgets, so the services that ask link no window.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ui {

// Buttons, icons and default button of a message box; add one of each.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// The button that closed a message box.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

// Error number raised by a file or font dialog whose CancelError switch is on, when the user cancels.
constexpr int kErrCancel = 32755;
QString CancelErrorText(); // "Cancel was selected."

enum class QuestionKind { MsgBox, InputBox, OpenFile, SaveFile, Font };
QString QuestionKindName(QuestionKind k); // "message box", "open dialog", …

// A font as the font dialog shows and returns it.
struct FontChoice {
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
};

// What a file dialog is asked to show.
struct FileRequest {
    bool save = false;
    QString title;
    QString filter; // VB form: "Bill Files (*.dvp)|*.dvp|All Files (*.*)|*.*"
    int filterIndex = 1;
    QString initDir;
    QString fileName;
    // A save dialog asks its own question about an existing file; off where the caller asks its own.
    bool confirmOverwrite = true;
};

// Answers the questions. Cancel is std::nullopt.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual int MsgBox(const QString& prompt, int buttons, const QString& title) = 0;
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    virtual std::optional<QString> FileDialog(const FileRequest& request) = 0;
    virtual std::optional<FontChoice> FontDialog(const FontChoice& initial, const QString& title) = 0;
};

// Installs a prompter and returns the one installed before (nullptr: the default, real dialogs or the
// unattended one).
Prompter* SetPrompter(Prompter* p);
Prompter* CurrentPrompter();
// The real dialogs, asked when no prompter is installed and the run is attended; null (the start) asks
// nobody. The dialog layer installs them at start-up (ui::InstallDialogs).
void SetDialogPrompter(Prompter* p);

// Unattended runs (tests, the test driver): a question nobody scripted is reported through the failure
// handler and answered as if cancelled (No, Cancel, OK for a box with only OK).
void SetUnattended(bool on);
bool Unattended();
// Receives the text of a question that no script expected (tests fail the current test with it).
using FailureHandler = std::function<void(const QString& message)>;
void SetFailureHandler(FailureHandler h);
void ReportUnexpected(const QString& message);
// The answer given to a question nobody expected: the one that changes nothing.
int SafeAnswer(int buttons);

// A message box; title empty: the program's title. Returns one of MsgBoxResult.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = {});
// An input box; Cancel gives the empty text, as does an empty answer.
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});

// File dialogs without a dialog object: the chosen path, or empty when cancelled.
QString GetOpenFileName(const QString& vbFilter, const QString& initDir = {}, const QString& title = {});
QString GetSaveFileName(const QString& vbFilter, const QString& initDir = {}, const QString& title = {},
                        const QString& fileName = {});

// A VB filter text ("description|patterns|description|patterns…") as Qt name filters: "Bill Files
// (*.dvp)|*.dvp" gives {"Bill Files (*.dvp)"}. Several patterns ("*.dvp; *.dvl") are kept, separated by
// spaces; a description's own pattern text, whole or with a lost bracket, gives way to the patterns; a
// pattern part that follows another stands alone ("*.dvt"); a description without patterns is dropped.
QStringList QtFilters(const QString& vbFilter);

// One turn of the event loop; while a mouse press is on its way (PressOnItsWay), one that leaves further
// input waiting for it.
void DoEvents();

// A mouse press on its way to the widget under it, marked by the program's application object: the focus the
// press moves may write a cell whose work turns the event loop, and that turn must not deliver the press's
// own release (or a later click) before the press, which would lose the click.
class PressOnItsWay {
public:
    explicit PressOnItsWay(bool press);
    ~PressOnItsWay();
    PressOnItsWay(const PressOnItsWay&) = delete;
    PressOnItsWay& operator=(const PressOnItsWay&) = delete;

private:
    bool press_;
};

// One turn of the event loop when the last one this made is a few milliseconds old, for loops that call it
// for each of thousands of rows: a turn costs more than a row's own work, and the user sees no difference.
void DoEventsNowAndThen();
// The least time between the turns DoEventsNowAndThen makes (10 ms; 0 turns every time, as tests that act
// on a given row need); returns the one before.
qint64 SetEventTurnInterval(qint64 ms);

// The system's warning sound, made by what the dialog layer installs (ui::InstallDialogs); silent before.
void Beep();
void SetBeeper(std::function<void()> beeper);

// The busy (hourglass) pointer over the whole program, on or off; a second "on" does not stack.
void SetWaitCursor(bool on);
bool WaitCursorShown();
// Shows the busy pointer while it lives, restoring the normal one on every way out of a scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool wasShown_;
};

// The window the questions asked while it lives are about: the real dialogs open over it, owned by it,
// instead of over the active window. A window that stays on top names itself around what it says of its own
// work, so that its box opens above it even when the gesture that led there was made in another window.
class AskingWindow {
public:
    explicit AskingWindow(QObject* window);
    ~AskingWindow();
    AskingWindow(const AskingWindow&) = delete;
    AskingWindow& operator=(const AskingWindow&) = delete;

    // The innermost window named, or nullptr (also once it is gone).
    static QObject* Current();

private:
    QPointer<QObject> previous_;
};

} // namespace ui
