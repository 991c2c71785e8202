/*
 * Collects threads whose creators do not join them and joins them one by one, holding the mutex
 * for the list only and never during a join.
 */
#include "halcyne/engine_thread_sink.h"

namespace halcyne {
namespace core {

engine_thread_sink::~engine_thread_sink() {
  // An exception leaving a destructor would end the program, so it is held back here.
  try {
    join_all(true);
  } catch (...) {
  }
}

void engine_thread_sink::add(bool interrupt, boost::shared_ptr<boost::thread> thread) {
  if (!thread) return;
  if (interrupt) thread->interrupt();
  boost::lock_guard<boost::mutex> lock(mutex_);
  threads_.push_back(std::move(thread));
}

void engine_thread_sink::join_all(bool interrupt) {
  const boost::thread::id self = boost::this_thread::get_id();
  while (true) {
    boost::shared_ptr<boost::thread> next;
    {
      boost::lock_guard<boost::mutex> lock(mutex_);
      for (auto it = threads_.begin(); it != threads_.end(); ++it) {
        // A thread cannot join itself, so its entry stays in the list and the search goes on past
        // it.
        if ((*it)->get_id() == self) continue;
        next = *it;
        threads_.erase(it);
        break;
      }
    }
    if (!next) return;
    if (interrupt) next->interrupt();
    if (next->joinable()) next->join();
  }
}

std::size_t engine_thread_sink::size() const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  return threads_.size();
}

}  // namespace core
}  // namespace halcyne
