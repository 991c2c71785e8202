#include "tools/windows_task_queue.h"

#include <utility>

#include <boost/thread/thread.hpp>

namespace tools {
namespace windows {

// Shared by the queue object and its thread: the thread keeps it alive while
// it runs, so a queue object may go while its thread finishes a task.
class windows_task_queue::impl {
 public:
  impl(boost::posix_time::time_duration idle, sleep_function sleep)
      : idle_interval(idle), sleep(sleep ? std::move(sleep) : sleep_function(&interruptible_sleep)) {}

  static void thread_body(std::shared_ptr<impl> self) {
    try {
      for (;;) {
        bool ran = false;
        if (std::optional<tools::detail::task_record> record = self->tasks.pop()) {
          task_queue::run(*record);
          ran = true;
        }
        if (!ran) self->sleep(self->idle_interval);
        boost::this_thread::interruption_point();
      }
    } catch (const boost::thread_interrupted&) {
      // Stopped by its owner.
    } catch (...) {
      // A task let an exception escape: the loop ends and the queue counts as
      // stopped; start() serves the remaining tasks on a new thread.
      boost::lock_guard<boost::mutex> lock(self->state);
      if (self->thread.get_id() == boost::this_thread::get_id()) self->running = false;
    }
  }

  task_queue tasks;
  // Serialises start and stop; never taken by the queue's thread.
  boost::mutex control;
  // Guards running and thread; held only briefly.
  boost::mutex state;
  bool running = false;
  boost::thread thread;
  const boost::posix_time::time_duration idle_interval;
  const sleep_function sleep;
};

windows_task_queue::windows_task_queue(boost::posix_time::time_duration idle_interval, sleep_function sleep)
    : impl_(std::make_shared<impl>(idle_interval, std::move(sleep))) {}

windows_task_queue::~windows_task_queue() {
  stop();
}

void windows_task_queue::start() {
  boost::lock_guard<boost::mutex> control(impl_->control);
  boost::thread finished;
  {
    boost::lock_guard<boost::mutex> lock(impl_->state);
    if (impl_->running) return;
    finished = std::move(impl_->thread);
    impl_->thread = boost::thread(&impl::thread_body, impl_);
    impl_->running = true;
  }
  // A previous thread that a throwing task ended has left its loop already.
  if (finished.joinable()) finished.join();
}

void windows_task_queue::stop() {
  {
    // Stopped from one of its own tasks: the loop ends at its next
    // interruption point; nobody can join the thread from inside it.
    boost::lock_guard<boost::mutex> lock(impl_->state);
    if (impl_->thread.get_id() == boost::this_thread::get_id()) {
      impl_->running = false;
      impl_->thread.interrupt();
      impl_->thread.detach();
      return;
    }
  }
  boost::lock_guard<boost::mutex> control(impl_->control);
  boost::thread thread;
  {
    boost::lock_guard<boost::mutex> lock(impl_->state);
    impl_->running = false;
    thread = std::move(impl_->thread);
  }
  if (thread.joinable()) {
    thread.interrupt();
    thread.join();
  }
}

bool windows_task_queue::running() const {
  boost::lock_guard<boost::mutex> lock(impl_->state);
  return impl_->running;
}

tools::detail::task_handler windows_task_queue::post(task_function task) {
  return post(std::move(task), 0);
}

tools::detail::task_handler windows_task_queue::post(task_function task, std::int32_t priority) {
  return impl_->tasks.post(std::move(task), priority);
}

boost::posix_time::time_duration windows_task_queue::idle_interval() const {
  return impl_->idle_interval;
}

}  // namespace windows
}  // namespace tools
