#include "tools/ipc/binary_message_queue.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

#include <boost/container/container_fwd.hpp>
#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/interprocess/permissions.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/thread/thread.hpp>
#include <boost/thread/thread_time.hpp>

#include "tools/ipc/byte_buffer.h"
#include "tools/ipc/little_endian.h"

namespace bip = boost::interprocess;

namespace tools {
namespace ipc {
namespace {

constexpr std::uint32_t message_frame = 1;
constexpr std::uint32_t chunk_frame = 2;
constexpr std::uint32_t last_chunk_frame = 3;
constexpr std::uint32_t response_frame = 4;

constexpr std::size_t message_header_size = 12;
constexpr std::size_t response_header_size = 16;
constexpr std::size_t chunk_header_size = 12;

// Every queue message has this priority, so each queue keeps sending order.
constexpr unsigned int queue_priority = 0;

// Largest storage of a split message kept for reuse.
constexpr std::size_t max_spare_bytes = 4u << 20;

// Read/write for the user only.
constexpr unsigned int queue_permissions = 0600;

const boost::posix_time::time_duration send_slice = boost::posix_time::milliseconds(100);
const boost::posix_time::time_duration receive_slice = boost::posix_time::milliseconds(50);

void do_nothing(binary_message_queue*, notification::E) {}

boost::posix_time::ptime now() {
  return boost::get_system_time();
}

// A message or response frame: its header and the caller's payload, never
// copied into one buffer. The queue messages that carry it are cut from this
// view one at a time.
struct outgoing_frame {
  unsigned char header[response_header_size];
  std::size_t header_size;
  const unsigned char* payload;
  std::size_t payload_size;

  std::size_t size() const { return header_size + payload_size; }

  // Copies count bytes of the frame, starting at offset, to out.
  void copy(std::size_t offset, std::size_t count, unsigned char* out) const {
    if (offset < header_size) {
      const std::size_t head = std::min(count, header_size - offset);
      std::memcpy(out, header + offset, head);
      out += head;
      count -= head;
      offset = header_size;
    }
    if (count != 0) std::memcpy(out, payload + (offset - header_size), count);
  }
};

// The calling thread's own limit on waiting for queue space, in
// microseconds; 0: none.
thread_local std::int64_t thread_send_limit_microseconds = 0;

// When a waiting send that begins at start gives up.
boost::posix_time::ptime send_deadline_from(const boost::posix_time::ptime& start) {
  std::int64_t wait = binary_message_queue::send_deadline_microseconds;
  if (thread_send_limit_microseconds > 0 && thread_send_limit_microseconds < wait)
    wait = thread_send_limit_microseconds;
  return start + boost::posix_time::microseconds(wait);
}

// The queue whose notification lock the calling thread holds (innermost
// first), so that nested notifications on one thread do not lock again.
thread_local const void* notification_lock_holder = nullptr;

bool notifying_thread_holds(const void* queue) {
  return notification_lock_holder == queue;
}

class held_notification_lock {
 public:
  explicit held_notification_lock(const void* queue) : previous_(notification_lock_holder) {
    notification_lock_holder = queue;
  }
  ~held_notification_lock() { notification_lock_holder = previous_; }
  held_notification_lock(const held_notification_lock&) = delete;
  held_notification_lock& operator=(const held_notification_lock&) = delete;

 private:
  const void* previous_;
};

}  // namespace

struct binary_message_queue::impl {
  struct partial_message {
    module_string bytes;
    // Length of the frame being put back together, from its header.
    std::size_t expected = 0;
    // When it last got a chunk, for dropping the stalest first.
    std::uint64_t touched = 0;
  };

  std::shared_ptr<bip::message_queue> receive_queue;
  std::shared_ptr<bip::message_queue> send_queue;
  module_string channel_name;
  std::size_t max_size = 0;
  std::size_t max_count = 0;
  message_handler on_message;
  notification_handler on_notification;
  module_map<std::uint32_t, raw_message_callback> pending_responses;
  module_map<std::uint32_t, partial_message> partial_messages;
  // Set while the queue object lives; notifications need it.
  std::atomic<binary_message_queue*> back_pointer{nullptr};
  bool owner = false;
  mutable boost::recursive_mutex partial_mutex;
  mutable boost::recursive_mutex pending_mutex;
  boost::shared_mutex handler_lock;
  std::atomic<std::uint32_t> chunk_counter{0};
  std::atomic<std::uint32_t> request_counter{1};
  std::atomic<std::uint32_t> closed{send_side_closed | receive_side_closed};

