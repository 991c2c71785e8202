# Libraries every part of the tree may use. All of them come from Debian
# packages installed by scripts/install-deps.sh.
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS thread chrono system filesystem date_time)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)

# Every interprocess wait on a queue's internal lock has a time-out, so a peer
# that dies inside a queue call cannot block the other side for ever.
add_compile_definitions(
  BOOST_INTERPROCESS_ENABLE_TIMEOUT_WHEN_LOCKING
  BOOST_INTERPROCESS_TIMEOUT_WHEN_LOCKING_DURATION_MS=2000
  BOOST_THREAD_VERSION=4
  BOOST_BIND_GLOBAL_PLACEHOLDERS)

# wxWidgets 3.2 (GTK3 port) for the program, linked part by part. Never
# `all`: it brings wxWebView and with it a second WebKitGTK into the process.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base aui ribbon stc propgrid)
add_library(qv_wx INTERFACE)
target_include_directories(qv_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(qv_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(qv_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(qv_wx INTERFACE ${wxWidgets_LIBRARIES} Threads::Threads)
# The native windows beneath wx (X11 window ids, window-manager requests).
pkg_check_modules(QV_WX_NATIVE REQUIRED IMPORTED_TARGET gtk+-3.0 x11)
