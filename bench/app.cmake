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

# The real program: a handing-over second start of Quenvar against a program
# linked with the same libraries that returns at once.
if(TARGET Quenvar)
  qv_add_executable(qv_bench_quenvar_at_once SOURCES quenvar_at_once.cpp LINKS qv_shell
    OUTPUT_DIR ${CMAKE_BINARY_DIR}/bench/support)
  qv_add_benchmark(bench_quenvar_handover SOURCES quenvar_handover_bench.cpp
    LINKS qv_utl qv_test_support qv_test_wx)
  target_compile_definitions(bench_quenvar_handover PRIVATE
    QV_QUENVAR="$<TARGET_FILE:Quenvar>"
    QV_QUENVAR_AT_ONCE="$<TARGET_FILE:qv_bench_quenvar_at_once>")
  add_dependencies(bench_quenvar_handover Quenvar qv_bench_quenvar_at_once)
endif()

# The tool bars' three looks of a picture against decoding it.
qv_add_benchmark(bench_tool_bar_images SOURCES tool_bar_images_bench.cpp LINKS qv_controls qv_test_wx_checks)

# The main window's start against the engine library's loading alone, and
# the workspace change (on a display: run through scripts/with-display.sh).
if(TARGET Quenvar AND TARGET testengine)
  qv_add_executable(qv_bench_main_frame_loader SOURCES main_frame_loader.cpp LINKS qvengine PkgConfig::GTK3
    OUTPUT_DIR ${CMAKE_BINARY_DIR}/bench/support)
  qv_add_benchmark(bench_main_frame_display DISPLAY SOURCES main_frame_display_bench.cpp
    LINKS qv_shell qv_test_support qv_test_wx qv_test_window_capture)
  target_compile_definitions(bench_main_frame_display PRIVATE
    QV_BENCH_LOADER="$<TARGET_FILE:qv_bench_main_frame_loader>")
  add_dependencies(bench_main_frame_display quenvar_test_tree qv_bench_main_frame_loader)
endif()

# The program's start with an update server that never answers against the
# start with no site set (on a display: run through scripts/with-display.sh).
if(TARGET Quenvar AND TARGET testengine)
  qv_add_benchmark(bench_update_check_start DISPLAY SOURCES update_check_start_bench.cpp
    LINKS qv_test_support qv_test_window_capture Boost::boost)
  add_dependencies(bench_update_check_start quenvar_test_tree)
endif()

# A typed address in the program's first tab against each engine loading the
# same page alone through the engine library (on a display).
if(TARGET Quenvar AND TARGET testengine)
  pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
  qv_add_benchmark(bench_navigation DISPLAY SOURCES navigation_bench.cpp xtest_key.cpp
    LINKS PkgConfig::XTST PkgConfig::X11 qv_engine_host qv_engine_objects qv_catalogue qv_statistics qv_halcyne_css qv_halcyne qv_tools
      qv_test_support qv_test_window_capture PkgConfig::GTK3
    DEPENDS quenvar_test_tree plugrun webkit testengine qvinputhook)
endif()

# The real program's resident memory after each of twenty round trips to a
# 10,000-element page and back, with WebKit and the web tool pane open (on
# a display).
if(TARGET Quenvar AND TARGET webkit)
  qv_add_benchmark(bench_page_round_trip_memory DISPLAY SOURCES page_round_trip_memory_bench.cpp installed_program.cpp
    LINKS qv_test_support qv_test_window_capture
    DEPENDS Quenvar plugrun webkit qvinputhook)
endif()

# An engine event through the browser listener to its window against a bare
# wxQueueEvent of the same payload (on a display).
qv_add_benchmark(bench_browser_listener DISPLAY SOURCES browser_listener_bench.cpp
  LINKS qv_workspaces qv_utl qv_test_support qv_test_wx)

# One scroll step of the guide lines over a page with ten guides against the
# step with none (on a display: run through scripts/with-display.sh).
qv_add_benchmark(bench_guide_overlays_display DISPLAY SOURCES guide_overlays_display_bench.cpp
  LINKS qv_workspaces qv_test_support qv_test_wx)

