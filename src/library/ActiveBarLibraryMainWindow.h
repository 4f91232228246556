#pragma once
// The main window's part in opening and closing a library, carried out on MainActiveBar, whichever bar it
// names at the time of the call.

#include "library/LibraryMainWindow.h"

class ActiveBarLibraryMainWindow : public LibraryMainWindow {
public:
    void SetMainBandVisible(bool visible) override;
    void RebuildRecentFilesMenu() override;
};
