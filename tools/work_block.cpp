#include "tools/work_block.h"

#include <utility>

#include <boost/thread/thread.hpp>

namespace tools {
namespace detail {

void work_impl::set_completion(boost::function<void()> completion) {
  boost::function<void()> old;
  {
    boost::lock_guard<boost::mutex> lock(mutex_);
    old.swap(completion_);
    completion_ = std::move(completion);
  }
  // The old completion's captures go outside the lock.
}

std::uint32_t work_impl::outstanding() const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  return outstanding_;
}

std::uint32_t work_impl::total() const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  return total_;
}

void work_impl::take() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  ++outstanding_;
  ++total_;
}

void work_impl::release() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  if (outstanding_ > 0 && --outstanding_ == 0 && completion_) completion_();
}

work_task::work_task(std::shared_ptr<work_impl> work) : work_(std::move(work)) {
  if (work_) work_->take();
}

work_task::work_task(const work_task& other) noexcept : work_(std::move(other.work_)) {
  other.work_.reset();
}

work_task& work_task::operator=(const work_task& other) noexcept {
  if (this != &other) {
    release();
    work_ = std::move(other.work_);
    other.work_.reset();
  }
  return *this;
}

work_task::~work_task() {
  release();
}

void work_task::release() {
  if (!work_) return;
  std::shared_ptr<work_impl> work = std::move(work_);
  work_.reset();
  work->release();
}

}  // namespace detail

struct work_block::impl {
  std::shared_ptr<detail::work_impl> current;
  detail::work_task guard;
  // Shared with the completion that opens it, so a round that outlives the
  // block still has a gate to open.
  std::shared_ptr<thread_gate> gate = std::make_shared<thread_gate>(false);
};

work_block::work_block() : impl_(std::make_shared<impl>()) {
  reset();
  impl_->guard = detail::work_task(impl_->current);
  std::shared_ptr<thread_gate> gate = impl_->gate;
  impl_->current->set_completion([gate] { gate->open(); });
}

work_block::~work_block() {
  // The guard goes with the block; a round whose completion is still the
  // gate only opens a gate that nobody waits at any more.
}

detail::work_task work_block::add() {
  return detail::work_task(impl_->current);
}

void work_block::wait() {
  boost::this_thread::disable_interruption not_here;
  impl_->guard.release();
  impl_->gate->take();
  impl_->guard = detail::work_task(impl_->current);
}

void work_block::reset() {
  if (impl_->current) impl_->current->set_completion(boost::function<void()>());
  impl_->current = std::make_shared<detail::work_impl>();
}

void work_block::set_completion(boost::function<void()> completion) {
  impl_->current->set_completion(std::move(completion));
}

std::shared_ptr<detail::work_impl> work_block::current() const {
  return impl_->current;
}

}  // namespace tools
