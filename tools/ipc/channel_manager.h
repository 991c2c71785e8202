#pragma once

// The object the users of a channel hold: one side of a channel, exchanging
// omessage, imessage and cancellable_response_handler.
//
//   tools::ipc::channel_manager channel(new tools::ipc::binary_message_queue("4711"));
//   channel.set_message_handler([](tools::ipc::imessage message) { ... });
//   tools::ipc::omessage request;
//   request.append<std::int32_t>(4);
//   channel.send_request(request, tools::ipc::make_cancellable_response_handler(on_reply));
//   // on the receive thread:
//   while (running) channel.receive(boost::get_system_time() + boost::posix_time::seconds(1));
//
// Copies share one channel; the queue object goes with the last copy. The
// threading rules are those of binary_message_queue: any thread sends, one
// thread receives and runs the handlers.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>

#include "tools/ipc/binary_message_queue.h"
#include "tools/ipc/cancellable_response_handler.h"
#include "tools/ipc/imessage.h"
#include "tools/ipc/notification.h"
#include "tools/ipc/omessage.h"
#include "tools/tools_export.h"

namespace tools {
namespace ipc {

class QV_TOOLS_API channel_manager {
 public:
  using notification_function = boost::function<void(channel_manager&, notification::E)>;

  // No channel; only assignment and the bool test may be used.
  channel_manager() = default;
  // Takes ownership of a heap queue object (not null).
  explicit channel_manager(binary_message_queue* queue);
  // Opens a channel by name: binary_message_queue(channel_name, side).
  // Throws what that constructor throws.
  channel_manager(const char* channel_name, queue_side::E side);

  // A plain message that expects no response.
  bool send(const omessage& message) const;
  // A request whose response goes to handler; waits up to 48 hours for queue
  // space.
  bool send_request(const omessage& message, const cancellable_response_handler& handler) const;
  // The same, with one try per queue message that does not wait for space.
  bool try_send_request(const omessage& message, const cancellable_response_handler& handler) const;
  // See binary_message_queue::receive.
  bool receive(const boost::posix_time::ptime& deadline) const;

  // The function gets every message frame as an imessage, on the receiving
  // thread. Installed before the first receive.
  void set_message_handler(message_callback handler) const;
  // The function gets this channel and every notification code. The channel
  // it gets is valid only during the call: it must not be kept.
  void set_notification_handler(notification_function handler) const;

  std::size_t pending_outgoing_count() const;
  binary_message_queue& queue() const;

  explicit operator bool() const { return impl_ != nullptr; }

 private:
  struct impl;
  explicit channel_manager(std::shared_ptr<impl> shared) : impl_(std::move(shared)) {}
  std::shared_ptr<impl> impl_;
};

}  // namespace ipc
}  // namespace tools
