/*
 * Shares one callback and its request id among the copies of a handler, so an id written through
 * one copy while sending is visible through the caller's own copy. A default-constructed handler
 * has no shared state: it reports an empty callback and id 0, and ignores an id written to it.
 */
#include "tools/ipc/cancellable_response_handler.h"

#include "tools/ipc/imessage.h"

namespace tools {
namespace ipc {
namespace detail {

raw_message_callback adapt_message_callback(message_callback callback) {
  // Emptiness is passed through, because a lambda around an empty callback would test as set and
  // throw when called.
  if (!callback) return raw_message_callback();
  return [callback = std::move(callback)](const void* payload, std::size_t length,
                                          binary_message_queue* queue, std::uint32_t message_id) {
    callback(imessage(payload, length, queue, message_id));
  };
}

}  // namespace detail

cancellable_response_handler::cancellable_response_handler(raw_message_callback callback)
    : impl_(std::make_shared<detail::binary_cancellable_response_handler>()) {
  impl_->callback = std::move(callback);
}

raw_message_callback cancellable_response_handler::callback() const {
  return impl_ ? impl_->callback : raw_message_callback();
}

std::uint32_t cancellable_response_handler::request_id() const {
  return impl_ ? impl_->request_id : 0;
}

void cancellable_response_handler::set_request_id(std::uint32_t id) const {
  if (impl_) impl_->request_id = id;
}

cancellable_response_handler make_cancellable_response_handler(message_callback callback) {
  return cancellable_response_handler(detail::adapt_message_callback(std::move(callback)));
}

}  // namespace ipc
}  // namespace tools
