#pragma once
// The program's start: the window hooks installed, then the start-up sequence, which returns with the main
// window and the project manager shown. The caller then runs the event loop.
void StartProgram();
