#pragma once

// A simulated load progress from 0 to 100 for one page load. While the page
// loads, the value creeps towards 80 (3 % of the remaining distance per step);
// once the owner marks the load finished it rises in equal steps to 100. A
// fiber on a fiber host (the shared 30 ms master_progress_host unless told
// otherwise) takes one step per cycle and ends once the value is 100.
//
//   tools::progress progress;          // loading, value 0
//   ...                                // the fiber advances it
//   int percent = static_cast<int>(progress.value());
//   progress.set_finished(true);       // the real load is complete
//   progress.restart();                // the next page: back to 0, loading
//
// Threads: the step fiber writes the value on the host thread; the owner
// reads the value and sets the flags from its own threads without a lock
// (each field is read and written whole). Construction, restart() and
// destruction cancel and wait for the fiber, so they must not run on the
// host thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "tools/fiber_host.h"
#include "tools/tools_export.h"

namespace tools {

namespace detail {

struct QV_TOOLS_API progress_impl {
  std::atomic<float> value{0.0f};
  // Set by the owner when the real load is complete.
  std::atomic<bool> finished{false};
  // The finishing phase rises by (30 / divisor) of the remaining distance at
  // its start, per step.
  std::atomic<float> divisor{1000.0f};
  std::atomic<std::int32_t> count{10};
  // Step of the finishing phase; 0 until that phase starts.
  std::atomic<float> step_size{0.0f};
  fiber_handle fiber;

  // One step; false (and no change) once the value is 100 or more.
  bool step();
};

}  // namespace detail

// The process-wide fiber host of every progress: a 30 ms period, created on
// first use and kept until the process ends.
QV_TOOLS_API fiber_host& master_progress_host();

class QV_TOOLS_API progress {
 public:
  // Starts on master_progress_host().
  progress();
  // Starts on another host, which must outlive the progress's fiber (it is
  // cancelled and waited for by restart() and the destructor).
  explicit progress(fiber_host& host);
  progress(const progress&) = delete;
  progress& operator=(const progress&) = delete;
  // Cancels the step fiber and waits until it has left its host.
  ~progress();

  // Cancels and waits for the step fiber, starts a new one, and goes back to
  // value 0, loading. The step size of an earlier finishing phase is kept
  // until the first loading step clears it.
  void restart();

  float value() const { return impl_->value; }
  void set_value(float value) { impl_->value = value; }
  bool finished() const { return impl_->finished; }
  void set_finished(bool finished) { impl_->finished = finished; }
  float divisor() const { return impl_->divisor; }
  void set_divisor(float divisor) { impl_->divisor = divisor; }
  float step_size() const { return impl_->step_size; }

  // One step as the fiber takes it, for owners that drive their own clock;
  // false once the value is 100 (the fiber then ends).
  bool step() { return impl_->step(); }

  // The step fiber (for waiting until it has ended).
  fiber_handle fiber() const { return impl_->fiber; }

 private:
  void start_fiber();

  std::shared_ptr<detail::fiber_host_impl> host_;
  std::shared_ptr<detail::progress_impl> impl_;
};

}  // namespace tools
