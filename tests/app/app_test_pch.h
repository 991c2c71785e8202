// Headers precompiled once for the program's tests (target qv_app_test_pch).
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