# 100,000 console lines through the web tool console's output against a
# bare read-only text control, one run (on a display: run through
# scripts/with-display.sh).
qv_add_benchmark(bench_web_tool_console_display DISPLAY SOURCES web_tool_console_display_bench.cpp
  LINKS qv_webtools qv_test_support qv_test_wx)

# The HTML tab's element tree built from a 10,000-element page and painted,
# against a bare wxTreeCtrl given the same labels, one run; a page of rows
# at the end against one at the top (on a display: run through
# scripts/with-display.sh).
qv_add_benchmark(bench_web_tool_html_tree_display DISPLAY SOURCES web_tool_html_tree_display_bench.cpp
  LINKS qv_webtools qv_test_support qv_test_wx)

# The main frame's timer tick, idle and busy, against one locked count of a
# browser-view list (on a display: run through scripts/with-display.sh).
if(TARGET Quenvar)
  qv_add_benchmark(bench_main_frame_timer_display DISPLAY SOURCES main_frame_timer_bench.cpp
    LINKS qv_shell qv_test_support qv_test_wx)
endif()

# F5 typed in the main window against F5 typed inside an embedded test
# engine, from the press to the engine's reload (on a display).
if(TARGET plugrun AND TARGET testengine)
  if(NOT TARGET PkgConfig::XTST)
    pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
  endif()
  qv_add_benchmark(bench_engine_keys DISPLAY SOURCES engine_keys_bench.cpp xtest_key.cpp
    LINKS qv_shell qv_test_support qv_test_wx PkgConfig::XTST PkgConfig::X11
    DEPENDS plugrun testengine qvinputhook)
endif()

# A page load through a browser view against the same load on a bare facade,
# for the test engine and WebKit (on a display).
if(TARGET plugrun AND TARGET testengine AND TARGET webkit)
  qv_add_benchmark(bench_browser_view_load DISPLAY SOURCES browser_view_load_bench.cpp engine_world.cpp
    LINKS qv_workspaces qv_utl qv_test_support qv_test_wx
    DEPENDS plugrun testengine webkit qvinputhook)
endif()

# A scroll step of a WebKit browser view with ten guide lines over its page
# against the same step without guides (on a display).
if(TARGET plugrun AND TARGET webkit)
  qv_add_benchmark(bench_browser_view_scroll DISPLAY SOURCES browser_view_scroll_bench.cpp
    LINKS qv_workspaces qv_utl qv_test_support qv_test_wx
    DEPENDS plugrun webkit qvinputhook)
endif()

# A Compare workspace's switch to WebKit with two pages open against WebKit
# making two browsers and loading the same pages through the engine library
# alone (on a display).
if(TARGET plugrun AND TARGET testengine AND TARGET webkit)
  qv_add_benchmark(bench_compare_engine_switch_display DISPLAY SOURCES compare_engine_switch_bench.cpp
    LINKS qv_workspaces qv_utl qv_test_support qv_test_wx
    DEPENDS plugrun testengine webkit qvinputhook)
endif()

# A live CSS change in the View workspace with WebKit and two test engines,
# until every engine answered a script sent after it, against the change and
# the script on each engine alone through the engine library (on a display).
if(TARGET plugrun AND TARGET testengine AND TARGET webkit)
  qv_add_benchmark(bench_workspace_css_display DISPLAY SOURCES workspace_css_bench.cpp engine_world.cpp
    LINKS qv_workspaces qv_utl qv_test_support qv_test_wx
    DEPENDS plugrun testengine webkit qvinputhook)
endif()

# The source editor: opening and colouring a 10 MiB HTML file against a bare
# styled text control, and saving it in windows-1250 against iconv and the
# same safe write; the editor's window opening it in a tab, Replace All, one
# Undo and its close against a bare styled text control doing the same (on a
# display: run through scripts/with-display.sh).
if(TARGET qv_editor)
  qv_add_benchmark(bench_editor DISPLAY SOURCES editor_bench.cpp LINKS qv_editor qv_test_support qv_test_wx)
