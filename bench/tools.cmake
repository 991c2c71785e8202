qv_add_benchmark(bench_utf8 SOURCES utf8_bench.cpp LINKS qv_tools PkgConfig::ICU)

# Task queues and fibers.
qv_add_benchmark(bench_task_queue SOURCES task_queue_bench.cpp LINKS qv_tools)

# Message layer.
qv_add_benchmark(bench_ipc SOURCES ipc_bench.cpp LINKS qv_tools qv_ipc_test_support)
