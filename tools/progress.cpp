#include "tools/progress.h"

#include <utility>

namespace tools {
namespace detail {

bool progress_impl::step() {
  const float current = value;
  if (current >= 100.0f) return false;
  float next;
  if (finished) {
    float size = step_size;
    if (size == 0.0f) {
      // The rate is rounded to single precision first: 0.03 for 1000.
      const float rate = 30.0f / divisor;
      size = rate * (100.0f - current);
      step_size = size;
    }
    next = current + size;
  } else {
    step_size = 0.0f;
    next = static_cast<float>(static_cast<double>(current) + (80.0 - static_cast<double>(current)) * 0.03);
  }
  value = next > 100.0f ? 100.0f : next;
  return true;
}

}  // namespace detail

fiber_host& master_progress_host() {
  static fiber_host host(boost::posix_time::milliseconds(30));
  return host;
}

progress::progress() : progress(master_progress_host()) {}

progress::progress(fiber_host& host) : host_(host.impl()), impl_(std::make_shared<detail::progress_impl>()) {
  start_fiber();
}

progress::~progress() {
  fiber_host::cancel(impl_->fiber);
  fiber_host::wait(impl_->fiber);
  // The fiber's function holds the state; letting go of the fiber here frees
  // both even when the host is gone and never removed the fiber.
  impl_->fiber.reset();
}

void progress::restart() {
  fiber_host::cancel(impl_->fiber);
  fiber_host::wait(impl_->fiber);
  impl_->value = 0.0f;
  impl_->finished = false;
  impl_->count = 10;
  start_fiber();
}

void progress::start_fiber() {
  // The fiber holds the state, so the state lives until the fiber has ended.
  std::shared_ptr<detail::progress_impl> state = impl_;
  impl_->fiber = host_->start_fiber([state] {
    if (!state->step()) this_fiber::finish();
  });
}

}  // namespace tools
