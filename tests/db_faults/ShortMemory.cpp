/*
 * Defines malloc and its relatives in place of the C library's, asks Refuse whether a request may
 * go through, and passes those it allows to glibc's __libc_ functions. FailFrom and Stop switch
 * the counting on and off through atomics that all threads share.
 */
#include "ShortMemory.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace shortmemory {
namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_count{0};
std::atomic<std::int64_t> g_nth{0};
std::atomic<bool> g_onlyOne{false};
std::atomic<bool> g_failed{false};

// A place to stop a debugger at the refused request.
[[gnu::noinline]] void Refused() {
    // The empty asm statement keeps the compiler from dropping the call as having no effect.
    asm volatile("");
}

bool Refuse() {
    if (!g_counting.load(std::memory_order_relaxed)) return false;
    const std::int64_t n = ++g_count;
    const std::int64_t nth = g_nth.load(std::memory_order_relaxed);
    // With nth 3, requests 1 and 2 pass and 3 fails; 4 fails too unless onlyOne is set.
    if (n < nth || (g_onlyOne.load(std::memory_order_relaxed) && n != nth)) return false;
    g_failed = true;
    Refused();
    return true;
}

} // namespace

void FailFrom(std::int64_t nth, bool onlyOne) {
    g_count = 0;
    g_failed = false;
    g_nth = nth;
    g_onlyOne = onlyOne;
    // Set last, so that no thread counts against the previous run's values.
    g_counting = true;
}

std::int64_t Stop() {
    g_counting = false;
    return g_count.load();
}

bool AnyFailed() {
    return g_failed.load();
}

} // namespace shortmemory

using shortmemory::Refuse;

extern "C" {

void* malloc(size_t n) {
    if (Refuse()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(n);
}

void* calloc(size_t n, size_t size) {
    if (Refuse()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t n) {
    // A size of 0 asks for no memory, so it is neither counted nor refused.
    if (n != 0 && Refuse()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, n);
}

void* memalign(size_t align, size_t n) {
    if (Refuse()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_memalign(align, n);
}

void* aligned_alloc(size_t align, size_t n) {
    return memalign(align, n);
}

int posix_memalign(void** out, size_t align, size_t n) {
    void* p = memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

} // extern "C"
