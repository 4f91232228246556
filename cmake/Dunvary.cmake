# Helpers shared by every folder's CMakeLists.txt.

# dv_library(DEPS ...): the folder's *.cpp as one static library named dv_<path>, e.g. dv_platform_jet,
# dv_report_content. Includes are written from src/: #include "platform/jet/Connection.h".
function(dv_library)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "dv_${rel}")
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY DV_LIBRARIES ${name})
endfunction()

# dv_test(DEPS ...): the folder's *.cpp as one GoogleTest program; each test case is a CTest test labelled
# with the folder's path. Widgets run offscreen; testsupport::SourceDir()/BinaryDir() name the trees.
function(dv_test)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "test_${rel}")
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE dv_test_support ${A_DEPS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_LIST ${name}_TESTS
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # A list can't pass through gtest_discover_tests' PROPERTIES, so the labels are set after discovery.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake
       "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${rel};${A_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  if("sanitize" IN_LIST A_LABELS)
    add_dependencies(sanitize_tests ${name})
  endif()
endfunction()

# dv_bench(NAME DEPS ...): a benchmark program in bench/.
function(dv_bench name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${A_UNPARSED_ARGUMENTS})
  # bench/support holds what several benchmarks share (the generated bill).
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(bench_${name} PRIVATE ${A_DEPS})
endfunction()
