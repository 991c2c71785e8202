# Helper functions for the targets of the tree.
#
#   qv_add_library(<name> <OBJECT|STATIC|SHARED|MODULE>
#                  SOURCES <files...> [LINKS <targets...>] [PUBLIC_LINKS <targets...>]
#                  [INCLUDES <dirs...>] [DEFINES <defs...>] [OUTPUT_NAME <name>]
#                  [OUTPUT_DIR <dir>] [PCH <headers...> | REUSE_PCH <target> | PCH_SET <set>]
#                  [DEPENDS <targets...>] [UNITY | UNITY_BATCH <n>])
#   qv_add_executable(<name> SOURCES ... [LINKS ...] [OUTPUT_DIR <dir>]
#                     [PCH ... | REUSE_PCH ... | PCH_SET ...] [DEPENDS <targets...>])
#   qv_add_test(<name> SOURCES <files...> [LINKS <targets...>] [LABELS <labels...>]
#               [DEFINES <defs...>] [TIMEOUT <seconds>] [DEPENDS <targets...>]
#               [PCH ... | REUSE_PCH ... | PCH_SET <set>])
#   qv_add_pch_set(<set> HEADERS <headers...> [LINKS <targets...>] [OPTIONS <compile options...>])
#
# Every library is compiled with hidden visibility; exported names carry the
# export macro of their library. Every module links its own hidden copy of the
# allocate-or-free function (target qv_module_alloc).
#
# Precompiled headers: PCH compiles a list of the target's own, REUSE_PCH uses
# another target's, and PCH_SET uses one of the shared sets made with
# qv_add_pch_set (the test programs' sets are in tests/CMakeLists.txt; a
# test folder picks its default with QV_TEST_PCH_SET, "none" for no set).
# A set is compiled once and reused by every target that names it; its users
# get the set's links as well, so they compile with the same flags.
#
# DEPENDS names targets that must be built before the target can run (the
# plugin host, plugins, helper programs); the test target qv_tests builds
# every test with what it depends on.

set(QV_WARNINGS -Wall -Wextra)

set(QV_UNITY_BATCH_SIZE "" CACHE STRING
  "Sources per unity batch of every library built in batches, in place of its own size (0: the whole library in one batch)")

# Test programs compile their own sources without optimisation: a test's own
# code is compiled once and run once, and most of its compile time would go
# to optimising it. The code under test (the libraries and objects a test
# links) keeps the build type's optimisation. The shared precompiled headers
# of the test programs are compiled with the same options.
set(QV_TEST_COMPILE_OPTIONS -O0)

