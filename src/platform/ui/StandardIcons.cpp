#include "platform/ui/StandardIcons.h"

#include <QApplication>

#include <map>

namespace ui {

QIcon StandardIcon(QStyle::StandardPixmap which) {
    // Never destroyed: an icon let go after the application object would reach for the graphics system
    // gone with it. The program's style is set once, before any window is made.
    static auto* made = new std::map<QStyle::StandardPixmap, QIcon>;
    auto it = made->find(which);
    if (it == made->end()) it = made->emplace(which, QApplication::style()->standardIcon(which)).first;
    return it->second;
}

} // namespace ui
