# Libraries every part of the tree may use, each looked up once here. All of
# them come from Debian packages installed by scripts/install-deps.sh. A new
# library gets a block of its own below (found by its components, imported
# targets named here), so folders only ever name targets.

# Runtime: threads, Boost, ICU.
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS thread chrono system filesystem date_time)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET GLOBAL icu-uc icu-i18n)

# Windows: GTK 3 on X11 (PkgConfig::GTK3, PkgConfig::X11), and WebKitGTK for
# the real engine plugin (PkgConfig::WEBKIT).
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
# The shape extension (PkgConfig::XEXT): windows that let the mouse through.
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET GLOBAL xext)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET GLOBAL webkit2gtk-4.1)

# The document engine: HTML parsing and downloads.
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET GLOBAL gumbo)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)

# Tests and benchmarks.
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(ZLIB REQUIRED)

# Every target is compiled as threaded code (GTK's flags say so too), so that
# precompiled headers are valid for every target that reuses them.
add_compile_options(-pthread)
# Links go through LLVM's linker, several times faster than the default one
# on the large object lists of the test programs.
add_link_options(-fuse-ld=lld -Wl,--threads=1)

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
# The native windows beneath wx (X11 window ids, window-manager requests) are
# PkgConfig::GTK3 and PkgConfig::X11 above.
