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
# with the folder's path. Widgets run offscreen.
function(dv_test)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "test_${rel}")
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE dv_test_support ${A_DEPS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DV_SOURCE_DIR=${PROJECT_SOURCE_DIR};DV_BINARY_DIR=${PROJECT_BINARY_DIR}"
               LABELS "${rel};${A_LABELS}")
endfunction()

# dv_bench(NAME DEPS ...): a benchmark program in bench/.
function(dv_bench name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(bench_${name} PRIVATE ${A_DEPS})
endfunction()
