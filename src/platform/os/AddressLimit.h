#pragma once
// Starting under a limit on the process's address space (`ulimit -v`). Each thread's first allocation would
// take a heap of 64 MB of address space of its own and each thread a stack of 8 MB, a thread the toolkit's
// painting hands work to and that could not be started leaves the painting waiting for it for ever, and the
// toolkit fails in its own code when it cannot make a window's image. Under a limit the heaps are kept to
// one, the painting's threads are started at once, small, and kept, and the program starts only with room for
// what its start takes; without a limit nothing changes.

#include <cstddef>

namespace os {

// Whether the process's address space is limited.
bool AddressSpaceLimited();

// Whether `bytes` more of address space can be had now: a mapping made and given back at once, which no
// allocation elides.
bool HasRoom(size_t bytes);

// Under a limit: one heap for every thread, and the toolkit's pool of threads (the painting's) started now,
// as many as there is room for, with small stacks, and kept for the program's life, so that painting never
// needs a thread started later. False when no pool thread could be started (nothing could be painted), or one
// could not be (the pool would wait for it for ever), or no room is left to make the application object. Call
// first thing in main, before any thread starts. Without a limit: true, and nothing done.
bool FitToAddressLimit();

// Under a limit, whether the room left holds what the program's start takes once the application object is
// made: images of its windows the size of the screen, and their own memory. True without a limit.
bool HasRoomToStart();

} // namespace os
