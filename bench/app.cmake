# The program's utilities: a handing-over second start against the program
# returning at once, and a watched write to its report against a bare
# inotify read.
if(TARGET qv_test_instance_app)
  qv_add_benchmark(bench_instance_handover SOURCES instance_handover_bench.cpp LINKS qv_utl qv_test_support qv_test_wx)
  target_compile_definitions(bench_instance_handover PRIVATE
    QV_TEST_INSTANCE_APP="${CMAKE_BINARY_DIR}/tests/support/qv_test_instance_app")
  add_dependencies(bench_instance_handover qv_test_instance_app)
endif()
qv_add_benchmark(bench_directory_monitor SOURCES directory_monitor_bench.cpp LINKS qv_utl qv_test_support qv_test_wx)
