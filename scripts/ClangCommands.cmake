# Turns a build tree's compilation database into Clang syntax checks, one shell command a line:
#   cmake -DDB=build/test/compile_commands.json -DOUT=FILE -DINCLUDE_REGEX=... -P scripts/ClangCommands.cmake
# Each command is the build's own with the compiler (and its ccache launcher) replaced by clang++ and the
# output replaced by -fsyntax-only; only files whose path matches INCLUDE_REGEX are taken.
file(READ ${DB} json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(lines "")
foreach(i RANGE ${last})
  string(JSON entry GET "${json}" ${i})
  string(JSON file GET "${entry}" file)
  if(NOT file MATCHES "${INCLUDE_REGEX}")
    continue()
  endif()
  string(JSON dir GET "${entry}" directory)
  string(JSON command GET "${entry}" command)
  # Everything up to the first flag is the launcher and the compiler.
  string(FIND "${command}" " -" first)
  string(SUBSTRING "${command}" ${first} -1 flags)
  string(REGEX REPLACE " -o [^ ]+" "" flags "${flags}")
  string(APPEND lines "cd '${dir}' && clang++ -fsyntax-only -Wno-unknown-warning-option ${flags}\n")
endforeach()
file(WRITE ${OUT} "${lines}")
