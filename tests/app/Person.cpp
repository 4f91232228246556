/*
 * Drives the program as a user would, sending mouse and key events to its windows while a timer
 * deals with the modal dialogs that come up. A test queues its expectations before the step that
 * raises the dialogs; Watch finds the active dialog, and Answer compares it with the front of the
 * queue and either carries out the answer or records the dialog in unexpected_ and closes it. Test
 * and program share one thread, so the waits here have to process events for anything to happen.
 */
#include "Person.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <cstdint>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

// Gives a caption as it reads on screen: "&Open" becomes "Open". Each ampersand goes, so the texts
// that tests pass in must be written without them.
QString Shown(const QString& caption) {
    QString s = caption;
    s.remove(QLatin1Char('&'));
    return s.trimmed();
}

namespace {

// The point (-1, -1) stands for the middle of the widget.
QPoint Centre(QWidget* w, QPoint pos) {
    return pos == QPoint(-1, -1) ? w->rect().center() : pos;
}

QString Describe(QDialog* d) {
    QString text = QStringLiteral("%1 \"%2\"").arg(d->metaObject()->className(), d->windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(d)) text += QStringLiteral(": ") + box->text();
    if (auto* input = qobject_cast<QInputDialog*>(d)) text += QStringLiteral(": ") + input->labelText();
    return text;
}

} // namespace

Person::Person() {
    watcher_.setInterval(30);
    // The tick also runs inside a dialog's own event loop, which is how a dialog that blocks the
    // test's call still gets its answer.
    QObject::connect(&watcher_, &QTimer::timeout, [this] { Watch(); });
    watcher_.start();
}

Person::~Person() = default;

void Person::Wait(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// The condition is tested before the clock, so one that already holds returns true at once.
// Running out of time only returns false; the caller decides whether that is a failure.
bool Person::WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void Person::Hover(QWidget* w, QPoint pos) {
    QWidget* top = w->window();
    // Events go to the native window of the top-level widget, so the point is mapped from the
    // widget to that window first.
    QTest::mouseMove(top->windowHandle(), w->mapTo(top, Centre(w, pos)));
    Wait(40);
}

// One function shared by every Person. While it is empty, Activate falls back to activateWindow,
// and Watch gives the work window its focus back.
std::function<void(QWidget*)>& Person::ClickActivation() {
    static std::function<void(QWidget*)> activate;
    return activate;
}

// What a window manager does when a window is clicked, activating it, is done here: by the program's own
// request where the display has none.
void Person::Activate(QWidget* top) {
    // Qt::Popup contains the Qt::Window bit, so the whole value is compared: a dialog (0x3) masked
    // with Popup (0x9) leaves 0x1, which is not zero but is no popup either.
    if (top->isActiveWindow() || (top->windowFlags() & Qt::Popup) == Qt::Popup) return;
    if (ClickActivation())
        ClickActivation()(top);
    else
        top->activateWindow();
    WaitFor([top] { return top->isActiveWindow(); }, 1000);
}

void Person::Click(QWidget* w, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    QWidget* top = w->window();
    const QPoint p = w->mapTo(top, Centre(w, pos));
    // The waits below process events, and the window may be destroyed in them; the QPointer then
    // turns null and the click is left out.
    QPointer<QWindow> window = top->windowHandle();
    QTest::mouseMove(window, p);
    Wait(20);
    Activate(top);
    if (window) QTest::mouseClick(window, button, mods, p);
    Wait(40);
}

// Sends press and release through the X server with no event processing between them, so the
// release is already on its way while the program handles the press.
void Person::QuickClick(QWidget* w, QPoint pos) {
    QWidget* top = w->window();
    const QPoint p = w->mapTo(top, Centre(w, pos));
    QWindow* window = top->windowHandle();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(window && x11) << "a quick click needs the X display";
    QTest::mouseMove(window, p);
    Wait(20);
    Activate(top);
    xcb_connection_t* c = x11->connection();
    const QPoint global = window->mapToGlobal(p);
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t ev{};
        ev.response_type = type;
        ev.detail = 1; // the left button
        ev.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        ev.event = static_cast<xcb_window_t>(window->winId());
        ev.root_x = int16_t(global.x());
        ev.root_y = int16_t(global.y());
        ev.event_x = int16_t(p.x());
        ev.event_y = int16_t(p.y());
        // X reports the buttons held before the event: none for the press, button 1 for the
        // release.
        ev.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        ev.same_screen = 1;
        xcb_send_event(c, 0, ev.event,
                       type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char*>(&ev));
    }
    // xcb buffers its requests; without the flush both events could stay in the buffer during the
    // wait.
    xcb_flush(c);
    Wait(40);
}

