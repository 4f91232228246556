#!/usr/bin/env bash
# Checks that the sources compile with Clang as well as GCC: every file of the program and of the test driver in
# a configured build tree (default build/test), compiled with clang++ -fsyntax-only and the tree's own flags.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tree="${1:-$root/build/test}"
commands="$tree/clang-check-commands.txt"
cmake -DDB="$tree/compile_commands.json" -DOUT="$commands" -DINCLUDE_REGEX="^$root/(src|tests/support|tests/tools)/|/src/.*_autogen/" \
      -P "$root/scripts/ClangCommands.cmake"
# -Werror would turn Clang's own extra warnings into failures; compile errors are what this guards against.
tr '\n' '\0' <"$commands" | xargs -0 -P "$(nproc)" -n 1 bash -c 'eval "$0" || exit 255'
echo "Clang syntax check: $(wc -l <"$commands") files"
