#include "tools/fiber_host.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/thread/tss.hpp>

#include "tools/thread_sink.h"

namespace tools {

const char* fiber_interrupted::what() const noexcept {
  return "fiber interrupted";
}

namespace detail {

namespace {

// Each thread's stack of running fibers; created with the runtime.
boost::thread_specific_ptr<std::deque<this_fiber_data::entry>> fiber_stack;

// Marks a host as running a cycle for as long as it lives.
class cycle_mark {
 public:
  explicit cycle_mark(std::atomic<bool>& cycling) : cycling_(cycling) { cycling_ = true; }
  cycle_mark(const cycle_mark&) = delete;
  cycle_mark& operator=(const cycle_mark&) = delete;
  ~cycle_mark() { cycling_ = false; }

 private:
  std::atomic<bool>& cycling_;
};

// Pops the calling thread's top fiber entry when it goes.
class stack_entry {
 public:
  explicit stack_entry(fiber_impl* fiber) { this_fiber_data::push(fiber); }
  stack_entry(const stack_entry&) = delete;
  stack_entry& operator=(const stack_entry&) = delete;
  ~stack_entry() { this_fiber_data::pop(); }
  bool finish() const { return this_fiber_data::current()->finish; }
};

}  // namespace

this_fiber_data::entry* this_fiber_data::current() {
  std::deque<entry>* stack = fiber_stack.get();
  if (stack == nullptr || stack->empty()) return nullptr;
  return &stack->back();
}

void this_fiber_data::push(fiber_impl* fiber) {
  if (fiber_stack.get() == nullptr) fiber_stack.reset(new std::deque<entry>());
  fiber_stack->push_back(entry{fiber, false});
}

void this_fiber_data::pop() {
  std::deque<entry>* stack = fiber_stack.get();
  if (stack != nullptr && !stack->empty()) stack->pop_back();
}

// ---- fiber_impl

fiber_impl::fiber_impl(boost::function<void()> function, const std::shared_ptr<fiber_host_impl>& host)
    : function_(std::move(function)), host_(host) {}

void fiber_impl::invoke() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  if (!function_ || !attached_) throw std::logic_error("Invalid fiber object!");
  function_();
}

void fiber_impl::cancel() {
  cancelled_ = true;
  if (!attached_) return;
  std::shared_ptr<fiber_host_impl> host = host_.lock();
  if (!host) return;
  {
    fiber_host_impl::graveyard dead;
    boost::unique_lock<boost::mutex> lock(host->host_lock_, boost::try_to_lock);
    if (lock.owns_lock()) {
      // No cycle runs: remove it now.
      if (attached_) host->remove_locked(*this, dead);
      return;
    }
  }
  // A cycle runs. On the host thread itself the host drops the fiber when it
  // next reaches it; from elsewhere the cycle is cut short.
  if (host->on_host_thread()) return;
  host->interrupt_for_cancel();
}

void fiber_impl::wait() {
  boost::this_thread::disable_interruption not_an_interruption_point;
  for (;;) {
    std::shared_ptr<fiber_host_impl> host = host_.lock();
    // Without its host nothing calls or removes the fiber any more.
    if (!host || gate_.is_open()) return;
    if (cancelled_ && attached_) {
      fiber_host_impl::graveyard dead;
      boost::unique_lock<boost::mutex> lock(host->host_lock_, boost::try_to_lock);
      if (lock.owns_lock()) {
        if (attached_) host->remove_locked(*this, dead);
        return;
      }
    }
    const boost::chrono::milliseconds slice(host->wait_slice.total_milliseconds());
    host.reset();
    if (gate_.wait_for(slice)) return;
  }
}

// ---- fiber_host_impl

fiber_host_impl::fiber_host_impl(boost::posix_time::time_duration period_,
                                 boost::posix_time::time_duration wait_slice_, sleep_function sleep)
    : period(period_),
      wait_slice(wait_slice_),
      sleep_(sleep ? std::move(sleep) : sleep_function(&interruptible_sleep)) {}

void fiber_host_impl::start_thread() {
  boost::lock_guard<boost::mutex> lock(state_);
  if (stopping_ || thread_.joinable()) return;
  thread_ = boost::thread(&fiber_host_impl::thread_body, shared_from_this(), false);
}

fiber_handle fiber_host_impl::start_fiber(boost::function<void()> function) {
  fiber_handle fiber = std::make_shared<fiber_impl>(std::move(function), shared_from_this());
  boost::lock_guard<boost::mutex> lock(host_lock_);
  fibers_.push_back(fiber);
  return fiber;
}

void fiber_host_impl::stop() {
  boost::thread thread;
  {
    boost::lock_guard<boost::mutex> lock(state_);
    stopping_ = true;
    thread = std::move(thread_);
  }
  if (!thread.joinable()) return;
  thread.interrupt();
  if (thread.get_id() == boost::this_thread::get_id()) {
    thread.detach();
  } else {
    thread.join();
  }
}

void fiber_host_impl::detach_to(thread_sink& sink) {
  boost::thread thread;
  {
    boost::lock_guard<boost::mutex> lock(state_);
    stopping_ = true;
    thread = std::move(thread_);
  }
  if (thread.joinable()) sink.add(true, make_shared_thread(std::move(thread)));
}

bool fiber_host_impl::has_thread() const {
  boost::lock_guard<boost::mutex> lock(state_);
  return thread_.joinable();
}

std::size_t fiber_host_impl::fiber_count() const {
  boost::lock_guard<boost::mutex> lock(host_lock_);
  std::size_t count = 0;
  for (const auto& fiber : fibers_) {
    if (!fiber.expired()) ++count;
  }
  return count;
}

void fiber_host_impl::thread_body(std::shared_ptr<fiber_host_impl> self, bool sleep_first) {
  {
    boost::lock_guard<boost::mutex> lock(self->state_);
    self->running_id_ = boost::this_thread::get_id();
  }
  try {
    // A thread that takes over from an interrupted one waits its period
    // before its first cycle: the fibers ran less than a period ago.
    if (sleep_first) self->sleep_between_cycles();
    for (;;) {
      self->run_cycle();
      self->sleep_between_cycles();
    }
  } catch (const boost::thread_interrupted&) {
    self->after_interruption();
  } catch (...) {
    // Only the sleep function could throw here; the host thread ends.
  }
}

void fiber_host_impl::sleep_between_cycles() {
  if (period.is_special()) {
    boost::this_thread::yield();
  } else {
    sleep_(period);
  }
  boost::this_thread::interruption_point();
}

void fiber_host_impl::run_cycle() {
  // Declared before the lock, so that fibers and dead functions go after it
  // is released, also when an interruption cuts the cycle short.
  graveyard dead;
  std::vector<fiber_handle> cycle;
  boost::lock_guard<boost::mutex> lock(host_lock_);
  const cycle_mark mark(cycling_);
  cycle.reserve(fibers_.size());
  for (auto it = fibers_.begin(); it != fibers_.end();) {
    if (fiber_handle fiber = it->lock()) {
      cycle.push_back(std::move(fiber));
      ++it;
    } else {
      it = fibers_.erase(it);  // all its handles are gone
    }
  }
  for (const fiber_handle& fiber : cycle) {
    bool remove = true;
    if (!fiber->cancelled_) {
      stack_entry entry(fiber.get());
      try {
        fiber->invoke();
        remove = entry.finish();
      } catch (const boost::thread_interrupted&) {
        throw;
      } catch (...) {
        // fiber_interrupted, "Invalid fiber object!" or the job's own error:
        // the fiber leaves its host.
      }
    }
    if (remove && fiber->attached_) remove_locked(*fiber, dead);
    boost::this_thread::interruption_point();
  }
}

void fiber_host_impl::after_interruption() {
  boost::thread self;
  {
    boost::lock_guard<boost::mutex> lock(state_);
    if (!stop_flag_ || stopping_) return;
    // A cancel cut the cycle short: a fresh thread takes over.
    stop_flag_ = false;
    self = std::move(thread_);
    thread_ = boost::thread(&fiber_host_impl::thread_body, shared_from_this(), true);
  }
  self.detach();
}

void fiber_host_impl::remove_locked(fiber_impl& fiber, graveyard& dead) {
  for (auto it = fibers_.begin(); it != fibers_.end();) {
    fiber_handle registered = it->lock();
    if (!registered || registered.get() == &fiber) {
      it = fibers_.erase(it);
    } else {
      ++it;
    }
  }
  fiber.attached_ = false;
  dead.push_back(std::move(fiber.function_));
  fiber.function_.clear();
  fiber.gate_.open();
}

void fiber_host_impl::interrupt_for_cancel() {
  boost::lock_guard<boost::mutex> lock(state_);
  if (stopping_ || !thread_.joinable()) return;
  // The host lock was busy without a cycle (a start, a wait or a count on
  // another thread): the cancelled fiber is dropped when a cycle reaches it,
  // and the sleeping thread is left alone.
  if (!cycling_) return;
  stop_flag_ = true;
  thread_.interrupt();
}

bool fiber_host_impl::on_host_thread() const {
  boost::lock_guard<boost::mutex> lock(state_);
  return running_id_ == boost::this_thread::get_id();
}

}  // namespace detail