endif()

# The validation service's reply: its message parser against one forward
# pass over the message spans of the same reply.
qv_add_benchmark(bench_validator_reply SOURCES validator_reply_bench.cpp LINKS qv_webtools)

# The CSS tab's rule tree over a 1 MiB sheet: shown and painted against a
# bare wxTreeCtrl with the same labels, and 1,000 property edits undone
# against the same edits made forward (on a display).
qv_add_benchmark(bench_css_tree_display DISPLAY SOURCES css_tree_display_bench.cpp display_bench.cpp
  LINKS qv_webtools qv_test_support qv_test_wx)

# The CSS tab's edit mode over a 1 MiB sheet: a changed tick against the
# workspace update of the same text alone, an unchanged one against reading
# the editor's text alone (on a display).
qv_add_benchmark(bench_css_text_tool_display DISPLAY SOURCES css_text_tool_display_bench.cpp display_bench.cpp
  LINKS qv_webtools qv_test_support qv_test_wx)

# The CSS tab as a user meets it with a 1 MiB sheet linked by a 10,000-element
# page: the click to the first rows drawn against a bare tree control given
# the same rows, the program's processor time in the 5 s after, and text
# mode on and off (on a display).
qv_add_benchmark(bench_css_tab_large_sheet_display DISPLAY SOURCES css_tab_large_sheet_display_bench.cpp
  display_bench.cpp LINKS qv_webtools qv_test_support qv_test_wx)

# The same in the real program with WebKit: a click on the CSS tab until
# the rule tree's rows show, the user-interface thread's processor time in
# the 5 s after, and text mode on and off (on a display).
if(TARGET Quenvar AND TARGET webkit)
  qv_add_benchmark(bench_css_tab_program_display DISPLAY SOURCES css_tab_program_display_bench.cpp
    installed_program.cpp LINKS qv_test_support qv_test_window_capture
    DEPENDS Quenvar plugrun webkit qvinputhook)
endif()

# A property switched in the inspector's Style tab of an element matched by
# rules of a 1 MiB sheet, until the tree is painted again, against the
# document engine's summary of that element alone (on a display).
qv_add_benchmark(bench_html_style_switch_display DISPLAY SOURCES html_style_switch_display_bench.cpp
  display_bench.cpp LINKS qv_webtools qv_shell qv_test_support qv_test_wx)

# One committed property edit of the rule tree until WebKit's computed style
# shows it, against the same sheet text sent to a bare WebKit browser through
# the engine library, for a 10 KiB and a 1 MiB sheet (on a display).
if(TARGET plugrun AND TARGET testengine AND TARGET webkit)
  qv_add_benchmark(bench_css_tree_edit_display DISPLAY SOURCES css_tree_edit_bench.cpp engine_world.cpp
    LINKS qv_webtools qv_workspaces qv_utl qv_test_support qv_test_wx
    DEPENDS plugrun testengine webkit qvinputhook)
endif()

# A tall page (10,000 elements, 69,000 pixels, a 1 MiB sheet) and a short
# page after it in the real program's View and Design, against WebKit alone
# in a window of the same size (our own bare WebKit window), until each
# page's top is drawn on the screen (on a display).
if(TARGET Quenvar AND TARGET webkit)
  if(NOT TARGET PkgConfig::XTST)
    pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
  endif()
  qv_add_executable(qv_bench_bare_webkit SOURCES bare_webkit_window.cpp LINKS PkgConfig::WEBKIT PkgConfig::GTK3
    OUTPUT_DIR ${CMAKE_BINARY_DIR}/bench/support)
  qv_add_benchmark(bench_tall_page_display DISPLAY SOURCES tall_page_display_bench.cpp installed_program.cpp xtest_key.cpp
    LINKS PkgConfig::XTST PkgConfig::X11 qv_test_support qv_test_window_capture
    DEFINES QV_BARE_WEBKIT="$<TARGET_FILE:qv_bench_bare_webkit>"
    DEPENDS Quenvar plugrun webkit qvinputhook qv_bench_bare_webkit)
endif()
