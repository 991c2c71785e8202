#pragma once

// Runs the GTK main context of the calling thread until a condition holds or
// a bound passes, for tests that wait for window work done on that context.

#include <glib.h>

#include <chrono>
#include <functional>

namespace qv_test {

inline bool pump_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds bound = std::chrono::milliseconds(20000)) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(2000);
  }
  return true;
}

}  // namespace qv_test
