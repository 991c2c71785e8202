// Headers precompiled once for the program's tests (precompiled header set
// test_wx): GoogleTest, wx, the standard headers most tests include and,
// under clang, the Boost headers of the runtime's public headers (files,
// containers, times, threads). Clang reads a precompiled header only as
// far as a file uses it; g++ loads the whole of it into every file, where
// those Boost headers cost about what they save.
#include <gtest/gtest.h>
#include <wx/wx.h>

#if defined(__clang__)
#include <boost/container/deque.hpp>
#include <boost/container/list.hpp>
#include <boost/container/map.hpp>
#include <boost/container/string.hpp>
#include <boost/container/vector.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem.hpp>
#include <boost/function.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
// GTK's and GLib's C headers: a quarter of the tests include them (for the
// X display, the main loop, the widgets under wx's windows), each paying
// about half a second to parse them again.
#include <gtk/gtk.h>
#endif

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
