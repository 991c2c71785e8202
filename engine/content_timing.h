#pragma once

// The periods and waits of one browser content (browser_content.h), with the
// design's values as defaults. Each content keeps its own copy, handed down
// from the plugin manager's environment through the provider that makes it;
// tests shorten them to drive a content's work at their own pace.

#include <chrono>
#include <functional>

namespace qvengine {

struct content_timing {
  // How long a waited page-script statement waits for its answer.
  std::chrono::milliseconds script_wait{2000};
  // The worker's pause between two cycles.
  std::chrono::milliseconds worker_period{150};
  // How often the worker asks the page for console lines, for the element
  // under the inspector, and for the load status (the page script's
  // injection).
  std::chrono::milliseconds console_poll{300};
  std::chrono::milliseconds selection_poll{100};
  std::chrono::milliseconds load_status_poll{500};
  // The clock a waited statement's deadline is set and checked on; empty:
  // the steady clock. Called from any thread that waits for an answer.
  std::function<std::chrono::steady_clock::time_point()> script_clock;

  std::chrono::steady_clock::time_point script_now() const {
    return script_clock ? script_clock() : std::chrono::steady_clock::now();
  }
};

}  // namespace qvengine
