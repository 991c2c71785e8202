#pragma once

// The bounded wait of the tests: looks at a condition again and again until
// it holds or a generous bound passes. Tests never sleep to wait for
// something; they wait on the event itself with this.
//
//   ASSERT_TRUE(qv_test::eventually([&] { return !provider->has_browser(id); }));
//   qv_test::eventually([&] { return done(); }, 10s, [&] { pump_once(); });
//
// between runs after each look that did not hold: by default a pause of
// 20 ms, or the caller's own step (pumping a main loop, taking a message).
// The pause is not shorter because many looks are screenshots of the
// program under test: on a two-processor machine, looking every few
// milliseconds took a good part of the processor time the program needed to
// get there.

#include <chrono>
#include <functional>
#include <thread>

namespace qv_test {

constexpr std::chrono::milliseconds kEventuallyBound{20000};

// True when condition held within bound.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds bound = kEventuallyBound,
                       const std::function<void()>& between = {}) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    if (between) {
      between();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return true;
}

}  // namespace qv_test
