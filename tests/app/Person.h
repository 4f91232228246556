#pragma once
// A person at the keyboard and mouse of the virtual display: every click, key and hover goes to the window
// system's queue of the window under it, as the display's own input does, so popups, focus, shortcuts and
// nested event loops behave as for a user. Questions (message boxes, input boxes, file dialogs) are answered
// from a timer by pressing their buttons; a question nobody expected fails the test with its text and is
// closed with Escape.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QDialog;
class QMenu;
class QMenuBar;

class Person {
public:
    Person();
    ~Person();

    // How a click activates the window clicked: set where the display has a window manager, which activates
    // a clicked window itself (the events sent here never reach it); unset, the program asks for it.
    static std::function<void(QWidget*)>& ClickActivation();

    // ---- Time ----
    static void Wait(int ms);
    // Runs the event loop until `done` holds; false after `ms` milliseconds.
    static bool WaitFor(const std::function<bool()>& done, int ms = 5000);

    // ---- Mouse ----
    void Click(QWidget* w, QPoint pos = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier);
    void DoubleClick(QWidget* w, QPoint pos = QPoint(-1, -1));
    // A quick click with the left button: its press and release reach the display's queue together (as
    // the X server's own input does), so that work the press sets off which turns the event loop meets the
    // release already waiting. Needs the X display.
    void QuickClick(QWidget* w, QPoint pos = QPoint(-1, -1));
    void Hover(QWidget* w, QPoint pos = QPoint(-1, -1));
    // Hovers over a menu's entry until its submenu (if any) shows.
    void HoverAction(QMenu* menu, const QString& text);
    void ClickAction(QMenu* menu, const QString& text);
    // A menu command as the person gives it: a click on the title `menu` of `bar`, the mouse over `entry`,
    // then a click on it (or on `sub` in the submenu it opens). A failure of the test when a step is missing.
    void Command(QMenuBar* bar, const QString& menu, const QString& entry, const QString& sub = {});

    // ---- Keys (to the open popup, else the active window) ----
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Type(const QString& text);

    // ---- Questions, answered in the order expected ----
    // A message box whose text contains `text`, answered with the button captioned `button` ("Yes", "OK"), or
    // with the Escape key for "Esc".
    void ExpectBox(const QString& text, const QString& button);
    // A message box whose text contains `text`, answered by what `work` does at it (keys typed, say): it runs
    // once the box shows, from the box's own event loop, and must close the box.
    void ExpectBoxWork(const QString& text, std::function<void(QDialog*)> work);
    // An input box whose prompt contains `text`: `answer` typed over its proposal, then OK.
    void ExpectInput(const QString& text, const QString& answer);
    // A file dialog whose title contains `title`: `name` typed into its name box, then Enter.
    void ExpectFile(const QString& title, const QString& name);
    // A modal window of the program's own, by its object name, that the person works in: `work` runs once
    // it shows (from the window's own event loop, so that questions it raises are answered) and ends with
    // one of the window's buttons; a window still open after it is closed and counted as unexpected.
    void ExpectWindow(const QString& objectName, std::function<void(QDialog*)> work);
    // A message box that may come at any time (a notice of the program's own), answered with `button`.
    void Allow(const QString& text, const QString& button) {
        allowed_.push_back({Expectation::Box, text, button});
    }
    int Pending() const { return static_cast<int>(expected_.size()); }
    // Forgets the questions still expected; returns how many there were.
    int DropPending() {
        const int n = Pending();
        expected_.clear();
        return n;
    }
    // The questions that no one expected since the last call, with their texts.
    QStringList TakeUnexpected() { return std::exchange(unexpected_, {}); }
    const QStringList& Answered() const { return answered_; }

private:
    struct Expectation {
        enum Kind { Box, Input, File, Window } kind;
        QString text;
        QString answer;
        std::function<void(QDialog*)> work = {};
    };
    void Watch();
    void Answer(QDialog* dialog);
    bool Matches(const Expectation& e, QDialog* dialog) const;
    void PressButton(QDialog* dialog, const QString& caption);
    // Runs `work` at a modal window the person works in.
    void Work(QPointer<QDialog> d, const std::function<void(QDialog*)>& work);
    static QWindow* KeyWindow();
    static void Activate(QWidget* top);

    QTimer watcher_;
    std::deque<Expectation> expected_;
    std::vector<Expectation> allowed_;
    QStringList unexpected_, answered_;
    QList<QPointer<QDialog>> handled_;
    QPointer<QWidget> workWindow_;
};

// The caption of a button or action as shown, without its "&".
QString Shown(const QString& caption);
