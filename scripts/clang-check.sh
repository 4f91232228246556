#!/usr/bin/env bash
# Checks that the sources compile with Clang as well as GCC: every source of the program, its tests and its
# benchmarks in a configured build tree (default build/test), compiled with clang++ -fsyntax-only and the tree's
# own flags, each on its own even where the build compiles them in batches: a source that leans on what its
# batch-mates include or declare fails here, as it would in a build without batches (-DDV_UNITY_BUILD=OFF).
# Most of a source's check is parsing Qt's, the standard library's and GoogleTest's headers: the sources that
# share the flags those headers see (all but their own include folders and definitions) share one precompiled
# header of them, made once, with the headers' own template instantiations done in it (else every source would
# do them again).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tree="$(cd "${1:-$root/build/test}" && pwd)"
commands="$tree/clang-check-commands.txt"
cmake -DDB="$tree/compile_commands.json" -DOUT="$commands" -DINCLUDE_REGEX="^$root/(src|tests|bench)/|^$tree/(src|tests|bench)/.*_autogen/" \
      -P "$root/scripts/ClangCommands.cmake"
pchdir="$tree/clang-check-pch"
rm -rf "$pchdir"
mkdir -p "$pchdir"
# A group of fewer sources than this checks them without a precompiled header: making one costs more.
min_group=12
# Each command's flags as the headers see them: less the include folders of the program's own headers, forced
# includes, the program's own definitions and the source. Its group: those flags less the system's include
# folders too, whose order and extras (the font libraries') do not change what the Qt and standard headers
# are; a precompiled header takes Clang's language and definition flags as they were when it was made.
flags_of() {
  sed -E 's/^cd .* && clang\+\+ -fsyntax-only -Wno-unknown-warning-option //; s/ -c [^ ]+$//; s/ -I[^ ]+//g; s/ -include [^ ]+//g; s/ -D(DV_|QT_TESTCASE_)[^ ]*//g; s/  +/ /g; s/^ //'
}
key_of() {
  flags_of | sed -E 's/ -isystem [^ ]+//g'
}
# The groups of at least min_group sources, each as its key and the flags of its first source.
paste -d '\t' <(key_of <"$commands") <(flags_of <"$commands") | awk -F '\t' -v min="$min_group" '
  !($1 in n) { order[++groups] = $1; flags[$1] = $2 }
  { n[$1]++ }
  END { for (i = 1; i <= groups; ++i) if (n[order[i]] >= min) print order[i] "\t" flags[order[i]] }' \
  >"$pchdir/groups.txt"
cut -f 1 "$pchdir/groups.txt" >"$pchdir/keys.txt"
# The precompiled header of a group: the umbrella headers of the Qt modules its flags reach, the standard
# library's headers the program uses, and GoogleTest where the flags are a test's.
header_for() {
  local flags="$1"
  for module in QtCore QtGui QtWidgets QtPrintSupport QtNetwork QtTest; do
    [[ "$flags" == *"/qt6/$module "* || "$flags" == *"/qt6/$module" ]] && echo "#include <$module/$module>"
  done
  [[ "$flags" == *GTEST_HAS_PTHREAD* ]] && printf '#include <gtest/gtest.h>\n#include <gmock/gmock.h>\n'
  for h in algorithm array atomic chrono cmath cstdint cstdio cstdlib cstring deque functional limits list map \
           memory mutex numeric optional set sstream string string_view thread tuple type_traits unordered_map \
           unordered_set utility variant vector; do
    echo "#include <$h>"
  done
}
n=0
: >"$pchdir/make.txt"
while IFS=$'\t' read -r key flags; do
  n=$((n + 1))
  header_for "$flags" >"$pchdir/$n.h"
  printf '%s\n' "cd '$tree' && clang++ -x c++-header -fpch-instantiate-templates -Wno-unknown-warning-option $flags $pchdir/$n.h -o $pchdir/$n.pch" \
    >>"$pchdir/make.txt"
done <"$pchdir/groups.txt"
tr '\n' '\0' <"$pchdir/make.txt" | xargs -0 -r -P "$(nproc)" -n 1 bash -c 'eval "$0" || exit 255'
# Each source's command, with its group's precompiled header where it has one.
checks="$pchdir/checks.txt"
paste -d '\t' <(key_of <"$commands") "$commands" | awk -F '\t' -v dir="$pchdir" '
  FILENAME == ARGV[1] { group[$0] = FNR; next }
  { cmd = $2
    if ($1 in group) sub(/ -fsyntax-only /, " -fsyntax-only -include-pch " dir "/" group[$1] ".pch ", cmd)
    print cmd }' "$pchdir/keys.txt" - >"$checks"
# -Werror would turn Clang's own extra warnings into failures; compile errors are what this guards against.
tr '\n' '\0' <"$checks" | xargs -0 -P "$(nproc)" -n 1 bash -c 'eval "$0" || exit 255'
# The headers take some hundreds of megabytes; clang-check-commands.txt keeps each source's check without them.
rm -f "$pchdir"/*.pch
echo "Clang syntax check: $(wc -l <"$commands") files ($(grep -c -- '-include-pch' "$checks") with one of $n precompiled headers)"
