#pragma once

// One side of a channel between two processes: a pair of named message
// queues, with frames, chunking of large messages, request ids that tie
// responses to their requests, and notifications of every send and receive.
//
//   // Owner (the engine library): creates the queues before it starts the peer.
//   tools::ipc::binary_message_queue queue("4711");
//   queue.set_message_handler(on_message);
//   while (running) queue.receive(boost::get_system_time() + boost::posix_time::seconds(1));
//
//   // User (the plugin host): opens the queues that the owner made.
//   tools::ipc::binary_message_queue queue("4711", tools::ipc::queue_side::user);
//   queue.send(bytes, count);
//
// Queues: "qv_tools_" + channel + "_owner_to_user" (owner sends, user
// receives) and "qv_tools_" + channel + "_user_to_owner" (the other way), at
// most 100 messages of at most 4108 bytes each, readable and writable only by
// the user that runs the owner. The owner removes queues of the same names
// before it creates them and when it is destroyed; the user never removes
// them. Every queue message has the same priority, so each direction keeps
// the order of sending.
//
// Frames (all header words unsigned 32-bit little-endian):
//   message       1, message id (0: no response expected, else the request id), n, n payload bytes
//   response      4, 0, request id answered, n, n payload bytes
//   chunk         2, chunk id, n, the next n bytes of a split frame
//   last chunk    3, chunk id, n, the last n bytes of a split frame
// A message or response frame longer than 4108 bytes travels as chunks of
// 4096 bytes and one last chunk of 1 to 4096 bytes; each side numbers its
// split frames from chunk id 0 and its requests from request id 1. A last
// chunk with n = 0 abandons a split frame: the receiver drops what it
// collected of it. A sender sends one when it gave up a split frame part-way
// (its wait for queue space ended, its side was closed, it was interrupted):
// the next send on that side, from any thread, queues the mark before its
// own frame, so the peer never keeps half a message.
//
// Threads: any thread may send; sends do not lock each other. One thread
// receives: the message handler, the response callbacks and the receive
// notifications run on it, the notifications of a send on the sending
// thread. The message handler is installed before the first receive. The
// notification handler may be replaced at any time except from inside a
// notification; once the replacement returns, the old handler is no longer
// running and is not called again.
//
// Failure: sends and receives report failure by their result and a
// notification, never by an exception. A peer that dies while it holds a
// queue's internal lock cannot block this side: a lock that cannot be taken
// within the interprocess library's time limit fails the send or receive.
//
// Waiting for queue space: the waiting entry points wait up to 48 hours for
// a peer that does not read. A thread that must never be held that long (a
// user-interface thread) sets its own limit once with set_thread_send_limit;
// every send made on it then gives up after that limit, as a failed send.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>

#include "tools/ipc/cancellable_response_handler.h"
#include "tools/ipc/notification.h"
#include "tools/module_string.h"
#include "tools/tools_export.h"

namespace tools {
namespace ipc {

class QV_TOOLS_API binary_message_queue {
 public:
  using message_handler = raw_message_callback;
  using notification_handler = boost::function<void(binary_message_queue*, notification::E)>;

  // Geometry of the queues the owner creates.
  static constexpr std::size_t queue_message_count = 100;
  static constexpr std::size_t queue_message_size = 4108;
  // Bits of the closed flags.
  static constexpr std::uint32_t send_side_closed = 1;
  static constexpr std::uint32_t receive_side_closed = 2;
  // How long the sending entry points wait for queue space: 48 hours.
  static constexpr std::int64_t send_deadline_microseconds = 172800000000LL;

  // The longest any send made on the calling thread waits for queue space,
  // all its queue messages together, below send_deadline_microseconds; 0
  // (the default of every thread) or less: no limit of the thread's own.
  // Set on the thread it limits; other threads keep theirs.
  static void set_thread_send_limit(std::int64_t microseconds);
  static std::int64_t thread_send_limit();

