#pragma once
// Where the core's error procedures (core/mdlGlobal.h) reach beyond the core: the error list window that
// AddErrorLine feeds, and an ending of the program other than the immediate one. The shell installs the
// error list when the main window loads (Service<…>::Install); the program installs no ending, tests install
// one they can catch. Without an error list, lines are only kept in ErrorLines(); without an ending,
// EndProgram ends the process at once.

#include "core/Service.h"

#include <QString>

class ErrorListWindow {
public:
    virtual ~ErrorListWindow() = default;
    // Called with each line AddErrorLine appended to ErrorLines().
    virtual void ShowErrorLine(const QString& line) = 0;
};

class ProgramEnding {
public:
    virtual ~ProgramEnding() = default;
    // Must not return (a test's ending throws); when it does, the process ends at once all the same.
    virtual void End(int exitCode) = 0;
};
