#pragma once
// Makes the program's requests for memory fail from a chosen one on, as a process that reached its limit
// finds them: every thread's, the libraries' as well as ours (the C library's allocator is replaced).

#include <cstdint>

namespace shortmemory {

// Counting starts; the `nth` request from here (1 is the next) and every later one fail, until Stop. With
// `onlyOne`, only the `nth` fails (memory that was freed again soon after).
void FailFrom(std::int64_t nth, bool onlyOne = false);
// Nothing fails any more; returns how many requests were made since FailFrom.
std::int64_t Stop();
// Whether any request failed since FailFrom.
bool AnyFailed();

} // namespace shortmemory
