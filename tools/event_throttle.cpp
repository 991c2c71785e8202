/*
 * Decides when a delivery may go out. Both notify and on_reply lead to deliver, which checks the
 * intervals, builds the message through prepare and sends it with a handler that leads back to
 * on_reply. Wishes are a single flag, so a burst of notify calls during a pending reply becomes
 * one delivery.
 */
#include "tools/event_throttle.h"

#include <stdexcept>

#include "tools/ipc/imessage.h"

namespace tools {
namespace detail {

void throw_uninitialized_throttle() {
  throw std::logic_error("Using uninitialized throttle object!");
}

throttle_core::throttle_core(now_function now) : now_(std::move(now)) {
  if (!now_) now_ = &clock_type::now;
}

throttle_core::~throttle_core() = default;

void throttle_core::start(clock_type::duration first, clock_type::duration second) {
  std::unique_lock<std::recursive_mutex> lock(mutex_);
  first_ = first;
  second_ = second;
  running_ = true;
}

void throttle_core::stop() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  running_ = false;
}

bool throttle_core::running() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return running_;
}

bool throttle_core::outstanding() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return outstanding_;
}

void throttle_core::notify() {
  std::unique_lock<std::recursive_mutex> lock(mutex_);
  if (!running_) return;
  wanted_ = true;
  deliver(lock);
}

void throttle_core::deliver(std::unique_lock<std::recursive_mutex>& lock) {
  if (!wanted_) return;
  const clock_type::time_point now = now_();
  // With first 2 s, second 10 s and a delivery at 0 s, a notify at 5 s returns here with the wish
  // kept; a reply at 6 s clears outstanding_ and then passes both checks.
  if (outstanding_ && now - last_ < second_) return;
  if (delivered_ && now - last_ < first_) return;
  wanted_ = false;
  send_function send = prepare();
  if (!send) return;
  // Recorded before the lock is released, because the reply may arrive while send is still
  // running.
  outstanding_ = true;
  delivered_ = true;
  last_ = now;
  const std::uint64_t delivery = ++delivery_;
  std::weak_ptr<throttle_core> weak = shared_from_this();
  auto handler = ipc::make_cancellable_response_handler([weak, delivery](ipc::imessage) {
    if (auto self = weak.lock()) self->on_reply(delivery);
  });
  // The send may wait for queue space: the data stays free meanwhile.
  lock.unlock();
  const bool sent = send(handler);
  lock.lock();
  // A newer delivery may have started during the send; this failure must not clear its pending
  // state.
  if (!sent && delivery_ == delivery) outstanding_ = false;
}

void throttle_core::on_reply(std::uint64_t delivery) {
  std::unique_lock<std::recursive_mutex> lock(mutex_);
  // The reply of a delivery that the second interval overtook re-arms
  // nothing: a newer delivery waits for its own reply.
  if (delivery != delivery_) return;
  outstanding_ = false;
  deliver(lock);
}

}  // namespace detail
}  // namespace tools
