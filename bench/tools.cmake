qv_add_benchmark(bench_utf8 SOURCES utf8_bench.cpp LINKS qv_tools PkgConfig::ICU)

# Task queues and fibers.

# Message layer.
qv_add_benchmark(bench_ipc SOURCES ipc_bench.cpp LINKS qv_tools qv_ipc_test_support)
