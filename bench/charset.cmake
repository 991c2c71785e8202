# Charset conversion against iconv, and reading the brace data file.
qv_add_benchmark(bench_charset_convert SOURCES charset_convert_bench.cpp LINKS qv_charset_objects)
qv_add_benchmark(bench_charset_data SOURCES charset_data_bench.cpp LINKS qv_charset_objects qv_test_support)
target_compile_definitions(bench_charset_data PRIVATE QV_OUTPUT_DIR="${QV_OUTPUT_DIR}")