  // Chunk ids of split frames sent part-way and given up, whose abandon
  // mark is still to be queued; any sending thread takes them.
  std::mutex abandoned_mutex;
  module_vector<std::uint32_t> abandoned;
  std::atomic<std::size_t> abandoned_count{0};

  // Guarded by partial_mutex.
  partial_limits limits;
  std::size_t partial_reserved = 0;
  std::uint64_t partial_clock = 0;
  // The storage of the last split message handled, kept for the next one:
  // fresh memory costs a page fault per page on first touch, which would
  // dominate the time of large messages.
  module_string spare;

  bool is_closed(std::uint32_t bit) const { return (closed.load(std::memory_order_relaxed) & bit) != 0; }

  // Notifications take the handler lock shared; a notification raised from
  // inside a notification handler on the same thread (a handler that sends)
  // runs under the hold it already has, so it neither takes the lock twice
  // nor waits behind a thread that wants to replace the handler.
  void raise(notification::E code) {
    if (notifying_thread_holds(this)) {
      call_handler(code);
      return;
    }
    boost::shared_lock<boost::shared_mutex> lock(handler_lock);
    held_notification_lock hold(this);
    call_handler(code);
  }

  void call_handler(notification::E code) {
    binary_message_queue* back = back_pointer.load(std::memory_order_acquire);
    if (back != nullptr && on_notification) on_notification(back, code);
  }

  void install_notification_handler(notification_handler handler) {
    if (!handler) handler = &do_nothing;
    if (notifying_thread_holds(this)) {
      throw std::logic_error("a notification handler cannot be replaced from inside a notification");
    }
    boost::unique_lock<boost::shared_mutex> lock(handler_lock);
    held_notification_lock hold(this);
    notification_handler replaced;
    replaced.swap(on_notification);
    on_notification = std::move(handler);
    binary_message_queue* back = back_pointer.load(std::memory_order_acquire);
    on_notification(back, notification::handler_set);
    if (replaced) replaced(back, notification::handler_reset);
  }

  // Stops notifications; waits for those running now.
  void detach() {
    boost::unique_lock<boost::shared_mutex> lock(handler_lock);
    back_pointer.store(nullptr, std::memory_order_release);
  }

  void open(const char* name, queue_side::E side) {
    owner = side == queue_side::owner;
    channel_name = name;
    chunk_counter = 0;
    request_counter = 1;
    closed = send_side_closed | receive_side_closed;
    if (!on_notification) install_notification_handler(notification_handler());

    const std::string owner_to_user = owner_to_user_name(name);
    const std::string user_to_owner = user_to_owner_name(name);
    const std::string& receive_name = owner ? user_to_owner : owner_to_user;
    const std::string& send_name = owner ? owner_to_user : user_to_owner;
    if (owner) {
      // A crashed earlier owner may have left queues of these names behind.
      bip::message_queue::remove(receive_name.c_str());
      bip::message_queue::remove(send_name.c_str());
      bip::permissions permissions(queue_permissions);
      receive_queue = std::make_shared<bip::message_queue>(
          bip::create_only, receive_name.c_str(), queue_message_count, queue_message_size, permissions);
      send_queue = std::make_shared<bip::message_queue>(bip::create_only, send_name.c_str(),
                                                        queue_message_count, queue_message_size, permissions);
    } else {
      receive_queue = std::make_shared<bip::message_queue>(bip::open_only, receive_name.c_str());
      send_queue = std::make_shared<bip::message_queue>(bip::open_only, send_name.c_str());
    }
    max_size = receive_queue->get_max_msg_size();
    max_count = receive_queue->get_max_msg();
    // A split frame needs room for a chunk header and at least one byte, and
    // a single queue message must hold any frame header.
    if (max_size <= response_header_size || send_queue->get_max_msg_size() < max_size) {
      throw bip::interprocess_exception("message queue too small for the channel's frames");
    }
    closed = 0;
  }

  void remove_names() {
    const std::string name(channel_name.data(), channel_name.size());
    bip::message_queue::remove(owner_to_user_name(name).c_str());
    bip::message_queue::remove(user_to_owner_name(name).c_str());
  }

  // ---- sending ----

  bool send_frame(const outgoing_frame& frame, const boost::posix_time::ptime& deadline) {
    raise(notification::sending);
    const bool ok = run_send_loop(frame, deadline);
    raise(ok ? notification::sent : notification::send_failed);
    return ok;
  }