void Person::DoubleClick(QWidget* w, QPoint pos) {
    QWidget* top = w->window();
    const QPoint p = w->mapTo(top, Centre(w, pos));
    QTest::mouseMove(top->windowHandle(), p);
    Wait(20);
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
    Wait(40);
}

// Takes the first visible entry with this text and, if it has a submenu, waits for that to open.
// Without a match it does nothing.
void Person::HoverAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || Shown(a->text()) != text) continue;
        Hover(menu, menu->actionGeometry(a).center());
        if (QMenu* sub = a->menu()) WaitFor([sub] { return sub->isVisible(); }, 3000);
        return;
    }
}

void Person::Command(QMenuBar* bar, const QString& menu, const QString& entry, const QString& sub) {
    // A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
    // failure.
    ASSERT_TRUE(bar) << "no menu bar for " << menu.toStdString();
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
        if (a->isVisible() && Shown(a->text()) == menu) title = a;
    ASSERT_TRUE(title && title->menu()) << menu.toStdString();
    Click(bar, bar->actionGeometry(title).center());
    QMenu* m = title->menu();
    ASSERT_TRUE(WaitFor([m] { return m->isVisible(); })) << menu.toStdString();
    HoverAction(m, entry);
    if (!sub.isEmpty()) {
        // The list of actions is fetched once, before the first pass, so pointing m at the submenu
        // inside the loop does not disturb it.
        for (QAction* a : m->actions())
            if (Shown(a->text()) == entry && a->menu()) m = a->menu();
        ClickAction(m, sub);
    } else {
        ClickAction(m, entry);
    }
    // If the entry runs a dialog with exec, the click above returns only after that dialog has
    // closed, so its expectation must be queued before Command is called.
    Wait(300);
}

void Person::ClickAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || Shown(a->text()) != text) continue;
        const QPoint p = menu->actionGeometry(a).center();
        Hover(menu, p);
        Click(menu, p);
        return;
    }
}

// An open popup comes first and a modal dialog next, because they take the keys ahead of the
// window beneath. The result may be null, and the callers then send nothing.
QWindow* Person::KeyWindow() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal->windowHandle();
    if (QWidget* active = QApplication::activeWindow()) return active->windowHandle();
    return QGuiApplication::focusWindow();
}

void Person::Key(int key, Qt::KeyboardModifiers mods) {
    if (QPointer<QWindow> w = KeyWindow()) QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
    Wait(30);
}

void Person::Type(const QString& text) {
    for (const QChar c : text) {
        // Looked up again for each character, since a key can open or close a window.
        if (QPointer<QWindow> w = KeyWindow()) QTest::keyClick(w, c.toLatin1());
        Wait(15);
    }
}

// Only the front of the queue is ever compared, so expectations must be queued in the order in
// which the dialogs will appear.
void Person::ExpectBox(const QString& text, const QString& button) {
    expected_.push_back({Expectation::Box, text, button});
}

void Person::ExpectBoxWork(const QString& text, std::function<void(QDialog*)> work) {
    expected_.push_back({Expectation::Box, text, QString(), std::move(work)});
}

void Person::ExpectInput(const QString& text, const QString& answer) {
    expected_.push_back({Expectation::Input, text, answer});
}

void Person::ExpectFile(const QString& title, const QString& name) {
    expected_.push_back({Expectation::File, title, name});
}

void Person::ExpectWindow(const QString& objectName, std::function<void(QDialog*)> work) {
    expected_.push_back({Expectation::Window, objectName, QString(), std::move(work)});
}

