// Headers precompiled once for the program's tests (precompiled header set
// test_wx): GoogleTest, wx, and the Boost headers that the runtime's and the
// engine's public headers bring into nearly every test of the program (the
// module strings' containers, functions, threads). The set links the same
// Boost libraries as its users, so that it is compiled with their -D set.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <boost/container/deque.hpp>
#include <boost/container/list.hpp>
#include <boost/container/map.hpp>
#include <boost/container/string.hpp>
#include <boost/container/vector.hpp>
#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
