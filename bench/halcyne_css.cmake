# CSS object model: parsing a 1 MiB sheet against a plain tokenizer pass.
qv_add_benchmark(bench_halcyne_css SOURCES halcyne_css_bench.cpp LINKS qv_halcyne qv_halcyne_css qv_tools)
target_compile_definitions(bench_halcyne_css PRIVATE
  QV_CSS_BENCH_FIXTURE="${CMAKE_SOURCE_DIR}/tests/halcyne/css/fixtures/bootstrap.css")