  bool run_send_loop(const outgoing_frame& frame, const boost::posix_time::ptime& deadline) {
    if (is_closed(send_side_closed)) return false;
    const std::size_t total = frame.size();
    std::size_t count = 1;
    std::size_t slice = total;
    std::uint32_t chunk_id = 0;
    if (total > max_size) {
      slice = max_size - chunk_header_size;
      count = (total + slice - 1) / slice;
      chunk_id = chunk_counter.fetch_add(1);
    }

    unsigned char local[queue_message_size];
    module_string heap;
    unsigned char* buffer = local;
    if (max_size > sizeof local) {
      heap.resize(max_size, boost::container::default_init);
      buffer = reinterpret_cast<unsigned char*>(&heap[0]);
    }

    send_abandon_marks(deadline);

    // Once a chunk is queued, a frame given up before its last chunk is
    // abandoned, so the peer drops what it has of it.
    std::size_t index = 0;
    try {
      for (; index < count; ++index) {
        std::size_t length;
        if (count == 1) {
          frame.copy(0, total, buffer);
          length = total;
        } else {
          const std::size_t offset = index * slice;
          const std::size_t bytes = std::min(slice, total - offset);
          detail::store_u32(buffer, index + 1 < count ? chunk_frame : last_chunk_frame);
          detail::store_u32(buffer + 4, chunk_id);
          detail::store_u32(buffer + 8, static_cast<std::uint32_t>(bytes));
          frame.copy(offset, bytes, buffer + chunk_header_size);
          length = chunk_header_size + bytes;
        }
        if (!send_one(buffer, length, deadline)) {
          if (index > 0) abandon(chunk_id);
          return false;
        }
      }
    } catch (...) {
      if (count > 1 && index > 0) abandon(chunk_id);
      throw;
    }
    return true;
  }

  void abandon(std::uint32_t chunk_id) {
    std::lock_guard<std::mutex> lock(abandoned_mutex);
    abandoned.push_back(chunk_id);
    abandoned_count.store(abandoned.size());
  }

  // Queues an empty last chunk for every abandoned split frame. Marks that do
  // not get queue space by the deadline stay for the next send.
  void send_abandon_marks(const boost::posix_time::ptime& deadline) {
    if (abandoned_count.load() == 0) return;
    module_vector<std::uint32_t> marks;
    {
      std::lock_guard<std::mutex> lock(abandoned_mutex);
      marks.swap(abandoned);
      abandoned_count.store(0);
    }
    std::size_t sent = 0;
    const auto keep_unsent = [&] {
      if (sent == marks.size()) return;
      std::lock_guard<std::mutex> lock(abandoned_mutex);
      abandoned.insert(abandoned.end(), marks.begin() + static_cast<std::ptrdiff_t>(sent), marks.end());
      abandoned_count.store(abandoned.size());
    };
    try {
      for (; sent < marks.size(); ++sent) {
        unsigned char mark[chunk_header_size];
        detail::store_u32(mark, last_chunk_frame);
        detail::store_u32(mark + 4, marks[sent]);
        detail::store_u32(mark + 8, 0);
        if (!send_one(mark, sizeof mark, deadline)) break;
      }
    } catch (...) {
      keep_unsent();
      throw;
    }
    keep_unsent();
  }

  // Queues one queue message, retrying in slices of at most 100 ms until the
  // deadline.
  bool send_one(const unsigned char* buffer, std::size_t length, const boost::posix_time::ptime& deadline) {
    for (;;) {
      const boost::posix_time::ptime start = now();
      bool queued;
      try {
        if (start >= deadline) {
          queued = send_queue->try_send(buffer, length, queue_priority);
        } else {
          queued =
              send_queue->timed_send(buffer, length, queue_priority, std::min(start + send_slice, deadline));
        }
      } catch (const bip::interprocess_exception&) {
        // The queue's lock could not be taken in time: the peer died inside
        // a queue call, and this queue will not work again.
        return false;
      }
      if (queued) return true;
      if (now() >= deadline) return false;
      boost::this_thread::interruption_point();
      if (is_closed(send_side_closed)) return false;
    }
  }

  static bool fits_frame(std::size_t length, std::size_t header) {
    return length <= std::numeric_limits<std::uint32_t>::max() - header;
  }