void Person::Watch() {
    // The window the person works in; a window manager gives it back the focus when a question closes (one
    // that runs does it itself).
    if (!ClickActivation() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
        if (QWidget* active = QApplication::activeWindow())
            workWindow_ = active;
        else if (workWindow_ && workWindow_->isVisible())
            Activate(workWindow_);
    }
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || handled_.contains(dialog)) return;
    handled_.removeAll(nullptr);
    // The dialog stays the active one for further ticks, for example while queued work runs on it.
    // Without this mark, a later tick would answer it again and use up the next expectation.
    handled_ << dialog;
    Wait(60); // as a person reads it
    if (dialog) Answer(dialog);
}

// Boxes, inputs and file dialogs match on part of their text, so "Delete" fits a box that reads
// "Delete item 12?"; a window must have exactly the given object name.
bool Person::Matches(const Expectation& e, QDialog* d) const {
    switch (e.kind) {
    case Expectation::Box: {
        auto* box = qobject_cast<QMessageBox*>(d);
        return box && box->text().contains(e.text);
    }
    case Expectation::Input: {
        auto* input = qobject_cast<QInputDialog*>(d);
        return input && input->labelText().contains(e.text);
    }
    case Expectation::File:
        return qobject_cast<QFileDialog*>(d) && d->windowTitle().contains(e.text);
    case Expectation::Window:
        return d->objectName() == e.text;
    }
    return false;
}

void Person::Answer(QDialog* dialog) {
    QPointer<QDialog> d(dialog);
    // Standing answers can serve any number of dialogs and are not noted in answered_. An
    // expectation at the front of the queue that fits the same dialog goes before them.
    for (const Expectation& a : allowed_)
        if ((expected_.empty() || !Matches(expected_.front(), d)) && Matches(a, d)) {
            PressButton(d, a.answer);
            return;
        }
    if (expected_.empty() || !Matches(expected_.front(), d)) {
        // The queue stays as it is, so the expected dialog can still come later. Escape is tried
        // first, and reject follows if the dialog is still open after a second.
        unexpected_ << Describe(d);
        Key(Qt::Key_Escape);
        if (!WaitFor([d] { return !d || !d->isVisible(); }, 1000) && d) d->reject();
        return;
    }
    // Copied because pop_front destroys the entry, and removed before answering so that a dialog
    // raised by the answer meets the next expectation.
    const Expectation e = expected_.front();
    expected_.pop_front();
    answered_ << e.text;
    switch (e.kind) {
    case Expectation::Box:
        if (!e.work) {
            PressButton(d, e.answer);
            break;
        }
        Work(d, e.work);
        break;
    case Expectation::Input:
        if (auto* line = d->findChild<QLineEdit*>()) Click(line);
        // Selects the text already in the field, so that typing replaces it.
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(e.answer);
        if (d) PressButton(d, QStringLiteral("OK"));
        break;
    case Expectation::File:
        // This is the object name of the name field in Qt's own file dialog; a native dialog has
        // no such child.
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) Click(name);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(e.answer);
        Key(Qt::Key_Return);
        break;
    case Expectation::Window:
        Work(d, e.work);
        break;
    }
}

// Runs the test's steps on the dialog from a later pass of the event loop, then records and
// rejects the dialog if they left it open. With the dialog as context, the call is dropped if the
// dialog is destroyed first.
void Person::Work(QPointer<QDialog> d, const std::function<void(QDialog*)>& work) {
    // Not from the watcher's own tick: the watcher answers the questions the work raises.
    QTimer::singleShot(0, d, [this, d, work] {
        work(d);
        if (!d || !d->isVisible()) return;
        unexpected_ << QStringLiteral("left open: %1").arg(Describe(d));
        d->reject();
    });
}

// The caption "Esc" stands for the key and not for a button.
void Person::PressButton(QDialog* dialog, const QString& caption) {
    if (caption == QLatin1String("Esc")) {
        Key(Qt::Key_Escape);
        return;
    }
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && Shown(b->text()) == caption) {
            Click(b);
            return;
        }
    }
    // Rejecting ends the dialog's event loop, so a missing button shows up as an entry in
    // unexpected_ and does not leave the test hanging.
    unexpected_ << QStringLiteral("no button \"%1\" in %2").arg(caption, Describe(dialog));
    dialog->reject();
}
