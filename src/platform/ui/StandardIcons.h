#pragma once
// The application style's standard icons, each made once.

#include <QIcon>
#include <QStyle>

namespace ui {

// The application style's icon `which`. Making one reads and decodes its image files at every size (about
// 0.4 ms an icon), which every window that shows it would otherwise do again.
QIcon StandardIcon(QStyle::StandardPixmap which);

} // namespace ui
