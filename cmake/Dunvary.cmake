# Helpers shared by every folder's CMakeLists.txt.

# The order of the folders under src/, lowest first: the platform layers, then the subsystems from the data
# layer up to the main window and the program. A folder may include and link only what comes before it and
# itself. A new folder needs its place here and nothing else. The layering test reads this list. The
# operating system's layer stands first: the database engine runs work on its threads; then the regular
# expressions that every layer above keeps.
set(DV_LAYER_ORDER
    platform/os platform/text platform/jet platform/vb platform/settings platform/prompt platform/ui platform/grid
    platform/bars platform/print platform/excel platform/mdb
    db core pdf calc bill measure rates report transfer library resources resources/analysis excel tools import
    shell app)
# Logic that runs without its window links no window: each folder builds a windowless library, dv_<path>,
# and, when it holds windows, their `_ui` twin, dv_<path>_ui (dv_library's UI files). A windowless library may
# link neither a ui library nor Qt6::Widgets nor Qt6::PrintSupport; a `_ui` library may link its own twin and
# the libraries of earlier folders. The folders below are ui libraries whole: the platform layers that are
# widgets by nature, and the program itself, which installs every window.
set(DV_WINDOW_FOLDERS
    platform/ui platform/bars
    app)
# What a windowless library may not link besides the ui libraries.
set(DV_WINDOW_MODULES Qt6::Widgets Qt6::PrintSupport)
# The one header a subsystem below its folder may include: the globals shared by every subsystem
# (header-only, so it brings no link).
set(DV_LAYER_SHARED_HEADER core/mdlGlobal.h)

# dv_layer_root(TARGET FOLDER): gives TARGET, built from src/FOLDER, an include root of its own that holds
# only the folders it may use (links into src/), so that an include of a later folder does not compile.
# Includes are written from src/: #include "platform/jet/Connection.h". A windowless library's root leaves out
# the folders of DV_WINDOW_FOLDERS, so that it cannot include a window either.
function(dv_layer_root target folder)
  cmake_parse_arguments(A "WINDOWLESS" "" "" ${ARGN})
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
    if(A_WINDOWLESS AND below IN_LIST DV_WINDOW_FOLDERS)
      continue()
    endif()
    get_filename_component(parent ${root}/${below} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${below} ${root}/${below} SYMBOLIC)
    list(APPEND linked ${below})
  endforeach()
  # The shared header, for the folders below its own and those that leave its folder out.
  get_filename_component(shared_folder ${DV_LAYER_SHARED_HEADER} DIRECTORY)
  if(NOT folder MATCHES "^platform/" AND NOT shared_folder IN_LIST linked)
    get_filename_component(parent ${root}/${DV_LAYER_SHARED_HEADER} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${DV_LAYER_SHARED_HEADER} ${root}/${DV_LAYER_SHARED_HEADER}
         SYMBOLIC)
  endif()
  target_include_directories(${target} PRIVATE ${root})
  set_property(TARGET ${target} PROPERTY DV_LAYER_INDEX ${index})
endfunction()

# dv_library_kind(LIBRARY OUT_FOLDER OUT_UI): the folder of DV_LAYER_ORDER a library of the program is built
# from ("" for none) and whether it is a ui library (a `_ui` twin, or the library of a folder of
# DV_WINDOW_FOLDERS). Read from the name alone, so that it holds for libraries not defined yet.
function(dv_library_kind library out_folder out_ui)
  set(folder "")
  set(ui FALSE)
  foreach(f IN LISTS DV_LAYER_ORDER)
    string(REPLACE "/" "_" f_name "dv_${f}")
    if(library STREQUAL f_name)
      set(folder ${f})
      set(ui FALSE)
      if(f IN_LIST DV_WINDOW_FOLDERS)
        set(ui TRUE)
      endif()
    elseif(library STREQUAL "${f_name}_ui" AND NOT f IN_LIST DV_WINDOW_FOLDERS)
      set(folder ${f})
      set(ui TRUE)
    endif()
  endforeach()
  set(${out_folder} "${folder}" PARENT_SCOPE)
  set(${out_ui} ${ui} PARENT_SCOPE)
endfunction()

