#pragma once

// Runs the GTK main context of the calling thread until a condition holds or
// a bound passes, for tests that wait for window work done on that context.

#include <glib.h>

#include <chrono>
#include <functional>

#include "tests/support/eventually.h"

namespace qv_test {

inline bool pump_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds bound = kEventuallyBound) {
  return eventually(condition, bound, [] {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(2000);
  });
}

}  // namespace qv_test
