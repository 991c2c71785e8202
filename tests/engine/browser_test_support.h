#pragma once

// Helpers of the browser tests that drive the real plugrun with the test
// engine: its journal of calls, and a barrier behind the requests sent so far.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/plugin_provider.h"
#include "tests/support/engine_host_fixture.h"

namespace qv_test {

// The test engine's journal lines that start with prefix.
inline std::vector<std::string> journal(qvengine::PluginProvider& provider, const std::string& prefix) {
  bool found = false;
  const std::string all = narrow(provider.q_get_string(9001, u"", &found));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(start, end - start);
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

inline void clear_journal(qvengine::PluginProvider& provider) {
  bool found = false;
  provider.q_set_string(9001, u"", &found);
}

// Waits until every request sent before has been handled by the host: a
// script with an answer is a request, answered in order.
inline void sync(qvengine::PluginProvider& provider, int id) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  provider.run_javascript(
      u"return 1;",
      tools::ipc::make_cancellable_response_handler([done](tools::ipc::imessage) { *done = true; }), id,
      false);
  ASSERT_TRUE(eventually([&] { return done->load(); }));
}

}  // namespace qv_test
