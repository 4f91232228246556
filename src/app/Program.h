#pragma once
// The program's start: every implementation that a subsystem reaches through an interface of a lower one
// installed, then the start-up sequence, which returns with the main window and the project manager shown.
// The caller then runs the event loop.

// Installs them all once (a second call changes nothing). Tests call it to see that none is missing.
void InstallServices();

void StartProgram();
