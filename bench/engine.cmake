# Engine host: plugin loading until every provider is ready, and engine
# browsers: creation, loading and closing (real plugrun and test engine).
set(bench_engine_links qv_engine_host qv_engine_objects qv_catalogue qv_statistics qv_halcyne_css qv_halcyne
  qv_tools)
qv_add_benchmark(bench_engine_startup SOURCES engine_startup_bench.cpp LINKS ${bench_engine_links}
  DEPENDS plugrun testengine qvinputhook)
qv_add_benchmark(bench_engine_browsers SOURCES engine_browsers_bench.cpp LINKS ${bench_engine_links}
  DEPENDS plugrun testengine qvinputhook)
