#!/usr/bin/env bash
# Checks that the sources compile with Clang as well as GCC: every file of the program and of the test driver in
# a configured build tree (default build/test), compiled with clang++ -fsyntax-only and the tree's own flags (in
# the batches the build compiles them in, when it builds them so).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tree="$(cd "${1:-$root/build/test}" && pwd)"
commands="$tree/clang-check-commands.txt"
cmake -DDB="$tree/compile_commands.json" -DOUT="$commands" -DINCLUDE_REGEX="^$root/(src|tests/support|tests/tools)/|^$tree/(src|tests/support|tests/tools)/.*(_autogen|/Unity)/" \
      -P "$root/scripts/ClangCommands.cmake"
# -Werror would turn Clang's own extra warnings into failures; compile errors are what this guards against.
tr '\n' '\0' <"$commands" | xargs -0 -P "$(nproc)" -n 1 bash -c 'eval "$0" || exit 255'
echo "Clang syntax check: $(wc -l <"$commands") files"
