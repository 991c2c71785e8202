# Document engine cascade: matching, the cascade and computed style of a
# 1 MiB Bootstrap page against the plain parse of its two sheets.
qv_add_benchmark(bench_halcyne_cascade SOURCES halcyne_cascade_bench.cpp
  LINKS qv_halcyne qv_halcyne_css qv_tools Boost::filesystem)
target_compile_definitions(bench_halcyne_cascade PRIVATE
  QV_CASCADE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/halcyne/css/fixtures")

# Agreement of computed style with WebKit's on the fixture pages, every
# property claimed or not (needs an X display: run-benchmarks.sh gives each
# benchmark declared DISPLAY a private one).
qv_add_benchmark(bench_halcyne_css_agreement_x11 DISPLAY SOURCES halcyne_css_agreement_report.cpp
  LINKS qv_engine_host qv_engine_objects qv_catalogue qv_statistics qv_halcyne_css qv_halcyne qv_tools
    qv_test_support
  DEPENDS plugrun webkit qvinputhook)
target_compile_definitions(bench_halcyne_css_agreement_x11 PRIVATE
  QV_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests" QV_OUTPUT_DIR="${QV_OUTPUT_DIR}")