# dv_check_links(TARGET DEPS...): a library of the program may link only the libraries of earlier folders (a
# `_ui` library its own windowless twin too), and a windowless one no ui library nor DV_WINDOW_MODULES.
function(dv_check_links target)
  get_target_property(index ${target} DV_LAYER_INDEX)
  dv_library_kind(${target} folder target_ui)
  foreach(dep IN LISTS ARGN)
    if(NOT target_ui AND dep IN_LIST DV_WINDOW_MODULES)
      message(FATAL_ERROR "${target} may not link ${dep}: it is windowless (its windows go to ${target}_ui)")
    endif()
    if(NOT dep MATCHES "^dv_")
      continue()
    endif()
    dv_library_kind(${dep} dep_folder dep_ui)
    list(FIND DV_LAYER_ORDER "${dep_folder}" dep_index)
    set(own_twin FALSE)
    if(target STREQUAL "${dep}_ui")
      set(own_twin TRUE)
    endif()
    if(dep_index LESS 0 OR (NOT dep_index LESS index AND NOT own_twin))
      message(FATAL_ERROR "${target} may not link ${dep}: only earlier folders of DV_LAYER_ORDER")
    endif()
    if(NOT target_ui AND dep_ui)
      message(FATAL_ERROR "${target} may not link ${dep}: a windowless library links no ui library")
    endif()
  endforeach()
endfunction()

# dv_check_windowless_graph(): at the end of the configuration, follows each windowless library's links
# through every library of the program (whatever added them) and fails on a ui library or a window module
# reached on the way; writes the libraries, their kind, links and sources to dv_link_graph.txt for the
# layering test.
function(dv_check_windowless_graph)
  get_property(libraries GLOBAL PROPERTY DV_LIBRARIES)
  set(graph "")
  foreach(lib IN LISTS libraries)
    dv_library_kind(${lib} folder ui)
    get_target_property(links ${lib} LINK_LIBRARIES)
    get_target_property(sources ${lib} SOURCES)
    if(NOT links)
      set(links "")
    endif()
    set(kind windowless)
    if(ui)
      set(kind ui)
    endif()
    string(APPEND graph "library ${lib} ${kind} ${folder}\n")
    foreach(l IN LISTS links)
      string(APPEND graph "link ${lib} ${l}\n")
    endforeach()
    foreach(f IN LISTS sources)
      file(RELATIVE_PATH f ${PROJECT_SOURCE_DIR}/src ${f})
      string(APPEND graph "source ${lib} ${f}\n")
    endforeach()
    if(ui)
      continue()
    endif()
    set(queue ${links})
    set(seen "")
    while(queue)
      list(POP_FRONT queue dep)
      if(dep IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${dep})
      dv_library_kind(${dep} dep_folder dep_ui)
      if(dep IN_LIST DV_WINDOW_MODULES OR dep_ui)
        message(FATAL_ERROR "${lib} is windowless but reaches ${dep} through its links")
      endif()
      if(dep MATCHES "^dv_" AND TARGET ${dep})
        get_target_property(more ${dep} LINK_LIBRARIES)
        if(more)
          list(APPEND queue ${more})
        endif()
      endif()
    endwhile()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/dv_link_graph.txt "${graph}")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL dv_check_windowless_graph)

