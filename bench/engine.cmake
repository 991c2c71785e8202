# Engine host: plugin loading until every provider is ready (real plugrun
# and test engine).
if(TARGET plugrun AND TARGET testengine)
  set(bench_engine_links qv_engine_host qv_engine_objects qv_catalogue qv_statistics)
  foreach(part qv_halcyne_css qv_halcyne)
    if(TARGET ${part})
      list(APPEND bench_engine_links ${part})
    endif()
  endforeach()
  qv_add_benchmark(bench_engine_startup SOURCES engine_startup_bench.cpp LINKS ${bench_engine_links} qv_tools)
  target_compile_definitions(bench_engine_startup PRIVATE QV_OUTPUT_DIR="${QV_OUTPUT_DIR}")
  add_dependencies(bench_engine_startup plugrun testengine qvinputhook)
  # Engine browsers: creation, loading and closing.
  qv_add_benchmark(bench_engine_browsers SOURCES engine_browsers_bench.cpp LINKS ${bench_engine_links} qv_tools)
  target_compile_definitions(bench_engine_browsers PRIVATE QV_OUTPUT_DIR="${QV_OUTPUT_DIR}")
  add_dependencies(bench_engine_browsers plugrun testengine qvinputhook)
endif()
