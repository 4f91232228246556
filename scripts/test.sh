#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs every test through ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps"
"$root/scripts/build.sh" "$root/build/test" Debug
export QT_QPA_PLATFORM=offscreen
cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
