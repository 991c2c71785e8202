/*
 * Keeps handed-over threads in a locked list until they are joined. add() appends an entry;
 * join_all() copies the front entry, joins that thread with the lock released and only then erases
 * the entry, round after round until the list is empty.
 */
#include "tools/thread_sink.h"

#include <utility>

namespace tools {

shared_thread make_shared_thread(boost::thread&& thread) {
  return std::make_shared<boost::thread>(std::move(thread));
}

thread_sink::thread_sink() = default;

thread_sink::~thread_sink() {
  try {
    boost::this_thread::disable_interruption not_now;
    join_all();
  } catch (...) {
    // A join cannot fail for a thread of this process; nothing to report.
  }
}

void thread_sink::add(bool interrupt, shared_thread thread) {
  if (!thread) return;
  entry added;
  added.thread = std::move(thread);
  if (interrupt) {
    added.thread->interrupt();
    added.interrupted = true;
    added.interrupt_time = boost::posix_time::microsec_clock::universal_time();
  }
  boost::lock_guard<boost::recursive_mutex> lock(lock_);
  entries_.push_back(std::move(added));
}

void thread_sink::join_all() {
  for (;;) {
    entry next;
    {
      boost::lock_guard<boost::recursive_mutex> lock(lock_);
      if (entries_.empty()) return;
      // The copy shares ownership of the thread object, and giving up the lock before the join
      // lets the thread being joined call add() or size() without a deadlock.
      next = entries_.front();
    }
    boost::thread& thread = *next.thread;
    if (thread.joinable()) {
      if (thread.get_id() == boost::this_thread::get_id()) {
        thread.detach();
      } else {
        thread.join();  // an interruption point; the entry stays on interruption
      }
    }
    boost::lock_guard<boost::recursive_mutex> lock(lock_);
    // Matched by pointer: of a thread handed over twice one entry goes now, the other in a later
    // round without a join, as the thread is no longer joinable.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->thread == next.thread) {
        entries_.erase(it);
        break;
      }
    }
  }
}

std::vector<thread_sink::entry> thread_sink::entries() const {
  boost::lock_guard<boost::recursive_mutex> lock(lock_);
  return std::vector<entry>(entries_.begin(), entries_.end());
}

std::size_t thread_sink::size() const {
  boost::lock_guard<boost::recursive_mutex> lock(lock_);
  return entries_.size();
}

}  // namespace tools
