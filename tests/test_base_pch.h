// Headers precompiled once for the test programs outside app/ when the tree
// is built with clang (precompiled header set test_base): GoogleTest, the
// Boost containers, threads, files, functions and times of the runtime's
// and the engine library's public headers, and the standard headers most
// tests include.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/container/deque.hpp>
#include <boost/container/list.hpp>
#include <boost/container/map.hpp>
#include <boost/container/string.hpp>
#include <boost/container/vector.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem.hpp>
#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
