# Runs one benchmark once at a small size, to prove that it still runs to its end:
#   cmake -DPROGRAM=<benchmark> "-DARGS=<arguments, each after a |>" -P BenchSmallRun.cmake
# It fails when the benchmark exits with an error or when its last line is not its `ratio R`. Its timings judge
# nothing at this size (DV_BENCH_SMALL is set, so that a ratio above its target is no failure here).
set(ENV{DV_BENCH_SMALL} 1)
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(STRIP "${out}" stripped)
string(REGEX MATCH "[^\n]*$" last "${stripped}")
if(NOT result EQUAL 0 OR NOT last MATCHES "^ratio [0-9]")
  message(FATAL_ERROR "${PROGRAM} ${ARGS} stopped (exit ${result}; last line \"${last}\")\n"
                      "--- output ---\n${out}\n--- errors ---\n${err}")
endif()
message("${last}")
