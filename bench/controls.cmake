# The control library: the owner-drawn tree against a bare wxTreeCtrl, on a
# display (DISPLAY: run through scripts/with-display.sh).
if(TARGET qv_controls)
  qv_add_benchmark(bench_tree_ctrl_display DISPLAY SOURCES tree_ctrl_display_bench.cpp display_bench.cpp
    LINKS qv_controls qvengine qv_test_support qv_test_wx)
endif()
