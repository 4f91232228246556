# Runs one test program once, all its tests in one process in a shuffled order:
#   cmake -DPROGRAM=<test program> -DSEED=<seed, 0 for a new one> -P ShuffledTest.cmake
# Only failures are printed; a failure names the seed, so that the same order can be run again.
if(NOT SEED)
  string(RANDOM LENGTH 4 ALPHABET 123456789 SEED) # gtest takes 1 to 99999
endif()
message("${PROGRAM} --gtest_shuffle --gtest_random_seed=${SEED}")
execute_process(COMMAND ${PROGRAM} --gtest_shuffle --gtest_random_seed=${SEED} --gtest_brief=1
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Failed in the order of seed ${SEED} (${result}); run it again with\n"
                      "  ${PROGRAM} --gtest_shuffle --gtest_random_seed=${SEED}")
endif()
