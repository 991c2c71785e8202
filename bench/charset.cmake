# Charset conversion against iconv, and reading the brace data file.
qv_add_benchmark(bench_charset_convert SOURCES charset_convert_bench.cpp LINKS qv_charset_objects)
qv_add_benchmark(bench_charset_data SOURCES charset_data_bench.cpp LINKS qv_charset_objects qv_test_support)

# Charset detection: analyzeHtml against ICU's detector alone, and the
# accuracy report on translated manual pages (reads /usr/share/man/<lang>/).
qv_add_benchmark(bench_charset_detect SOURCES charset_detect_bench.cpp LINKS qv_charset_objects)
qv_add_benchmark(bench_charset_accuracy SOURCES charset_accuracy_report.cpp LINKS qv_charset_objects ZLIB::ZLIB)
