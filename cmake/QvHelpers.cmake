# Helper functions for the targets of the tree.
#
#   qv_add_library(<name> <OBJECT|STATIC|SHARED|MODULE>
#                  SOURCES <files...> [LINKS <targets...>] [PUBLIC_LINKS <targets...>]
#                  [INCLUDES <dirs...>] [DEFINES <defs...>] [OUTPUT_NAME <name>]
#                  [OUTPUT_DIR <dir>] [PCH <headers...>])
#   qv_add_executable(<name> SOURCES ... [LINKS ...] [OUTPUT_DIR <dir>] [PCH ...])
#   qv_add_test(<name> SOURCES <files...> [LINKS <targets...>] [LABELS <labels...>]
#               [DEFINES <defs...>] [TIMEOUT <seconds>])
#
# Every library is compiled with hidden visibility; exported names carry the
# export macro of their library. Every module links its own hidden copy of the
# allocate-or-free function (target qv_module_alloc).

set(QV_WARNINGS -Wall -Wextra)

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

# Precompiled headers: a list of its own, or those of another target.
function(qv_apply_pch target pch reuse_from)
  if(pch)
    target_precompile_headers(${target} PRIVATE ${pch})
  elseif(reuse_from)
    target_precompile_headers(${target} REUSE_FROM ${reuse_from})
  endif()
endfunction()

function(qv_add_library name kind)
  cmake_parse_arguments(A "" "OUTPUT_NAME;OUTPUT_DIR"
    "SOURCES;LINKS;PUBLIC_LINKS;INCLUDES;DEFINES;PUBLIC_DEFINES;PCH;REUSE_PCH" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  qv_apply_common(${name})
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
  qv_apply_pch(${name} "${A_PCH}" "${A_REUSE_PCH}")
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
  cmake_parse_arguments(A "" "OUTPUT_DIR;OUTPUT_NAME" "SOURCES;LINKS;DEFINES;PCH;REUSE_PCH" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  qv_apply_common(${name})
  target_link_libraries(${name} PRIVATE qv_module_alloc ${A_LINKS})
  if(A_DEFINES)
    target_compile_definitions(${name} PRIVATE ${A_DEFINES})
  endif()
  qv_apply_pch(${name} "${A_PCH}" "${A_REUSE_PCH}")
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
# server with a window manager (scripts/with-display.sh).
function(qv_add_test name)
  cmake_parse_arguments(A "NO_GTEST_MAIN" "TIMEOUT" "SOURCES;LINKS;LABELS;DEFINES;PCH;REUSE_PCH" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  qv_apply_common(${name})
  if(A_NO_GTEST_MAIN)
    set(gtest_main_lib "")
  else()
    set(gtest_main_lib GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE qv_module_alloc ${A_LINKS} ${gtest_main_lib} GTest::gtest GTest::gmock)
  if(A_DEFINES)
    target_compile_definitions(${name} PRIVATE ${A_DEFINES})
  endif()
  target_compile_definitions(${name} PRIVATE
    QV_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests"
    QV_OUTPUT_DIR="${QV_OUTPUT_DIR}"
    QV_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}/tests")
  qv_apply_pch(${name} "${A_PCH}" "${A_REUSE_PCH}")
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
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

function(qv_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  qv_apply_common(${name})
  target_link_libraries(${name} PRIVATE qv_module_alloc ${A_LINKS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH "${QV_OUTPUT_DIR}")
  set_property(GLOBAL APPEND PROPERTY QV_BENCHMARKS ${name})
endfunction()
