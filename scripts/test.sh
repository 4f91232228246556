#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs every test through ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps"
"$root/scripts/build.sh" "$root/build/test" Debug
# The same sources must compile with Clang too.
"$root/scripts/clang-check.sh" "$root/build/test"
export QT_QPA_PLATFORM=offscreen
# The tests' documents live in memory: their many small commits wait on no disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR="$(mktemp -d /dev/shm/dunvary-tests.XXXXXX)"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# Each test program runs once, all its tests in one process in a shuffled order (label "shuffled"): a test that
# relies on what an earlier one left behind fails, and one process per program is quicker than one per test.
# The per-test CTest tests stay for running single tests (ctest -R, -L <folder>).
(cd "$root/build/test" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L shuffled)
# The walks on a virtual display (label "xvfb"), one at a time: each starts its own display and window manager,
# and a walk's keys and clicks must not wait behind the other tests' work.
(cd "$root/build/test" && ctest --output-on-failure --timeout 600 -L xvfb)
# Every benchmark once at a small size (label "bench"): one that stops early, or ends without its ratio, fails.
(cd "$root/build/test" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L bench)

# The fuzz-style tests once more, built with the address and undefined-behaviour sanitizers.
cmake -S "$root" -B "$root/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDV_SANITIZE=ON >/dev/null
cmake --build "$root/build/sanitize" --parallel "$(nproc)" --target sanitize_tests
(cd "$root/build/sanitize" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L sanitize)