  outgoing_frame message(std::uint32_t message_id, const void* payload, std::size_t length) {
    outgoing_frame frame;
    detail::store_u32(frame.header, message_frame);
    detail::store_u32(frame.header + 4, message_id);
    detail::store_u32(frame.header + 8, static_cast<std::uint32_t>(length));
    frame.header_size = message_header_size;
    frame.payload = static_cast<const unsigned char*>(payload);
    frame.payload_size = length;
    return frame;
  }

  bool send(const void* payload, std::size_t length) {
    const auto deadline = send_deadline_from(now());
    if (!fits_frame(length, message_header_size)) return refuse();
    return send_frame(message(0, payload, length), deadline);
  }

  bool request(const void* payload, std::size_t length, const cancellable_response_handler& handler,
               bool wait) {
    const auto start = now();
    if (!fits_frame(length, message_header_size)) return refuse();
    std::uint32_t id;
    {
      boost::lock_guard<boost::recursive_mutex> lock(pending_mutex);
      id = request_counter.fetch_add(1);
      // After 2^32 requests the counter wraps; 0 would mean "no response".
      if (id == 0) id = request_counter.fetch_add(1);
      handler.set_request_id(id);
      pending_responses[id] = handler.callback();
    }
    const auto deadline = wait ? send_deadline_from(start) : start;
    const bool ok = send_frame(message(id, payload, length), deadline);
    if (!ok) {
      boost::lock_guard<boost::recursive_mutex> lock(pending_mutex);
      pending_responses.erase(id);
      handler.set_request_id(0);
    }
    return ok;
  }

  bool respond(std::uint32_t request_id, const void* payload, std::size_t length) {
    const auto deadline = send_deadline_from(now());
    if (!fits_frame(length, response_header_size)) return refuse();
    outgoing_frame frame;
    detail::store_u32(frame.header, response_frame);
    detail::store_u32(frame.header + 4, 0);
    detail::store_u32(frame.header + 8, request_id);
    detail::store_u32(frame.header + 12, static_cast<std::uint32_t>(length));
    frame.header_size = response_header_size;
    frame.payload = static_cast<const unsigned char*>(payload);
    frame.payload_size = length;
    return send_frame(frame, deadline);
  }

  // A payload too long for a frame's 32-bit length field cannot be sent.
  bool refuse() {
    raise(notification::sending);
    raise(notification::send_failed);
    return false;
  }

  // ---- receiving ----

  bool receive(const boost::posix_time::ptime& deadline) {
    module_string buffer;
    buffer.resize(max_size, boost::container::default_init);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&buffer[0]);
    raise(notification::receiving);
    std::size_t length = 0;
    if (!take_one(bytes, buffer.size(), deadline, length)) {
      raise(notification::receive_failed);
      return false;
    }
    raise(notification::message_arrived);
    if (length != 0) dispatch(bytes, std::min(length, max_size), true);
    raise(notification::received);
    return true;
  }

  // Waits in timed slices of at most 50 ms, so a message is taken as soon as
  // it arrives and the thread can be interrupted between slices.
  bool take_one(unsigned char* buffer, std::size_t size, const boost::posix_time::ptime& deadline,
                std::size_t& length) {
    for (;;) {
      if (is_closed(receive_side_closed)) return false;
      const boost::posix_time::ptime start = now();
      bip::message_queue::size_type received = 0;
      unsigned int priority = 0;
      bool got;
      try {
        if (start >= deadline) {
          got = receive_queue->try_receive(buffer, size, received, priority);
        } else {
          got = receive_queue->timed_receive(buffer, size, received, priority,
                                             std::min(start + receive_slice, deadline));
        }
      } catch (const bip::interprocess_exception&) {
        return false;
      }
      if (got) {
        length = static_cast<std::size_t>(received);
        return true;
      }
      if (start >= deadline || now() >= deadline) return false;
      boost::this_thread::interruption_point();
    }
  }

  // One frame, by its type. Chunks are taken only from the queue itself: a
  // reassembled frame is a message or a response, never another chunk.
  void dispatch(const unsigned char* data, std::size_t length, bool from_queue) {
    if (length < 4) return;
    switch (detail::load_u32(data)) {
      case message_frame:
        dispatch_message(data, length);
        break;
      case response_frame:
        dispatch_response(data, length);
        break;
      case chunk_frame:
      case last_chunk_frame:
        if (from_queue) take_chunk(data, length);
        break;
      default:
        break;
    }
  }