// ---- this_fiber

namespace this_fiber {

void finish() {
  detail::this_fiber_data::entry* entry = detail::this_fiber_data::current();
  if (entry == nullptr)
    throw std::logic_error("ERROR: can be called only in the context of the running fiber");
  entry->finish = true;
}

}  // namespace this_fiber

// ---- fiber_host

fiber_host::fiber_host(boost::posix_time::time_duration period, boost::posix_time::time_duration wait_slice,
                       sleep_function sleep)
    : impl_(std::make_shared<detail::fiber_host_impl>(period, wait_slice, std::move(sleep))) {
  impl_->start_thread();
}

fiber_host::~fiber_host() {
  stop();
}

fiber_handle fiber_host::start_fiber(boost::function<void()> function) {
  return impl_->start_fiber(std::move(function));
}

void fiber_host::stop() {
  impl_->stop();
}

void fiber_host::detach_to(thread_sink& sink) {
  impl_->detach_to(sink);
}

bool fiber_host::has_thread() const {
  return impl_->has_thread();
}

boost::posix_time::time_duration fiber_host::period() const {
  return impl_->period;
}

void fiber_host::cancel(const fiber_handle& fiber) {
  if (fiber) fiber->cancel();
}

void fiber_host::wait(const fiber_handle& fiber) {
  if (fiber) fiber->wait();
}

}  // namespace tools