function(qv_apply_common target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE ${QV_WARNINGS})
    set_target_properties(${target} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
    if(QV_SANITIZE)
      target_compile_options(${target} PRIVATE -fsanitize=${QV_SANITIZE} -fno-omit-frame-pointer)
      target_link_options(${target} PUBLIC -fsanitize=${QV_SANITIZE})
    endif()
  endif()
endfunction()

# Precompiled headers: a list of its own, those of another target, or a
# shared set.
function(qv_apply_pch target pch reuse_from set)
  if(pch)
    target_precompile_headers(${target} PRIVATE ${pch})
  elseif(reuse_from)
    target_precompile_headers(${target} REUSE_FROM ${reuse_from})
  elseif(set AND NOT set STREQUAL "none")
    if(NOT TARGET qv_pch_${set})
      message(FATAL_ERROR "${target}: no precompiled header set ${set}")
    endif()
    target_link_libraries(${target} PRIVATE qv_pch_${set}_usage)
    target_precompile_headers(${target} REUSE_FROM qv_pch_${set})
  endif()
endfunction()

# A shared set of precompiled headers: compiled once by a small anchor program
# (an executable, so that the set is compiled with the position-independence
# flags of the programs that reuse it) that links the set's usage target.
function(qv_add_pch_set name)
  cmake_parse_arguments(A "" "" "HEADERS;LINKS;OPTIONS" ${ARGN})
  add_library(qv_pch_${name}_usage INTERFACE)
  target_link_libraries(qv_pch_${name}_usage INTERFACE ${A_LINKS})
  add_executable(qv_pch_${name} ${CMAKE_SOURCE_DIR}/cmake/pch_anchor.cpp)
  qv_apply_common(qv_pch_${name})
  target_link_libraries(qv_pch_${name} PRIVATE qv_pch_${name}_usage)
  target_compile_options(qv_pch_${name} PRIVATE ${A_OPTIONS})
  target_precompile_headers(qv_pch_${name} PRIVATE ${A_HEADERS})
  set_target_properties(qv_pch_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
endfunction()

# Targets the tests need besides the test programs themselves.
function(qv_add_test_dependencies)
  set_property(GLOBAL APPEND PROPERTY QV_TEST_TARGETS ${ARGN})
endfunction()

function(qv_add_library name kind)
  cmake_parse_arguments(A "UNITY" "OUTPUT_NAME;OUTPUT_DIR;UNITY_BATCH"
    "SOURCES;LINKS;PUBLIC_LINKS;INCLUDES;DEFINES;PUBLIC_DEFINES;PCH;REUSE_PCH;PCH_SET;DEPENDS" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  qv_apply_common(${name})
  if(A_UNITY AND NOT DEFINED A_UNITY_BATCH)
    set(A_UNITY_BATCH 8)
  endif()
  if(DEFINED A_UNITY_BATCH)
    # Sources that share most of their headers compile in batches (UNITY: 8
    # files, UNITY_BATCH <n>: n files, UNITY_BATCH 0: the whole library as
    # one file), so each header is parsed, and each template instantiated,
    # once per batch instead of once per file. Their file-local names must
    # then differ across the whole library, not only within today's batches,
    # since a new source moves the files after it into other batches:
    # configuring with -DQV_UNITY_BATCH_SIZE=0 compiles every library as one
    # batch and shows each clash at once, as a compile error. A developer who
    # edits one library often may configure smaller batches for a quicker
    # rebuild (-DQV_UNITY_BATCH_SIZE=4).
    if(NOT QV_UNITY_BATCH_SIZE STREQUAL "")
      set(A_UNITY_BATCH ${QV_UNITY_BATCH_SIZE})
    endif()
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${A_UNITY_BATCH})
  endif()
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  if(A_LINKS)
    target_link_libraries(${name} PRIVATE ${A_LINKS})
  endif()
  if(A_PUBLIC_LINKS)
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_LINKS})
  endif()
  if(A_INCLUDES)
    target_include_directories(${name} PRIVATE ${A_INCLUDES})
  endif()
  if(A_DEFINES)
    target_compile_definitions(${name} PRIVATE ${A_DEFINES})
  endif()
  if(A_PUBLIC_DEFINES)
    target_compile_definitions(${name} PUBLIC ${A_PUBLIC_DEFINES})
  endif()
  qv_apply_pch(${name} "${A_PCH}" "${A_REUSE_PCH}" "${A_PCH_SET}")
  if(kind STREQUAL "SHARED" OR kind STREQUAL "MODULE")
    if(NOT A_OUTPUT_DIR)
      set(A_OUTPUT_DIR ${QV_OUTPUT_DIR})
    endif()
    set_target_properties(${name} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIR}
      BUILD_RPATH "$ORIGIN"
      INSTALL_RPATH "$ORIGIN")
    # Sanitizer and fuzzer runtimes come with the executable (clang links
    # them into executables only), so instrumented libraries leave them open.
    if(NOT QV_SANITIZE AND NOT QV_FUZZ)
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    target_link_libraries(${name} PRIVATE qv_module_alloc)
  endif()
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
endfunction()

