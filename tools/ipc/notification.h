#pragma once

// Codes a channel reports to its notification handler, and the two sides of
// a channel.

#include <cstdint>

namespace tools {
namespace ipc {

namespace notification {
// Codes 0 and 1 go only to the handlers concerned when a handler is replaced;
// codes 2 to 10 are raised by sends and receives once the channel is open.
enum E : std::uint32_t {
  handler_set = 0,           // to a newly installed handler, right after installation
  handler_reset = 1,         // to the replaced handler, right after the new one got handler_set
  sending = 2,               // a send begins (before its first queue message)
  sent = 3,                  // every queue message of a send has been queued
  send_failed = 4,           // a send gave up (deadline passed, send side closed, queue unusable)
  receiving = 5,             // a receive call begins
  received = 6,              // a received queue message has been dispatched
  receive_failed = 7,        // a receive call ends without a queue message
  message_arrived = 8,       // a queue message was taken from the receive queue, not yet dispatched
  dispatching_message = 9,   // the message handler is about to run for a message frame
  dispatching_response = 10  // a response callback is about to run
};
}  // namespace notification

namespace queue_side {
// The owner creates the two named queues (and removes them when it goes);
// the user opens the queues that the owner made.
enum E { owner, user };
}  // namespace queue_side

}  // namespace ipc
}  // namespace tools
