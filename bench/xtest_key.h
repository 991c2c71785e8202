#pragma once

// One key pressed and released on $DISPLAY through the XTEST extension,
// from this process: no program is started, so the time a benchmark takes
// around it is the receiver's. Kept apart from the benchmarks (Xlib's
// macros clash with other headers).
//
//   xtest_key("Return");   // the focus window gets Return

namespace qv_bench {

// Presses and releases the key named as X names it ("Return"); true once
// the X server has taken both events.
bool xtest_key(const char* name);

}  // namespace qv_bench