  // Bounds on messages that arrive in chunks and are not yet complete. A
  // split message whose frame is longer than max_bytes is dropped. When a new
  // split message would exceed either bound, the incomplete messages that
  // went longest without a chunk are dropped first.
  struct partial_limits {
    std::size_t max_messages = 64;
    std::size_t max_bytes = 128u << 20;
  };

  // Opens the channel of that name. The owner removes stale queues of the
  // same names and creates both queues (receive queue first); the user opens
  // the existing ones. Throws boost::interprocess::interprocess_exception
  // (a std::exception) when a queue cannot be created or opened.
  explicit binary_message_queue(const char* channel_name, queue_side::E side = queue_side::owner);
  // The owner removes both queue names (failures ignored). Pending response
  // callbacks and incomplete split messages are dropped without being called.
  ~binary_message_queue();
  binary_message_queue(const binary_message_queue&) = delete;
  binary_message_queue& operator=(const binary_message_queue&) = delete;

  // Waits until the deadline for one queue message, dispatches it on the
  // calling thread and returns true; false when the deadline passes without
  // one or the receive side is closed. A deadline that has passed makes
  // exactly one attempt that does not wait. The wait is sliced into timed
  // waits of at most 50 ms with a thread interruption point after each, so
  // boost::thread_interrupted may leave it. An exception from a handler
  // leaves it too.
  bool receive(const boost::posix_time::ptime& deadline);

  // Sending entry points; each returns true when all its queue messages were
  // queued. Payloads are copied, so the caller's bytes may change right after.
  // A plain message that expects no response.
  bool send(const void* payload, std::size_t length);
  // A request: registers the handler's callback under a new request id
  // (written into the handler) before sending. When the send fails, the
  // registration is removed and the handler's id goes back to 0.
  bool send_request(const void* payload, std::size_t length, const cancellable_response_handler& handler);
  // The same, but every queue message gets exactly one try that does not
  // wait for queue space.
  bool try_send_request(const void* payload, std::size_t length, const cancellable_response_handler& handler);
  // The response to a request id of the other side.
  bool send_response(std::uint32_t request_id, const void* payload, std::size_t length);

  // Installs the handler, calls it with handler_set and then the replaced one
  // with handler_reset. An empty handler stands for one that does nothing.
  void set_notification_handler(notification_handler handler);
  // Replaces the handler of message frames without a lock.
  void set_message_handler(message_handler handler);

  // Bit 0 closes the send side, bit 1 the receive side; a set bit fails every
  // later send or receive at its next check, clearing it lets them run again.
  std::uint32_t closed_flags() const;
  void set_closed_flags(std::uint32_t flags);

  // Messages waiting in the send queue (0 when it cannot be read).
  std::size_t pending_outgoing_count() const;
  // Geometry read back from the receive queue.
  std::size_t max_message_size() const;
  std::size_t max_message_count() const;
  const module_string& channel_name() const;
  bool is_owner() const;

  // Requests that wait for their response, and split messages not yet
  // complete.
  std::size_t pending_response_count() const;
  std::size_t partial_message_count() const;
  // Split frames this side gave up part-way whose abandon mark is not queued
  // yet.
  std::size_t abandoned_send_count() const;
  void set_partial_limits(const partial_limits& limits);

  // Queue names of a channel.
  static std::string owner_to_user_name(const std::string& channel_name);
  static std::string user_to_owner_name(const std::string& channel_name);

  // State shared with the responders made for this queue's requests. They
  // hold it weakly, so a response sent after the queue object is gone fails
  // instead of touching it.
  struct impl;
  std::weak_ptr<impl> weak_impl() const;
  static bool send_response(const std::weak_ptr<impl>& queue, std::uint32_t request_id, const void* payload,
                            std::size_t length);

 private:
  std::shared_ptr<impl> impl_;
};

}  // namespace ipc
}  // namespace tools
