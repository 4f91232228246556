#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs every test through ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps"

# Two checks need nothing the tests make: the build of the sanitizer tree and the Clang check. They run beside
# the debug tree's build and its tests at the idle priority, which takes only the processors those leave unused
# (the build while it links and runs Qt's generators, the walks while they wait on their display, the test
# programs while the last of them runs alone) and which the kernel takes back the moment a compiler or a test
# wants one: a test's work, a walk's keys and clicks, wait behind neither.
pids=()
shm=""
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  if [ -n "$shm" ]; then rm -rf "$shm"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# background LOG COMMAND...: runs the command at the idle priority in a process group of its own (job control, so
# that it can be stopped whole), its output kept in LOG; its process id is the last of pids. It stays in this
# session: a session of its own would be a scheduling group of its own too, which the kernel shares the
# processors with as fairly as with this one, whatever the priority inside.
background() {
  local log="$1"
  shift
  set -m
  chrt --idle 0 "$@" </dev/null >"$log" 2>&1 &
  pids+=("$!")
  set +m
}
# finish PID LOG WHAT: waits for a background check; shows what it wrote and stops here when it failed.
finish() {
  local status=0
  wait "$1" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$2"
    echo "$3 failed (exit $status)" >&2
    exit 1
  fi
}

# The test trees' debug information is line tables only, which a failure's or a sanitizer's report names each
# frame's file and line from; the full debug information, for a debugger, costs about a fifth more of each
# compile.
lines_only=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)
# The fuzz-style tests run once more, built with the address and undefined-behaviour sanitizers.
cmake -S "$root" -B "$root/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDV_SANITIZE=ON "${lines_only[@]}" \
      >/dev/null
background "$root/build/sanitize/sanitize-build.log" \
  cmake --build "$root/build/sanitize" --parallel "$(nproc)" --target sanitize_tests
sanitize_build="${pids[-1]}"

"$root/scripts/build.sh" "$root/build/test" Debug "${lines_only[@]}"
# The same sources must compile with Clang too.
background "$root/build/test/clang-check.log" "$root/scripts/clang-check.sh" "$root/build/test"
clang_check="${pids[-1]}"

export QT_QPA_PLATFORM=offscreen
# The tests' documents live in memory: their many small commits wait on no disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm="$(mktemp -d /dev/shm/dunvary-tests.XXXXXX)"
  export TMPDIR="$shm"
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

# The checks beside them, waited for; the sanitizer tree's tests once its build is done.
finish "$clang_check" "$root/build/test/clang-check.log" "The Clang check"
tail -n 1 "$root/build/test/clang-check.log"
finish "$sanitize_build" "$root/build/sanitize/sanitize-build.log" "The sanitizer tree's build"
(cd "$root/build/sanitize" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L sanitize)