function(qv_add_executable name)
  cmake_parse_arguments(A "" "OUTPUT_DIR;OUTPUT_NAME" "SOURCES;LINKS;DEFINES;PCH;REUSE_PCH;PCH_SET;DEPENDS"
    ${ARGN})
  add_executable(${name} ${A_SOURCES})
  qv_apply_common(${name})
  target_link_libraries(${name} PRIVATE qv_module_alloc ${A_LINKS})
  if(A_DEFINES)
    target_compile_definitions(${name} PRIVATE ${A_DEFINES})
  endif()
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  qv_apply_pch(${name} "${A_PCH}" "${A_REUSE_PCH}" "${A_PCH_SET}")
  if(NOT A_OUTPUT_DIR)
    set(A_OUTPUT_DIR ${QV_OUTPUT_DIR})
  endif()
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${A_OUTPUT_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
endfunction()

# Tests sit in ${CMAKE_BINARY_DIR}/tests and find the libraries through their
# run path. Tests labelled x11 need a display: each runs on a private Xvfb
# server with a window manager (scripts/with-display.sh). COST (about the
# seconds a test runs) makes a long test start before the short ones, so a
# parallel run does not end waiting for it alone.
function(qv_add_test name)
  cmake_parse_arguments(A "NO_GTEST_MAIN" "TIMEOUT;PCH_SET;COST" "SOURCES;LINKS;LABELS;DEFINES;PCH;REUSE_PCH;DEPENDS"
    ${ARGN})
  add_executable(${name} ${A_SOURCES})
  qv_apply_common(${name})
  if(A_NO_GTEST_MAIN)
    set(gtest_main_lib "")
  else()
    set(gtest_main_lib GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE qv_module_alloc ${A_LINKS} ${gtest_main_lib} GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${QV_TEST_COMPILE_OPTIONS})
  if(A_DEFINES)
    target_compile_definitions(${name} PRIVATE ${A_DEFINES})
  endif()
  target_compile_definitions(${name} PRIVATE
    QV_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests"
    QV_OUTPUT_DIR="${QV_OUTPUT_DIR}"
    QV_TESTENGINE_DIR="${QV_TESTENGINE_DIR}"
    QV_TEST_TREE_DIR="${QV_TEST_TREE_DIR}"
    QV_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}/tests")
  if(NOT A_PCH_SET)
    set(A_PCH_SET ${QV_TEST_PCH_SET})
  endif()
  qv_apply_pch(${name} "${A_PCH}" "${A_REUSE_PCH}" "${A_PCH_SET}")
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  qv_add_test_dependencies(${name})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${QV_OUTPUT_DIR}")
  if("x11" IN_LIST A_LABELS)
    # Each display test gets a private X server, so parallel tests never
    # see each other's windows.
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display.sh $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  if(A_COST)
    set_tests_properties(${name} PROPERTIES COST ${A_COST})
  endif()
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# Benchmarks are built by the target bench_all (`make bench`), not by default.
# DISPLAY: the benchmark needs an X display; scripts/run-benchmarks.sh runs
# it on a private one (scripts/with-display.sh), as the x11 tests run.
function(qv_add_benchmark name)
  cmake_parse_arguments(A "DISPLAY" "" "SOURCES;LINKS;DEFINES;DEPENDS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  qv_apply_common(${name})
  target_link_libraries(${name} PRIVATE qv_module_alloc ${A_LINKS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE QV_OUTPUT_DIR="${QV_OUTPUT_DIR}"
    QV_TESTENGINE_DIR="${QV_TESTENGINE_DIR}" QV_TEST_TREE_DIR="${QV_TEST_TREE_DIR}" ${A_DEFINES})
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH "${QV_OUTPUT_DIR}")
  set_property(GLOBAL APPEND PROPERTY QV_BENCHMARKS ${name})
  if(A_DISPLAY)
    set_property(GLOBAL APPEND PROPERTY QV_DISPLAY_BENCHMARKS ${name})
  endif()
endfunction()
