#pragma once
// How every walk runs: the program started as on a new machine (a home folder of its own, with the
// configuration, data and cache folders and the temporary folder, where the one-instance lock lives, inside
// it), its tests run on the application's event loop, bounded in time, and a program that leaves on its own
// fails.

#include <QApplication>
#include <functional>

namespace walk {

// The step the walk is in, named when it ends early.
QString& Step();

// Runs every test of the program as `name` (named in what an early end prints) with at most `limitMs` on the
// clock. `started`, when given, runs once the application is made, before the tests (false ends the run with
// 2). Returns only when the walk could not start; otherwise the process ends with the tests' result.
int Run(int argc, char** argv, const char* name, int limitMs,
        const std::function<bool(QApplication&)>& started = {});

} // namespace walk