  void dispatch_message(const unsigned char* data, std::size_t length) {
    if (length < message_header_size) return;
    const std::uint32_t message_id = detail::load_u32(data + 4);
    const std::uint32_t payload_length = detail::load_u32(data + 8);
    if (payload_length > length - message_header_size) return;
    if (!on_message) return;
    raise(notification::dispatching_message);
    on_message(data + message_header_size, payload_length, back_pointer.load(std::memory_order_acquire),
               message_id);
  }

  void dispatch_response(const unsigned char* data, std::size_t length) {
    if (length < response_header_size) return;
    const std::uint32_t request_id = detail::load_u32(data + 8);
    const std::uint32_t payload_length = detail::load_u32(data + 12);
    if (payload_length > length - response_header_size) return;
    raw_message_callback callback;
    {
      boost::lock_guard<boost::recursive_mutex> lock(pending_mutex);
      auto found = pending_responses.find(request_id);
      if (found == pending_responses.end()) return;
      callback.swap(found->second);
      pending_responses.erase(found);
    }
    raise(notification::dispatching_response);
    if (callback) {
      callback(data + response_header_size, payload_length, back_pointer.load(std::memory_order_acquire), 0);
    }
  }

  void take_chunk(const unsigned char* data, std::size_t length) {
    if (length < chunk_header_size) return;
    const bool last = detail::load_u32(data) == last_chunk_frame;
    const std::uint32_t chunk_id = detail::load_u32(data + 4);
    const std::uint32_t count = detail::load_u32(data + 8);
    if (count > length - chunk_header_size) return;
    const unsigned char* bytes = data + chunk_header_size;

    module_string complete;
    bool ready = false;
    {
      boost::lock_guard<boost::recursive_mutex> lock(partial_mutex);
      auto entry = partial_messages.find(chunk_id);
      if (count != 0) {
        if (entry == partial_messages.end()) entry = open_partial(chunk_id, bytes, count);
        if (entry != partial_messages.end()) {
          partial_message& partial = entry->second;
          if (partial.bytes.size() + count > partial.expected) {
            // More bytes than its header announced: not a frame of ours.
            drop_partial(entry);
            entry = partial_messages.end();
          } else {
            detail::append_raw(partial.bytes, bytes, count);
            partial.touched = ++partial_clock;
          }
        }
      }
      if (last && entry != partial_messages.end()) {
        partial_message& partial = entry->second;
        ready = partial.bytes.size() == partial.expected;
        if (ready) complete = std::move(partial.bytes);
        drop_partial(entry);
      }
    }
    // The entry is out of the map and the lock released before the message
    // is handled, so the handler may do anything, receiving included.
    if (ready) {
      dispatch(reinterpret_cast<const unsigned char*>(complete.data()), complete.size(), false);
      keep_as_spare(complete);
    }
  }

  void keep_as_spare(module_string& storage) {
    if (storage.capacity() > max_spare_bytes) return;
    boost::lock_guard<boost::recursive_mutex> lock(partial_mutex);
    if (storage.capacity() <= spare.capacity()) return;
    storage.clear();
    spare.swap(storage);
  }

  using partial_iterator = module_map<std::uint32_t, partial_message>::iterator;

  // Starts putting a split frame back together from its first chunk, which
  // holds the frame's header. Anything but a message or response frame, and
  // frames larger than the limit, are refused (end()).
  partial_iterator open_partial(std::uint32_t chunk_id, const unsigned char* bytes, std::size_t count) {
    std::uint64_t expected;
    const std::uint32_t type = count >= 4 ? detail::load_u32(bytes) : 0;
    if (type == message_frame && count >= message_header_size) {
      expected = message_header_size + std::uint64_t(detail::load_u32(bytes + 8));
    } else if (type == response_frame && count >= response_header_size) {
      expected = response_header_size + std::uint64_t(detail::load_u32(bytes + 12));
    } else {
      return partial_messages.end();
    }
    if (expected > limits.max_bytes || limits.max_messages == 0) return partial_messages.end();
    while (!partial_messages.empty() && (partial_messages.size() >= limits.max_messages ||
                                         partial_reserved + expected > limits.max_bytes)) {
      auto stalest = partial_messages.begin();
      for (auto it = partial_messages.begin(); it != partial_messages.end(); ++it) {
        if (it->second.touched < stalest->second.touched) stalest = it;
      }
      drop_partial(stalest);
    }
    partial_message partial;
    partial.expected = static_cast<std::size_t>(expected);
    if (spare.capacity() >= partial.expected) partial.bytes.swap(spare);
    partial.bytes.reserve(partial.expected);
    partial_reserved += partial.expected;
    return partial_messages.emplace(chunk_id, std::move(partial)).first;
  }

