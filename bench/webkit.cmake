# Page loads in the WebKit plugin through plugrun against WebKit in-process
# (needs an X display: run it under xvfb-run).
qv_add_benchmark(bench_webkit_load
  SOURCES ${CMAKE_SOURCE_DIR}/bench/webkit_load_bench.cpp
  LINKS qv_tools qv_catalogue PkgConfig::WEBKIT)
add_dependencies(bench_webkit_load plugrun webkit qvinputhook)
target_compile_definitions(bench_webkit_load PRIVATE QV_OUTPUT_DIR="${QV_OUTPUT_DIR}")
