#pragma once
// What opening and closing a description library change in the main window: its main toolbar band hidden
// while the library is open, and the recent files of its File menu laid out again when it closes. The
// program installs the implementation over MainActiveBar (Service<LibraryMainWindow>, app/Program.cpp);
// without one the main window is left as it is.

#include "core/Service.h"

class LibraryMainWindow {
public:
    virtual ~LibraryMainWindow() = default;
    virtual void SetMainBandVisible(bool visible) = 0;
    virtual void RebuildRecentFilesMenu() = 0;
};
