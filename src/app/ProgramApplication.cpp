#include "app/ProgramApplication.h"

#include "db/OutOfMemory.h"

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        SayOutOfMemory();
        return false;
    }
}
