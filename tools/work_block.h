#pragma once

// A countdown of outstanding units of work, and a gate that opens when the
// count reaches zero.
//
//   tools::work_block startup;
//   for (auto& provider : providers)
//     provider.start(startup.add());   // each start holds one work task and
//                                      // releases it (on any thread) when done
//   startup.wait();                    // returns once every task is released
//
// A work task is a handle on one unit of work. Copying a work task hands the
// unit over: the copy holds it and the source is empty, so a task bound by
// value into a callback travels with the callback, and the unit is released
// when the last holder lets go of it (the callback is destroyed, or a function
// that took the task by value returns):
//
//   auto unit = startup.add();
//   send_request(std::bind([](tools::detail::work_task) {}, unit));
//   // released once the reply handler has run or has been dropped
//
// Threads: add() and wait() belong to the block's owner; work tasks may be
// released on any thread, and the completion then runs on that thread while
// the count's lock is held (it must not take work from the same block).

#include <cstdint>
#include <memory>

#include <boost/function.hpp>
#include <boost/thread/mutex.hpp>

#include "tools/thread_gate.h"
#include "tools/tools_export.h"

namespace tools {
namespace detail {

// The counts and the completion of one round of work.
class QV_TOOLS_API work_impl {
 public:
  work_impl() = default;
  work_impl(const work_impl&) = delete;
  work_impl& operator=(const work_impl&) = delete;

  // Replaces the completion; an empty function clears it.
  void set_completion(boost::function<void()> completion);

  std::uint32_t outstanding() const;
  std::uint32_t total() const;

 private:
  friend class work_task;
  void take();
  void release();

  mutable boost::mutex mutex_;
  std::uint32_t outstanding_ = 0;
  std::uint32_t total_ = 0;
  boost::function<void()> completion_;
};

// One outstanding unit of work; see the header's comment for the handing
// over on copy.
class QV_TOOLS_API work_task {
 public:
  work_task() = default;
  // Takes a new unit of work from the round.
  explicit work_task(std::shared_ptr<work_impl> work);
  // Hands the unit over: other is empty afterwards.
  work_task(const work_task& other) noexcept;
  work_task& operator=(const work_task& other) noexcept;
  ~work_task();

  // Releases the unit now (see the completion in work_block); does nothing
  // when empty.
  void release();
  bool empty() const { return !work_; }

 private:
  mutable std::shared_ptr<work_impl> work_;
};

}  // namespace detail

class QV_TOOLS_API work_block {
 public:
  // A block whose gate is closed, with its own guard task outstanding and
  // the gate's opening as its completion.
  work_block();
  work_block(const work_block&) = delete;
  work_block& operator=(const work_block&) = delete;
  ~work_block();

  // Takes a new unit of work from the current round.
  detail::work_task add();

  // Releases the block's guard task and blocks until every work task taken
  // so far has been released; then takes a new guard task, so the block can
  // be used again. Returns at once when no work is outstanding. Not an
  // interruption point. Only with the gate completion of the constructor
  // (after reset() or set_completion() nothing would open the gate).
  void wait();

  // For callers that drive the completion themselves: detaches the current
  // round (its remaining tasks no longer reach this block) and starts a new
  // round with no completion and no guard task.
  void reset();

  // Sets the current round's completion. It runs on the thread that releases
  // the last outstanding task.
  void set_completion(boost::function<void()> completion);

  // The current round, for diagnostics.
  std::shared_ptr<detail::work_impl> current() const;

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

}  // namespace tools
