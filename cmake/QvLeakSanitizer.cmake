# LeakSanitizer for single test programs, without a second build: LSan needs
# no instrumentation, only its runtime linked in (-fsanitize=leak), which
# replaces the allocator and checks the whole process for unreachable blocks
# at exit.
#
#   include(QvLeakSanitizer)
#   qv_link_leak_sanitizer(<test target>)
#
# At configure time a small program linked with it leaks one block and asks
# LSan for a leak check; when that program cannot be built or LSan cannot
# run here (it must trace its own threads: under a debugger or tracer, or in
# a container that forbids ptrace, it ends with a fatal error), the target is
# linked without it and configure says so in a warning. The target gets
# QV_LSAN_LINKED=1 or 0, and QV_LSAN_SUPPRESSIONS, the path of the
# suppressions of system libraries' own leaks (scripts/sanitize/lsan.supp).
# Under -DQV_SANITIZE=address LeakSanitizer is part of the build already;
# under thread it cannot be linked.

function(qv_check_leak_sanitizer)
  if(DEFINED QV_LSAN_RUNS)
    return()
  endif()
  set(probe_dir ${CMAKE_BINARY_DIR}/lsan-probe)
  file(WRITE ${probe_dir}/probe.cpp [=[
#include <cstdint>
#include <cstdio>
#include <cstdlib>
extern "C" int __lsan_do_recoverable_leak_check();
// Blocks no pointer reaches once this returns (several: a stale copy of
// one address in a register cannot hide them all).
__attribute__((noinline)) void Hide(std::uintptr_t (&hidden)[16]) {
  for (std::uintptr_t& block : hidden) {
    volatile std::uintptr_t address = reinterpret_cast<std::uintptr_t>(std::malloc(96));
    block = address ^ 0x5a5a5a5a5a5a5a5aULL;
  }
}
int main() {
  std::uintptr_t hidden[16];
  Hide(hidden);
  const int found = __lsan_do_recoverable_leak_check();
  for (std::uintptr_t block : hidden) std::free(reinterpret_cast<void*>(block ^ 0x5a5a5a5a5a5a5a5aULL));
  std::puts(found != 0 ? "leak found" : "no leak found");
  return found != 0 ? 0 : 3;
}
]=])
  try_run(run_result compile_result
    SOURCES ${probe_dir}/probe.cpp
    LINK_OPTIONS -fsanitize=leak
    COMPILE_OUTPUT_VARIABLE compile_output
    RUN_OUTPUT_VARIABLE run_output)
  if(compile_result AND "${run_result}" STREQUAL "0")
    set(QV_LSAN_RUNS ON CACHE INTERNAL "LeakSanitizer links and finds a leak on this machine")
    message(STATUS "LeakSanitizer: runs here")
  else()
    set(QV_LSAN_RUNS OFF CACHE INTERNAL "LeakSanitizer links and finds a leak on this machine")
    if(NOT compile_result)
      string(REGEX REPLACE "\n" " " why "cannot link -fsanitize=leak: ${compile_output}")
    else()
      string(REGEX REPLACE "\n" " " why "exit ${run_result}: ${run_output}")
    endif()
    message(WARNING
      "LeakSanitizer cannot run on this machine (${why}). The tests that link it are built "
      "without it and check their own record counts only; they say so when they run.")
  endif()
endfunction()

function(qv_link_leak_sanitizer target)
  set(linked 0)
  if(QV_SANITIZE STREQUAL "address")
    set(linked 1)
  elseif(NOT QV_SANITIZE)
    qv_check_leak_sanitizer()
    if(QV_LSAN_RUNS)
      target_link_options(${target} PRIVATE -fsanitize=leak)
      set(linked 1)
    endif()
  endif()
  target_compile_definitions(${target} PRIVATE QV_LSAN_LINKED=${linked}
    QV_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/scripts/sanitize/lsan.supp")
endfunction()