  void drop_partial(partial_iterator entry) {
    partial_reserved -= entry->second.expected;
    partial_messages.erase(entry);
  }
};

binary_message_queue::binary_message_queue(const char* channel_name, queue_side::E side)
    : impl_(std::make_shared<impl>()) {
  impl_->back_pointer.store(this, std::memory_order_release);
  try {
    impl_->open(channel_name, side);
  } catch (...) {
    // An owner that made one queue but not the other leaves no name behind.
    if (impl_->owner) impl_->remove_names();
    throw;
  }
}

binary_message_queue::~binary_message_queue() {
  impl_->detach();
  if (impl_->owner) impl_->remove_names();
}

bool binary_message_queue::receive(const boost::posix_time::ptime& deadline) {
  return impl_->receive(deadline);
}

bool binary_message_queue::send(const void* payload, std::size_t length) {
  return impl_->send(payload, length);
}

bool binary_message_queue::send_request(const void* payload, std::size_t length,
                                        const cancellable_response_handler& handler) {
  return impl_->request(payload, length, handler, true);
}

bool binary_message_queue::try_send_request(const void* payload, std::size_t length,
                                            const cancellable_response_handler& handler) {
  return impl_->request(payload, length, handler, false);
}

bool binary_message_queue::send_response(std::uint32_t request_id, const void* payload, std::size_t length) {
  return impl_->respond(request_id, payload, length);
}

bool binary_message_queue::send_response(const std::weak_ptr<impl>& queue, std::uint32_t request_id,
                                         const void* payload, std::size_t length) {
  const std::shared_ptr<impl> target = queue.lock();
  if (!target || target->back_pointer.load(std::memory_order_acquire) == nullptr) return false;
  return target->respond(request_id, payload, length);
}

void binary_message_queue::set_thread_send_limit(std::int64_t microseconds) {
  thread_send_limit_microseconds = microseconds > 0 ? microseconds : 0;
}

std::int64_t binary_message_queue::thread_send_limit() {
  return thread_send_limit_microseconds;
}

void binary_message_queue::set_notification_handler(notification_handler handler) {
  impl_->install_notification_handler(std::move(handler));
}

void binary_message_queue::set_message_handler(message_handler handler) {
  impl_->on_message = std::move(handler);
}

std::uint32_t binary_message_queue::closed_flags() const {
  return impl_->closed.load(std::memory_order_relaxed);
}

void binary_message_queue::set_closed_flags(std::uint32_t flags) {
  impl_->closed.store(flags, std::memory_order_relaxed);
}

std::size_t binary_message_queue::pending_outgoing_count() const {
  if (!impl_->send_queue) return 0;
  try {
    return static_cast<std::size_t>(impl_->send_queue->get_num_msg());
  } catch (const bip::interprocess_exception&) {
    return 0;
  }
}

std::size_t binary_message_queue::max_message_size() const {
  return impl_->max_size;
}

std::size_t binary_message_queue::max_message_count() const {
  return impl_->max_count;
}

const module_string& binary_message_queue::channel_name() const {
  return impl_->channel_name;
}

bool binary_message_queue::is_owner() const {
  return impl_->owner;
}

std::size_t binary_message_queue::pending_response_count() const {
  boost::lock_guard<boost::recursive_mutex> lock(impl_->pending_mutex);
  return impl_->pending_responses.size();
}

std::size_t binary_message_queue::partial_message_count() const {
  boost::lock_guard<boost::recursive_mutex> lock(impl_->partial_mutex);
  return impl_->partial_messages.size();
}

std::size_t binary_message_queue::abandoned_send_count() const {
  return impl_->abandoned_count.load();
}

void binary_message_queue::set_partial_limits(const partial_limits& limits) {
  boost::lock_guard<boost::recursive_mutex> lock(impl_->partial_mutex);
  impl_->limits = limits;
}

std::string binary_message_queue::owner_to_user_name(const std::string& channel_name) {
  return "qv_tools_" + channel_name + "_owner_to_user";
}

std::string binary_message_queue::user_to_owner_name(const std::string& channel_name) {
  return "qv_tools_" + channel_name + "_user_to_owner";
}

std::weak_ptr<binary_message_queue::impl> binary_message_queue::weak_impl() const {
  return impl_;
}

}  // namespace ipc
}  // namespace tools
