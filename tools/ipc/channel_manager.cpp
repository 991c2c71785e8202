/*
 * Forwards sends, requests and receives to one queue object, turning outgoing messages into the
 * pointer and length the queue takes. Incoming frames go the other way through an adapted callback
 * that builds an imessage before the user's function runs. Copies share one impl, which owns the
 * queue, so the queue is destroyed with the last of them.
 */
#include "tools/ipc/channel_manager.h"

#include <stdexcept>

namespace tools {
namespace ipc {

struct channel_manager::impl {
  explicit impl(binary_message_queue* q) : queue(q) {}
  std::unique_ptr<binary_message_queue> queue;
};

channel_manager::channel_manager(binary_message_queue* queue) {
  // Checked once here, since the forwarding methods dereference the queue without a test.
  if (queue == nullptr) throw std::invalid_argument("channel_manager needs a queue object");
  impl_ = std::make_shared<impl>(queue);
}

channel_manager::channel_manager(const char* channel_name, queue_side::E side)
    : channel_manager(new binary_message_queue(channel_name, side)) {}

bool channel_manager::send(const omessage& message) const {
  return impl_->queue->send(message.data(), message.size());
}

bool channel_manager::send_request(const omessage& message,
                                   const cancellable_response_handler& handler) const {
  return impl_->queue->send_request(message.data(), message.size(), handler);
}

bool channel_manager::try_send_request(const omessage& message,
                                       const cancellable_response_handler& handler) const {
  return impl_->queue->try_send_request(message.data(), message.size(), handler);
}

bool channel_manager::receive(const boost::posix_time::ptime& deadline) const {
  return impl_->queue->receive(deadline);
}

void channel_manager::set_message_handler(message_callback handler) const {
  impl_->queue->set_message_handler(detail::adapt_message_callback(std::move(handler)));
}

void channel_manager::set_notification_handler(notification_function handler) const {
  // An empty function is not wrapped: the lambda below would count as a set handler and throw at
  // the first notification.
  if (!handler) {
    impl_->queue->set_notification_handler(binary_message_queue::notification_handler());
    return;
  }
  // The queue belongs to impl, so the handler must not own impl. It hands
  // the function a channel_manager that does not own impl either: the queue
  // object's destruction waits for running notifications, so impl outlives
  // every call.
  impl* self = impl_.get();
  impl_->queue->set_notification_handler(
      [self, handler = std::move(handler)](binary_message_queue*, notification::E code) {
        // Pairs an empty owner with the address in self. The channel tests true and forwards as
        // usual, but its use count is 0, so neither it nor a copy made in the handler keeps impl
        // alive.
        channel_manager channel(std::shared_ptr<impl>(std::shared_ptr<impl>(), self));
        handler(channel, code);
      });
}

std::size_t channel_manager::pending_outgoing_count() const {
  return impl_->queue->pending_outgoing_count();
}

binary_message_queue& channel_manager::queue() const {
  return *impl_->queue;
}

}  // namespace ipc
}  // namespace tools
