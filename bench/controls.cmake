# The control library: the owner-drawn tree against a bare wxTreeCtrl, on a
# display (run through scripts/with-display.sh, as every bench_*_display).
if(TARGET qv_controls)
  qv_add_benchmark(bench_tree_ctrl_display SOURCES tree_ctrl_display_bench.cpp
    LINKS qv_controls qv_test_wx)
endif()
