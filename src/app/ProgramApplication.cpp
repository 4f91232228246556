/*
 * Wraps the delivery of each event, so that a std::bad_alloc ends that event alone.
 */
#include "app/ProgramApplication.h"

#include "db/OutOfMemory.h"
#include "platform/prompt/Prompt.h"

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    // True only at the QWindow, which gets a press before Qt passes it to a widget.
    const ui::PressOnItsWay press(receiver->isWindowType() &&
                                  (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick));
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        SayOutOfMemory();
        return false;
    }
}
