/*
 * Ties a reply to the request id and the channel it belongs to, and passes the reply's bytes to
 * the queue's static send_response. A responder without an impl is the empty one, which respond
 * refuses and the accessors report as 0 or null.
 */
#include "tools/ipc/responder.h"

#include <stdexcept>

#include "tools/ipc/binary_message_queue.h"
#include "tools/ipc/omessage.h"

namespace tools {
namespace ipc {

struct responder::impl {
  // Only handed back by queue(); respond goes through the weak channel and never dereferences this
  // pointer.
  binary_message_queue* queue = nullptr;
  // Lets a late respond find out that the channel is gone.
  std::weak_ptr<binary_message_queue::impl> channel;
  std::uint32_t request_id = 0;
};

responder::responder(binary_message_queue* queue, std::uint32_t request_id) {
  if (request_id == 0) return;
  impl_ = std::make_shared<impl>();
  impl_->queue = queue;
  if (queue != nullptr) impl_->channel = queue->weak_impl();
  impl_->request_id = request_id;
}

bool responder::respond(const omessage& message) const {
  if (!impl_) throw std::logic_error("no response is expected");
  return binary_message_queue::send_response(impl_->channel, impl_->request_id, message.data(),
                                             message.size());
}

std::uint32_t responder::request_id() const {
  return impl_ ? impl_->request_id : 0;
}

binary_message_queue* responder::queue() const {
  return impl_ ? impl_->queue : nullptr;
}

}  // namespace ipc
}  // namespace tools
