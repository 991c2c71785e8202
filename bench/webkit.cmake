# Page loads in the WebKit plugin through plugrun against WebKit in-process
# (needs an X display: run it under xvfb-run).
qv_add_benchmark(bench_webkit_load
  SOURCES webkit_load_bench.cpp
  LINKS qv_tools qv_catalogue PkgConfig::WEBKIT
  DEPENDS plugrun webkit qvinputhook)