# dv_library([FOLDERS sub ...] DEPS ... [UI pattern ... [UI_DEPS ...]]): the folder's *.cpp as one static
# library named dv_<path>, e.g. dv_platform_jet, dv_resources_analysis, with the include root of its place in
# the order. FOLDERS names sub-folders (without a CMakeLists.txt or a place of their own in the order) whose
# files join the same library, for subsystems that call each other (report and report/content). UI names the
# files that hold windows, as globs relative to the folder ("frm*", "SheetViewer.*"): they make the twin
# dv_<path>_ui, which links the windowless library, UI_DEPS and Qt6::Widgets. A library's own headers reach
# the folders above it only through their include roots, so no include path is passed on to its users.
function(dv_library)
  cmake_parse_arguments(A "" "" "FOLDERS;DEPS;UI;UI_DEPS" ${ARGN})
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
  set(ui_srcs "")
  if(A_UI)
    if(rel IN_LIST DV_WINDOW_FOLDERS)
      message(FATAL_ERROR "${name} is a ui library whole (DV_WINDOW_FOLDERS): it has no UI files of its own")
    endif()
    list(TRANSFORM A_UI PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    file(GLOB ui_srcs CONFIGURE_DEPENDS ${A_UI})
    if(NOT ui_srcs)
      message(FATAL_ERROR "${name}: no file matches UI ${A_UI}")
    endif()
    list(REMOVE_ITEM srcs ${ui_srcs})
  endif()
  add_library(${name} STATIC ${srcs})
  if(rel IN_LIST DV_WINDOW_FOLDERS)
    dv_layer_root(${name} ${rel})
  else()
    dv_layer_root(${name} ${rel} WINDOWLESS)
  endif()
  dv_check_links(${name} ${A_DEPS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY DV_LIBRARIES ${name})
  if(ui_srcs)
    add_library(${name}_ui STATIC ${ui_srcs})
    dv_layer_root(${name}_ui ${rel})
    set(ui_deps ${name} ${A_UI_DEPS} Qt6::Widgets)
    dv_check_links(${name}_ui ${ui_deps})
    target_link_libraries(${name}_ui PUBLIC ${ui_deps})
    set_property(GLOBAL APPEND PROPERTY DV_LIBRARIES ${name}_ui)
  endif()
endfunction()

# The seed of the shuffled test runs: 0 takes a new one each run. A failed run names its seed; set it here
# (-DDV_TEST_SHUFFLE_SEED=N) or pass --gtest_shuffle --gtest_random_seed=N to the program to repeat that order.
set(DV_TEST_SHUFFLE_SEED 0 CACHE STRING "Seed of the shuffled test runs (0: a new one each run)")
set(DV_SHUFFLED_TEST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ShuffledTest.cmake)
# The tests' runtime folder, the owner's alone as Qt wants it: without one Qt warns on stderr, where some tests
# compare what a program writes, so a plain `ctest -R` run must not depend on the caller's environment.
set(DV_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${DV_TEST_RUNTIME_DIR})
file(CHMOD ${DV_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(DV_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DV_NO_PAUSES=1;XDG_RUNTIME_DIR=${DV_TEST_RUNTIME_DIR}")
if(DV_SANITIZE)
  list(APPEND DV_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endif()

# dv_test(DEPS ... [COST seconds]): the folder's *.cpp as one GoogleTest program; each test case is a CTest test
# labelled with the folder's path. Widgets run offscreen, the program's pauses are left out and the runtime folder is set;
# testsupport::SourceDir()/BinaryDir() name the trees.
function(dv_test)
  cmake_parse_arguments(A "" "COST" "DEPS;LABELS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "test_${rel}")
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE dv_test_support ${A_DEPS})
  # A program whose tests run the command-line driver builds after it, so that it never tests an old one.
  foreach(src IN LISTS srcs)
    file(STRINGS ${src} runs REGEX "DvtoolRunner\\.h|DvtoolBillTest\\.h|DvtoolPath\\(" LIMIT_COUNT 1)
    if(runs)
      add_dependencies(${name} dvtool)
      break()
    endif()
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_LIST ${name}_TESTS)
  # A list can't pass through gtest_discover_tests' PROPERTIES, so the labels and the environment are set after
  # discovery. The program's pauses for the eye are left out (DV_NO_PAUSES).
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake
       "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${rel};${A_LABELS}\"\n"
       "    ENVIRONMENT \"${DV_TEST_ENVIRONMENT}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  # The whole program once more in one process and in a shuffled order (label "shuffled"): a test that relies on
  # what an earlier one left behind fails here, where the per-case tests above each start afresh.
  add_test(NAME ${name}.shuffled COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}>
                                         -DSEED=${DV_TEST_SHUFFLE_SEED} -P ${DV_SHUFFLED_TEST_SCRIPT})
  set_tests_properties(${name}.shuffled PROPERTIES LABELS "shuffled;${rel}" TIMEOUT 1800
                                                   ENVIRONMENT "${DV_TEST_ENVIRONMENT}")
  # A long program starts first: a fresh tree has no timings of its own, and one started last runs alone.
  if(A_COST)
    set_tests_properties(${name}.shuffled PROPERTIES COST ${A_COST})
  endif()
  if("sanitize" IN_LIST A_LABELS)
    add_dependencies(sanitize_tests ${name})
  endif()
endfunction()

set(DV_BENCH_SMALL_RUN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/BenchSmallRun.cmake)

# dv_bench(NAME SMALL <arguments> DEPS ...): a benchmark program in bench/. SMALL gives the arguments of a
# small run (a few seconds in a debug build; none when it has no size to choose), which the test command makes
# once (CTest label "bench"): a benchmark that stops early, or ends without its ratio, fails it there.
function(dv_bench name)
  cmake_parse_arguments(A "" "" "DEPS;SMALL" ${ARGN})
  if(NOT DEFINED A_SMALL AND NOT "SMALL" IN_LIST A_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "bench_${name}: SMALL must give the arguments of its small run (or none)")
  endif()
  add_executable(bench_${name} ${A_UNPARSED_ARGUMENTS})
  # bench/support holds what several benchmarks share (the generated bill).
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(bench_${name} PRIVATE ${A_DEPS})
  string(JOIN "|" small_args ${A_SMALL})
  add_test(NAME bench_${name} COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:bench_${name}> "-DARGS=${small_args}"
                                      -P ${DV_BENCH_SMALL_RUN_SCRIPT}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(bench_${name} PROPERTIES LABELS "bench" TIMEOUT 300 ENVIRONMENT "${DV_TEST_ENVIRONMENT}")
endfunction()
