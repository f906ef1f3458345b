# One static library per folder. Sources are picked up from the folder so that several
# people can add files to different subsystems without touching a shared list.
#
# kuv_add_library(<target> <dir> [FLAT] [DEPS ...] [PRIVATE_DEPS ...])
# FLAT takes only the folder's own files, leaving subfolders to libraries of their own; without
# it, subfolders that hold a CMakeLists.txt of their own are left out as well.
# Its headers are reached as "<folder>/<file>.h" through its own include root (cmake/Layers.cmake).
function(kuv_add_library target dir)
  cmake_parse_arguments(ARG "FLAT" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_FLAT)
    file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  else()
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    # A subfolder with a CMakeLists.txt of its own is another library's (platform/ui/desktop).
    file(GLOB_RECURSE _own_lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
    foreach(_list ${_own_lists})
      get_filename_component(_sub ${_list} DIRECTORY)
      list(FILTER _srcs EXCLUDE REGEX "^${_sub}/")
    endforeach()
  endif()
  kuv_include_root(_root ${target} ${dir})
  if(_srcs)
    add_library(${target} STATIC ${_srcs})
    target_include_directories(${target} PUBLIC ${_root})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE kuv_warnings ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${_root})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  # A build of chosen suites makes only the libraries those suites link.
  if(KUV_TEST_SUITES AND _srcs)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  if(ARG_FLAT)
    kuv_layer_target(${target} DIRS ${dir})
  else()
    kuv_layer_target(${target} DIRS ${dir} RECURSIVE)
  endif()
endfunction()

# A subsystem under src/<name>; its private outside libraries are listed in
# src/<name>/deps.cmake as set(KUV_<NAME>_PRIVATE_DEPS ...) and set(KUV_<NAME>_DEPS ...).
function(kuv_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(_dir ${CMAKE_SOURCE_DIR}/src/${name})
  string(TOUPPER ${name} _up)
  set(KUV_${_up}_DEPS "")
  set(KUV_${_up}_PRIVATE_DEPS "")
  if(EXISTS ${_dir}/deps.cmake)
    include(${_dir}/deps.cmake)
  endif()
  kuv_add_library(${name} ${_dir} DEPS ${ARG_DEPS} ${KUV_${_up}_DEPS} PRIVATE_DEPS
                  ${KUV_${_up}_PRIVATE_DEPS})
endfunction()

# kuv_add_test_suite(<name> <dir> DEPS ...): every *_test.cpp (and helper .cpp) under <dir>
# becomes one gtest executable, each test registered with CTest. DEPS are the libraries and peers
# the suite uses; it sees no other library's headers. KUV_TEST_SUITES, when set, names the suites
# this build makes (the thread-sanitizer build makes only those that start threads).
# Every test runs with KUV_TEST_HTTP_TIMEOUT_SCALE=${KUV_TEST_HTTP_TIMEOUT_SCALE} in its environment
# (dataservice/HttpTimeOutScale.h): the requests' own short time-outs, meant for a real network,
# must not fail an exchange with a loopback peer on a loaded or sanitized machine; a test of a
# time-out pins the factor to 1 itself.
# With KUV_TEST_SHARDS=<n> (every preset) the suite runs as <n> CTest tests "<name>.shard<i>",
# each one process running every n-th gtest case (gtest's own sharding): a process costs 0.4 s of
# CPU to start (most of a second sanitized, with the leak check at exit), which a process per case
# pays some thirteen hundred times.
# ALONE <Group.Test>... names tests that must be the first and only test of their process (they
# check what a process sets up once): each runs as one CTest test "<name>.alone.<Test>", and the
# shards leave them out.
# DISPLAY <group>... marks a suite that needs a display: each gtest test suite (group) named runs
# as one CTest test "display.<name>.<group>" under xvfb-run (an X server of its own), labelled
# "display".
function(kuv_add_test_suite name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;DISPLAY;ALONE" ${ARGN})
  if(KUV_TEST_SUITES AND NOT name IN_LIST KUV_TEST_SUITES)
    return()
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name}_tests ${_srcs})
  kuv_sanitizer_defaults(${name}_tests)
  kuv_layer_target(${name}_tests DIRS ${dir} RECURSIVE)
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} kuv_testsupport GTest::gtest GTest::gmock GTest::gtest_main kuv_warnings)
  # Test files are more than half of what a build compiles and spend their time in the libraries,
  # not in their own code: they compile at -O1 in the optimised builds (the libraries at -O2) and
  # at -O0 in the sanitizer builds (the libraries at -O1), where that took 40 % off their compile
  # time and nothing measurable off the suite's.
  target_compile_options(${name}_tests PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1> $<$<CONFIG:Debug>:-O0>)
  # g++ 12 at -O2 reports out-of-bounds reads inside std::string concatenation of literals that
  # do not exist (GCC PR 105329 family); tests build many such strings. The sanitizer builds
  # check real bounds at run time.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name}_tests PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
  endif()
  if(ARG_DISPLAY)
    find_program(KUV_XVFB_RUN xvfb-run REQUIRED)
    foreach(_group ${ARG_DISPLAY})
      add_test(NAME display.${name}.${_group}
               COMMAND ${KUV_XVFB_RUN} -a -s "-screen 0 1280x1280x24" $<TARGET_FILE:${name}_tests>
                       --gtest_filter=${_group}.*
               WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
      set_tests_properties(display.${name}.${_group} PROPERTIES LABELS "display;${name}"
                           ENVIRONMENT KUV_TEST_HTTP_TIMEOUT_SCALE=${KUV_TEST_HTTP_TIMEOUT_SCALE})
    endforeach()
    return()
  endif()
  set(_others "*")
  if(ARG_ALONE)
    foreach(_test ${ARG_ALONE})
      string(REGEX REPLACE "^[^.]*\\." "" _short "${_test}")
      add_test(NAME ${name}.alone.${_short} COMMAND $<TARGET_FILE:${name}_tests> --gtest_filter=${_test}
               WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
      set_tests_properties(${name}.alone.${_short} PROPERTIES LABELS ${name}
                           ENVIRONMENT KUV_TEST_HTTP_TIMEOUT_SCALE=${KUV_TEST_HTTP_TIMEOUT_SCALE})
    endforeach()
    list(JOIN ARG_ALONE ":" _alone)
    set(_others "-${_alone}")
  endif()
  if(KUV_TEST_SHARDS GREATER 0)
    math(EXPR _last "${KUV_TEST_SHARDS} - 1")
    foreach(_shard RANGE ${_last})
      add_test(NAME ${name}.shard${_shard} COMMAND $<TARGET_FILE:${name}_tests> --gtest_filter=${_others}
               WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
      set_tests_properties(${name}.shard${_shard} PROPERTIES LABELS ${name}
        ENVIRONMENT "KUV_TEST_HTTP_TIMEOUT_SCALE=${KUV_TEST_HTTP_TIMEOUT_SCALE};GTEST_TOTAL_SHARDS=${KUV_TEST_SHARDS};GTEST_SHARD_INDEX=${_shard}")
    endforeach()
    return()
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}_tests WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name} ENVIRONMENT KUV_TEST_HTTP_TIMEOUT_SCALE=${KUV_TEST_HTTP_TIMEOUT_SCALE})
endfunction()
