/*
 * Runs two guard threads that sleep on a condition variable with a time limit. The watchdog
 * compares the parent's pid once per period, while the terminator first sleeps on a semaphore and
 * then counts down. The flags of both change under lock_, but onGone_ and onExpiry_ run with it
 * released, so interrupt() and cancel() can take it meanwhile.
 */
#include "pluginhost/parent_watchdog.h"

namespace pluginhost {

parent_watchdog::parent_watchdog(pid_t watched, std::function<pid_t()> parent_pid,
                                 std::chrono::milliseconds period, std::function<void()> on_gone)
    : parentPid_(std::move(parent_pid)),
      period_(period),
      onGone_(std::move(on_gone)),
      watched_(watched),
      thread_([this] { run(); }) {}

parent_watchdog::~parent_watchdog() {
  interrupt();
}

void parent_watchdog::interrupt() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    interrupted_ = true;
    wake_.notify_all();
  }
  // on_gone may call this on the watchdog's own thread, which cannot join itself; a later call
  // from another thread joins it.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void parent_watchdog::run() {
  std::unique_lock<std::mutex> guard(lock_);
  while (!interrupted_) {
    if (parentPid_() != watched_) {
      guard.unlock();
      onGone_();
      return;
    }
    wake_.wait_for(guard, period_, [this] { return interrupted_; });
  }
}

self_terminator::self_terminator(std::atomic<bool>& quit, std::chrono::milliseconds countdown,
                                 std::function<void()> on_expiry)
    : quit_(quit), countdown_(countdown), onExpiry_(std::move(on_expiry)) {
  sem_init(&start_, 0, 0);
  thread_ = std::thread([this] { run(); });
}

self_terminator::~self_terminator() {
  cancel(std::chrono::milliseconds(2000));
  // cancel gives up after 2 seconds, but the thread still uses the semaphore and other members, so
  // it must end before they go.
  if (thread_.joinable()) thread_.join();
  sem_destroy(&start_);
}

void self_terminator::start() noexcept {
  sem_post(&start_);
}

bool self_terminator::cancel(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> guard(lock_);
  if (!cancelled_) {
    cancelled_ = true;
    changed_.notify_all();
    sem_post(&start_);  // wakes a timer that never started
  }
  return changed_.wait_for(guard, wait, [this] { return ended_; });
}

void self_terminator::run() {
  // A signal can interrupt sem_wait, so only a successful return counts as a start.
  while (sem_wait(&start_) != 0) {
  }
  std::unique_lock<std::mutex> guard(lock_);
  // A cancel that came before any start skips the countdown and leaves quit_ untouched.
  if (!cancelled_) {
    quit_ = true;
    if (!changed_.wait_for(guard, countdown_, [this] { return cancelled_; })) {
      guard.unlock();
      onExpiry_();
      guard.lock();
    }
  }
  ended_ = true;
  changed_.notify_all();
}

}  // namespace pluginhost
