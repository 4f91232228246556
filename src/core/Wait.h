#pragma once
// A pause that keeps the program answering while it waits.

// Runs the event pump until `seconds` have passed on a monotonic clock; at least once. With DV_NO_PAUSES=1 in
// the environment (the test programs and the test driver run so) it runs the pump once and returns: the
// pauses only give the eye time, and the tests check what happens, not how long it takes.
void WaitSeconds(double seconds);
