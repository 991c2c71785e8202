#pragma once

// Answers one incoming request.
//
//   void on_message(tools::ipc::imessage message) {
//     tools::ipc::omessage reply;
//     reply.append<std::uint8_t>(1);
//     if (message.get_responder()) message.get_responder().respond(reply);
//   }
//
// A responder is made by the channel for every incoming message whose
// message id is not 0; copies share it. It may be kept and used later, from
// any thread. It refers to its channel weakly: once the channel is gone,
// respond sends nothing and returns false.

#include <cstdint>
#include <memory>

#include "tools/tools_export.h"

namespace tools {
namespace ipc {

class binary_message_queue;
class omessage;

class QV_TOOLS_API responder {
 public:
  // An empty responder: the sender expects no response.
  responder() = default;
  // A responder for the request with that id, received on that queue. A
  // request id of 0 gives an empty responder.
  responder(binary_message_queue* queue, std::uint32_t request_id);

  // Sends the payload as the response to the stored request id, waiting for
  // queue space up to 48 hours. True when every queue message was queued;
  // false when the deadline passed, the send side is closed, or the channel
  // is gone. Throws std::logic_error "no response is expected" on an empty
  // responder and sends nothing.
  bool respond(const omessage& message) const;

  std::uint32_t request_id() const;
  binary_message_queue* queue() const;
  explicit operator bool() const { return impl_ != nullptr; }

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

}  // namespace ipc
}  // namespace tools
