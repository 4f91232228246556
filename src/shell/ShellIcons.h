#pragma once
// The main window's tool pictures, drawn for the program at run time in one style (24-unit grid, dark
// outline, one accent colour each).

#include <QIcon>
#include <QString>

// The picture of a tool key; a null icon for keys without one.
QIcon ShellIcon(const QString& key);
