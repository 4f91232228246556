/*
 * Runs a window manager as a child process and deals with it through the X connection Qt already
 * holds. Requests go out as client messages to the root window, and the stacking order is read
 * back from a property the manager keeps there. Off the X platform, or for a widget with no native
 * window yet, requests do nothing and StackedAbove says false.
 */
#include "WindowManager.h"

#include "Person.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

bool WindowManager::Start(const QString& program) {
    // The option goes to whatever program is named, so that program must accept it.
    process_.start(program, {QStringLiteral("--sm-disable")});
    if (!process_.waitForStarted(5000)) {
        std::fprintf(stderr, "the window manager %s did not start\n", qPrintable(program));
        return false;
    }
    Person::Wait(800); // until it manages the display
    return true;
}

WindowManager::~WindowManager() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    // Waits for the killed process to end, so that process_ is not destroyed while it still runs.
    process_.waitForFinished(2000);
}

namespace {

// The atom named `name`; 0 when the server has none.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // The 0 lets the server create a missing atom, so a null reply means the request itself
    // failed. The reply belongs to the caller, hence the free below.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply) return 0;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// A request of the window manager about `top`, as a pager or the title bar sends it: the message `name` with
// its first two values.
void AskManager(QWidget* top, const char* name, uint32_t first, uint32_t second) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QWindow* window = top->windowHandle();
    if (!x11 || !window) return;
    xcb_connection_t* c = x11->connection();
    const xcb_atom_t type = Atom(c, name);
    if (!type) return;
    // Zeroed, so the three data values not set below go out as 0.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    // The window the request is about; the event itself is sent to the root.
    ev.window = static_cast<xcb_window_t>(window->winId());
    ev.type = type;
    ev.data.data32[0] = first;
    ev.data.data32[1] = second;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // These masks deliver the event to the clients listening for substructure changes on the root,
    // as a window manager does.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    // xcb buffers requests; without the flush this one could wait unsent.
    xcb_flush(c);
}

} // namespace

bool WindowManager::StackedAbove(QWidget* upper, QWidget* lower) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !upper->windowHandle() || !lower->windowHandle()) return false;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The 4096 counts 32-bit units, so that is the most windows read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, Atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    if (!reply) return false;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    // The length is in bytes: 8 bytes are two windows.
    const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t));
    int upperAt = -1, lowerAt = -1;
    for (int i = 0; i < count; ++i) {
        if (windows[i] == static_cast<xcb_window_t>(upper->windowHandle()->winId())) upperAt = i;
        if (windows[i] == static_cast<xcb_window_t>(lower->windowHandle()->winId())) lowerAt = i;
    }
    std::free(reply);
    // Later in the list is higher: places 3 and 1 give true. A window not listed stays at -1 and
    // must be ruled out, or 3 against -1 would pass.
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

void WindowManager::ActivateAsClicked(QWidget* top) {
    // From a pager: the user's own choice, as a click is.
    AskManager(top, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);
}

// Only asks and returns at once; the window may still be open, so a caller has to wait for it to
// go.
void WindowManager::RequestClose(QWidget* top) {
    // The time first, then the source: 2, the user's own request.
    AskManager(top, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, 2);
}
