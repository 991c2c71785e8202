#pragma once

// Paces deliveries of data that changes faster than its receiver can take it:
// at most one delivery waits for its reply at a time, and whatever changed
// meanwhile is coalesced into one delivery when the reply comes.
//
//   tools::event_throttle<tools::ipc::detail::message_throttle_event<pan_data>> throttle(
//       tools::ipc::detail::message_throttle_event<pan_data>(build_pan_message, channel));
//   throttle.start(std::chrono::seconds(0), std::chrono::hours(48));
//   { auto data = throttle.access(); data->x = 10; }   // under the data lock
//   throttle.notify();                                 // delivers, or waits for the reply
//
// A throttle made with the default constructor is empty: every operation on
// it raises std::logic_error "Using uninitialized throttle object!".
//
// Pacing: notify asks for a delivery. It happens at once when the throttle is
// running, no earlier delivery waits for its reply (or the second interval
// has passed since that delivery, for a reply that never comes) and the first
// interval has passed since the last delivery; otherwise the wish is kept and
// fulfilled by the reply (or the next notify once the intervals allow it). A
// delivery calls the event's builder under the data lock; when the builder
// makes nothing, nothing is sent and nothing waits. stop ends running, but a
// wish kept before it is still delivered once, when the reply comes.
//
// Threads: every operation may be called from any thread; the reply runs on
// the channel's receiving thread. Copies share one throttle. The data lock is
// recursive and is not held while a message is sent. A reply that arrives
// after the last copy of the throttle is gone does nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <boost/optional.hpp>

#include "tools/ipc/cancellable_response_handler.h"
#include "tools/ipc/channel_manager.h"
#include "tools/ipc/omessage.h"
#include "tools/lock_sentries.h"
#include "tools/shared_resource.h"
#include "tools/tools_export.h"

namespace tools {

namespace detail {

// The pacing of a throttle, apart from its data.
class QV_TOOLS_API throttle_core : public std::enable_shared_from_this<throttle_core> {
 public:
  using clock_type = std::chrono::steady_clock;
  using now_function = std::function<clock_type::time_point()>;
  // Sends one prepared delivery as a request with the given handler; true
  // when it went out.
  using send_function = std::function<bool(const ipc::cancellable_response_handler&)>;

  explicit throttle_core(now_function now);
  virtual ~throttle_core();
  throttle_core(const throttle_core&) = delete;
  throttle_core& operator=(const throttle_core&) = delete;

  void start(clock_type::duration first, clock_type::duration second);
  void stop();
  void notify();

  bool running() const;
  // A delivery waits for its reply.
  bool outstanding() const;

  // The lock that guards the pacing state and the data.
  std::recursive_mutex& mutex() const { return mutex_; }

 protected:
  // Builds one delivery under the lock; empty when there is nothing to send.
  virtual send_function prepare() = 0;

 private:
  // Delivers when a wish is kept and the intervals allow it. Called with the
  // lock held once; releases it around the send.
  void deliver(std::unique_lock<std::recursive_mutex>& lock);
  void on_reply(std::uint64_t delivery);

  mutable std::recursive_mutex mutex_;
  now_function now_;
  bool running_ = false;
  bool wanted_ = false;
  bool outstanding_ = false;
  bool delivered_ = false;
  std::uint64_t delivery_ = 0;
  clock_type::time_point last_;
  clock_type::duration first_{0};
  clock_type::duration second_{0};
};

// Raises std::logic_error "Using uninitialized throttle object!".
[[noreturn]] QV_TOOLS_API void throw_uninitialized_throttle();

}  // namespace detail

namespace ipc {
namespace detail {

// A throttle event whose deliveries are requests on a channel: the builder
// turns the data into a message (or none), and the message is sent as a
// request whose reply re-arms the throttle.
template <class Data>
class message_throttle_event {
 public:
  using data_type = Data;
  using builder_function = std::function<boost::optional<omessage>(Data&)>;
  using request_sender = std::function<bool(const omessage&, const cancellable_response_handler&)>;

  message_throttle_event(builder_function builder, request_sender sender, Data data = Data())
      : data(std::move(data)), builder_(std::move(builder)), sender_(std::move(sender)) {}
  message_throttle_event(builder_function builder, const channel_manager& channel, Data data = Data())
      : message_throttle_event(
            std::move(builder),
            [channel](const omessage& message, const cancellable_response_handler& handler) {
              return channel.send_request(message, handler);
            },
            std::move(data)) {}

  // Under the data lock: the sender of one delivery, or empty.
  tools::detail::throttle_core::send_function prepare() {
    boost::optional<omessage> message = builder_ ? builder_(data) : boost::none;
    if (!message) return {};
    request_sender sender = sender_;
    return [sender, message](const cancellable_response_handler& handler) {
      return sender && sender(*message, handler);
    };
  }

  Data data;

 private:
  builder_function builder_;
  request_sender sender_;
};

}  // namespace detail
}  // namespace ipc

template <class Event>
class event_throttle {
 public:
  using data_type = typename Event::data_type;
  using now_function = detail::throttle_core::now_function;

  // Empty: every use raises std::logic_error.
  event_throttle() = default;
  explicit event_throttle(Event event, now_function now = &detail::throttle_core::clock_type::now)
      : impl_(std::make_shared<impl>(std::move(event), std::move(now))) {}

  // Marks it running with the first and the second interval.
  template <class R1, class P1, class R2, class P2>
  void start(std::chrono::duration<R1, P1> first, std::chrono::duration<R2, P2> second) {
    core().start(std::chrono::duration_cast<detail::throttle_core::clock_type::duration>(first),
                 std::chrono::duration_cast<detail::throttle_core::clock_type::duration>(second));
  }
  void stop() { core().stop(); }
  void notify() { core().notify(); }
  bool running() const { return core().running(); }
  bool outstanding() const { return core().outstanding(); }

  // Locked access to the event's data.
  exclusive_accessor<data_type> access() const {
    impl& self = checked();
    auto lock = detail::make_universal_sentry(detail::unique_sentry<std::recursive_mutex>(self.mutex()));
    return exclusive_accessor<data_type>(std::move(lock), &self.event.data);
  }

  explicit operator bool() const { return impl_ != nullptr; }

 private:
  struct impl final : detail::throttle_core {
    impl(Event e, now_function now) : throttle_core(std::move(now)), event(std::move(e)) {}
    send_function prepare() override { return event.prepare(); }
    Event event;
  };

  impl& checked() const {
    if (!impl_) detail::throw_uninitialized_throttle();
    return *impl_;
  }
  detail::throttle_core& core() const { return checked(); }

  std::shared_ptr<impl> impl_;
};

}  // namespace tools
