# Document engine cascade: matching, the cascade and computed style of a
# 1 MiB Bootstrap page against the plain parse of its two sheets.
qv_add_benchmark(bench_halcyne_cascade SOURCES halcyne_cascade_bench.cpp
  LINKS qv_halcyne qv_halcyne_css qv_tools Boost::filesystem)
target_compile_definitions(bench_halcyne_cascade PRIVATE
  QV_CASCADE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/halcyne/css/fixtures")
