#pragma once

// The receiver of the response to one request.
//
//   auto handler = tools::ipc::make_cancellable_response_handler(
//       [weak = self.weak()](tools::ipc::imessage reply) { ... });
//   channel.send_request(request, handler);   // handler.request_id() is now set
//
// The channel keeps a copy of the callback from the moment the request takes
// its id until the response arrives (the callback runs once, on the
// receiving thread), until the send fails (the copy is dropped unused and the
// id goes back to 0) or until the channel is destroyed (dropped uncalled).
// There is no time-out and no cancel: a caller that may be gone when a late
// response arrives binds a weak handle into its callback.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/function.hpp>

#include "tools/tools_export.h"

namespace tools {
namespace ipc {

class binary_message_queue;
class imessage;

// A received payload as the channel hands it over: payload, its length in
// bytes, the queue object that received it and the frame's message id. The
// payload is valid only while the call runs.
using raw_message_callback = boost::function<void(const void* payload, std::size_t length,
                                                  binary_message_queue* queue, std::uint32_t message_id)>;

using message_callback = boost::function<void(imessage)>;

namespace detail {

struct binary_cancellable_response_handler {
  raw_message_callback callback;
  // The id under which the callback is registered; 0 until the request is sent.
  std::uint32_t request_id = 0;
};

// Wraps a callback that takes an incoming message into a raw callback that
// builds the message from its four arguments.
QV_TOOLS_API raw_message_callback adapt_message_callback(message_callback callback);

}  // namespace detail

class QV_TOOLS_API cancellable_response_handler {
 public:
  // A handler without a callback: a request sent with it still takes an id,
  // and its response is consumed without calling anything.
  cancellable_response_handler() = default;
  explicit cancellable_response_handler(raw_message_callback callback);

  // A copy of the stored callback; empty when the handler has no callback.
  raw_message_callback callback() const;
  // The request id it was registered under; 0 before the send, after a
  // failed send, and for a handler without a callback.
  std::uint32_t request_id() const;
  void set_request_id(std::uint32_t id) const;

  explicit operator bool() const { return impl_ != nullptr; }

 private:
  std::shared_ptr<detail::binary_cancellable_response_handler> impl_;
};

QV_TOOLS_API cancellable_response_handler make_cancellable_response_handler(message_callback callback);

}  // namespace ipc
}  // namespace tools
