# Document engine: building element trees against the parser's bare parse.
qv_add_benchmark(bench_halcyne_tree SOURCES halcyne_tree_bench.cpp LINKS qv_halcyne qv_halcyne_css qv_tools)
