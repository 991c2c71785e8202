#pragma once

// Channel names that no other test run uses: the owner of a channel removes
// queues of the same name, so two runs sharing a name would break each other.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>

namespace qv_test {

// "<prefix><pid>_<counter>_<random>", digits and letters only.
inline std::string unique_channel_name(const std::string& prefix = "t") {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  char text[64];
  std::snprintf(text, sizeof text, "%ld_%u_%08x", static_cast<long>(::getpid()), counter.fetch_add(1), salt);
  return prefix + text;
}

}  // namespace qv_test
