# Page loads in the WebKit plugin through plugrun, at the provider and at
# the Browser facade, against WebKit in-process (needs an X display:
# scripts/run-benchmarks.sh runs it under scripts/with-display.sh).
qv_add_benchmark(bench_webkit_load DISPLAY
  SOURCES webkit_load_bench.cpp
  LINKS qv_engine_host qv_engine_objects qv_catalogue qv_statistics qv_halcyne_css qv_halcyne qv_tools
    PkgConfig::WEBKIT
  DEPENDS plugrun webkit qvinputhook)
