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
    process_.waitForFinished(2000);
}

namespace {

// A request of the window manager about `top`, as a pager or the title bar sends it: the message `name` with
// its first two values.
void AskManager(QWidget* top, const char* name, uint32_t first, uint32_t second) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QWindow* window = top->windowHandle();
    if (!x11 || !window) return;
    xcb_connection_t* c = x11->connection();
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom) return;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = static_cast<xcb_window_t>(window->winId());
    ev.type = atom->atom;
    ev.data.data32[0] = first;
    ev.data.data32[1] = second;
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

} // namespace

void WindowManager::ActivateAsClicked(QWidget* top) {
    // From a pager: the user's own choice, as a click is.
    AskManager(top, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);
}

void WindowManager::RequestClose(QWidget* top) {
    // The time first, then the source: 2, the user's own request.
    AskManager(top, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, 2);
}
