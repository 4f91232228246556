# Turns a build tree's compilation database into Clang syntax checks, one shell command a line:
#   cmake -DDB=build/test/compile_commands.json -DOUT=FILE -DINCLUDE_REGEX=... -P scripts/ClangCommands.cmake
# Each command is the build's own with the compiler (and its ccache launcher) replaced by clang++ and the
# output replaced by -fsyntax-only; only files whose path matches INCLUDE_REGEX are taken. A batch of the unity
# build becomes one command for each source it includes, with the batch's flags: each source must compile on
# its own, as it does when the unity build is off.
file(READ ${DB} json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(lines "")
foreach(i RANGE ${last})
  string(JSON entry GET "${json}" ${i})
  string(JSON file GET "${entry}" file)
  string(JSON dir GET "${entry}" directory)
  string(JSON command GET "${entry}" command)
  # Everything up to the first flag is the launcher and the compiler.
  string(FIND "${command}" " -" first)
  string(SUBSTRING "${command}" ${first} -1 flags)
  string(REGEX REPLACE " -o [^ ]+" "" flags "${flags}")
  set(sources "${file}")
  if(file MATCHES "/Unity/unity_[^/]*$")
    file(STRINGS "${file}" included REGEX "^#include \"")
    list(TRANSFORM included REPLACE "^#include \"(.*)\"$" "\\1")
    set(sources ${included})
  endif()
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "${INCLUDE_REGEX}")
      continue()
    endif()
    string(REPLACE " -c ${file}" " -c ${source}" own "${flags}")
    string(APPEND lines "cd '${dir}' && clang++ -fsyntax-only -Wno-unknown-warning-option ${own}\n")
  endforeach()
endforeach()
file(WRITE ${OUT} "${lines}")
