# Helpers shared by every folder's CMakeLists.txt.

# The order of the folders under src/, lowest first: the platform layers, then the subsystems from the data
# layer up to the main window and the program. A folder may include and link only what comes before it and
# itself. A new folder needs its place here and nothing else. The layering test reads this list.
set(DV_LAYER_ORDER
    platform/jet platform/vb platform/os platform/settings platform/ui platform/grid platform/bars
    platform/print platform/excel platform/mdb
    db core pdf calc bill measure rates report transfer library resources resources/analysis excel tools import
    shell app)
# The one header a subsystem below its folder may include: the globals shared by every subsystem
# (header-only, so it brings no link).
set(DV_LAYER_SHARED_HEADER core/mdlGlobal.h)

# dv_layer_root(TARGET FOLDER): gives TARGET, built from src/FOLDER, an include root of its own that holds
# only the folders it may use (links into src/), so that an include of a later folder does not compile.
# Includes are written from src/: #include "platform/jet/Connection.h".
function(dv_layer_root target folder)
  list(FIND DV_LAYER_ORDER ${folder} index)
  if(index LESS 0)
    message(FATAL_ERROR "src/${folder} has no place in DV_LAYER_ORDER (cmake/Dunvary.cmake)")
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  set(linked "")
  foreach(i RANGE ${index})
    list(GET DV_LAYER_ORDER ${i} below)
    # A folder inside one already linked (resources/analysis in resources) comes with it.
    set(covered FALSE)
    foreach(l IN LISTS linked)
      string(FIND "${below}/" "${l}/" at)
      if(at EQUAL 0)
        set(covered TRUE)
      endif()
    endforeach()
    if(covered OR NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${below})
      continue()
    endif()
    get_filename_component(parent ${root}/${below} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${below} ${root}/${below} SYMBOLIC)
    list(APPEND linked ${below})
  endforeach()
  list(FIND DV_LAYER_ORDER core core_index)
  if(NOT folder MATCHES "^platform/" AND index LESS core_index)
    get_filename_component(parent ${root}/${DV_LAYER_SHARED_HEADER} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${DV_LAYER_SHARED_HEADER} ${root}/${DV_LAYER_SHARED_HEADER}
         SYMBOLIC)
  endif()
  target_include_directories(${target} PRIVATE ${root})
  set_property(TARGET ${target} PROPERTY DV_LAYER_INDEX ${index})
endfunction()

# dv_check_links(TARGET DEPS...): a library of the program may link only the libraries of earlier folders.
function(dv_check_links target)
  get_target_property(index ${target} DV_LAYER_INDEX)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^dv_")
      string(REGEX REPLACE "^dv_" "" dep_folder ${dep})
      set(dep_index -1)
      foreach(f IN LISTS DV_LAYER_ORDER)
        string(REPLACE "/" "_" f_name ${f})
        if(f_name STREQUAL dep_folder)
          list(FIND DV_LAYER_ORDER ${f} dep_index)
        endif()
      endforeach()
      if(dep_index LESS 0 OR NOT dep_index LESS index)
        message(FATAL_ERROR "${target} may not link ${dep}: only earlier folders of DV_LAYER_ORDER")
      endif()
    endif()
  endforeach()
endfunction()

# dv_library([FOLDERS sub ...] DEPS ...): the folder's *.cpp as one static library named dv_<path>, e.g.
# dv_platform_jet, dv_resources_analysis, with the include root of its place in the order. FOLDERS names
# sub-folders (without a CMakeLists.txt or a place of their own in the order) whose files join the same
# library, for subsystems that call each other (report and report/content). A library's own headers reach the
# folders above it only through their include roots, so no include path is passed on to its users.
function(dv_library)
  cmake_parse_arguments(A "" "" "FOLDERS;DEPS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "dv_${rel}")
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub IN LISTS A_FOLDERS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt OR "${rel}/${sub}" IN_LIST DV_LAYER_ORDER)
      message(FATAL_ERROR "src/${rel}/${sub} joins ${name}: it may have neither a CMakeLists.txt nor a place "
                          "of its own in DV_LAYER_ORDER")
    endif()
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  add_library(${name} STATIC ${srcs})
  dv_layer_root(${name} ${rel})
  dv_check_links(${name} ${A_DEPS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY DV_LIBRARIES ${name})
endfunction()

# The seed of the shuffled test runs: 0 takes a new one each run. A failed run names its seed; set it here
# (-DDV_TEST_SHUFFLE_SEED=N) or pass --gtest_shuffle --gtest_random_seed=N to the program to repeat that order.
set(DV_TEST_SHUFFLE_SEED 0 CACHE STRING "Seed of the shuffled test runs (0: a new one each run)")
set(DV_SHUFFLED_TEST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ShuffledTest.cmake)

# dv_test(DEPS ...): the folder's *.cpp as one GoogleTest program; each test case is a CTest test labelled
# with the folder's path. Widgets run offscreen and the program's pauses are left out;
# testsupport::SourceDir()/BinaryDir() name the trees.
function(dv_test)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "test_${rel}")
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE dv_test_support ${A_DEPS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_LIST ${name}_TESTS)
  # A list can't pass through gtest_discover_tests' PROPERTIES, so the labels and the environment are set after
  # discovery. The program's pauses for the eye are left out (DV_NO_PAUSES).
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake
       "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${rel};${A_LABELS}\"\n"
       "    ENVIRONMENT \"QT_QPA_PLATFORM=offscreen;DV_NO_PAUSES=1\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  # The whole program once more in one process and in a shuffled order (label "shuffled"): a test that relies on
  # what an earlier one left behind fails here, where the per-case tests above each start afresh.
  add_test(NAME ${name}.shuffled COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}>
                                         -DSEED=${DV_TEST_SHUFFLE_SEED} -P ${DV_SHUFFLED_TEST_SCRIPT})
  set_tests_properties(${name}.shuffled PROPERTIES LABELS "shuffled;${rel}" TIMEOUT 1800
                                                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DV_NO_PAUSES=1")
  if("sanitize" IN_LIST A_LABELS)
    add_dependencies(sanitize_tests ${name})
  endif()
endfunction()

# dv_bench(NAME DEPS ...): a benchmark program in bench/.
function(dv_bench name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${A_UNPARSED_ARGUMENTS})
  # bench/support holds what several benchmarks share (the generated bill).
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(bench_${name} PRIVATE ${A_DEPS})
endfunction()
