#!/usr/bin/env bash
# Checks that the sources compile with Clang as well as GCC: every source of the program, its tests and its
# benchmarks in a configured build tree (default build/test), compiled with clang++ -fsyntax-only and the tree's
# own flags, each on its own even where the build compiles them in batches: a source that leans on what its
# batch-mates include or declare fails here, as it would in a build without batches (-DDV_UNITY_BUILD=OFF).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tree="$(cd "${1:-$root/build/test}" && pwd)"
commands="$tree/clang-check-commands.txt"
cmake -DDB="$tree/compile_commands.json" -DOUT="$commands" -DINCLUDE_REGEX="^$root/(src|tests|bench)/|^$tree/(src|tests|bench)/.*_autogen/" \
      -P "$root/scripts/ClangCommands.cmake"
# -Werror would turn Clang's own extra warnings into failures; compile errors are what this guards against.
tr '\n' '\0' <"$commands" | xargs -0 -P "$(nproc)" -n 1 bash -c 'eval "$0" || exit 255'
echo "Clang syntax check: $(wc -l <"$commands") files"
