# Engine host: plugin loading until every provider is ready, and engine
# browsers: creation, loading and closing (real plugrun and test engine).
set(bench_engine_links qv_engine_host qv_engine_objects qv_catalogue qv_statistics qv_halcyne_css qv_halcyne
  qv_tools)
# The start-up's baseline: a bare program that initialises GTK and loads the
# same plugin library.
add_executable(bench_bare_plugin_start EXCLUDE_FROM_ALL bare_plugin_start.cpp)
qv_apply_common(bench_bare_plugin_start)
target_link_libraries(bench_bare_plugin_start PRIVATE PkgConfig::GTK3 ${CMAKE_DL_LIBS})
set_target_properties(bench_bare_plugin_start PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/helpers)
# Its idle hosts: the test engine's and WebKit's.
qv_add_benchmark(bench_engine_startup DISPLAY SOURCES engine_startup_bench.cpp
  LINKS ${bench_engine_links} PkgConfig::GTK3
  DEFINES QV_BARE_PLUGIN_START="${CMAKE_BINARY_DIR}/bench/helpers/bench_bare_plugin_start"
  DEPENDS plugrun testengine webkit qvinputhook bench_bare_plugin_start)
qv_add_benchmark(bench_engine_browsers SOURCES engine_browsers_bench.cpp LINKS ${bench_engine_links}
  DEPENDS plugrun testengine qvinputhook)
