#pragma once
// The program's start: every implementation that a subsystem reaches through an interface of a lower one
// installed, then the start-up sequence, which returns with the main window and the project manager shown.
// The caller then runs the event loop.

#include <functional>

// Installs them all once (a second call changes nothing). Tests call it to see that none is missing.
void InstallServices();

void StartProgram();

// The program's run as main has it: fitted to a limit on its address space, the application object made, the
// program started and its event loop run; the exit status. Without the memory to start it says so (on the
// standard error, and in a box when one can be painted) and ends with a failure. `started`, when given, is
// called from the event loop once the program has started (a test's child program ends there).
int RunProgram(int& argc, char* argv[], const std::function<void()>& started = {});
