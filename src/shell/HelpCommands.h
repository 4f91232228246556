#pragma once
// The help command of the main window: the user guide, opened for a window.

class QWidget;

// tContents: the user guide in the desktop's browser; says why when it is missing or nothing opens it.
void ContentsCommand(QWidget* owner);
