#pragma once

// An incoming message: a read cursor over a received payload.
//
//   void on_message(tools::ipc::imessage message) {
//     const auto kind = message.read<std::int32_t>();
//     const auto browser = message.read<std::int32_t>();
//     tools::module_wstring url;
//     message.read_wstring(url);
//     ...
//   }
//
// Values are read back in the order they were appended (see omessage.h).
// Copies share one cursor: reading through any copy advances them all.
//
// The cursor does not own the bytes: they are the channel's receive buffer or
// a reassembled message, valid only while the handler that got the message
// runs. A handler that needs the data later copies it out before it returns.
//
// Reads never go past the end of the payload. A fixed-width read that finds
// fewer bytes than the value needs yields 0 (false for bool), moves the
// cursor to the end of the payload and marks the message truncated; every
// later fixed-width read then yields 0 as well. So a message that is shorter
// than its fields is handled with the missing fields taken as 0. A text read
// stops at its 0 unit or at the end of the payload, whichever comes first.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tools/ipc/little_endian.h"
#include "tools/ipc/responder.h"
#include "tools/module_string.h"
#include "tools/tools_export.h"

namespace tools {
namespace ipc {

class binary_message_queue;

namespace detail {

// Read cursor over a payload that it does not own. Copies share the cursor.
class QV_TOOLS_API ipacked_data {
 public:
  ipacked_data();
  ipacked_data(const void* payload, std::size_t length);

  // Copies the next count bytes to out and advances. When fewer remain, out
  // gets count zero bytes, the cursor moves to the end, the truncated mark is
  // set and the result is false.
  bool read(void* out, std::size_t count) const;
  // Advances past count bytes, at most to the end; returns the bytes skipped.
  std::size_t skip(std::size_t count) const;

  const unsigned char* start() const;
  const unsigned char* current() const;
  const unsigned char* end() const;
  std::size_t length() const;
  std::size_t remaining() const;
  bool truncated() const;

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

}  // namespace detail

class QV_TOOLS_API imessage {
 public:
  // An empty message: no payload, empty responder.
  imessage();
  // The message the channel builds for a received frame: the cursor spans
  // the payload; a message id other than 0 attaches a responder for it.
  imessage(const void* payload, std::size_t length, binary_message_queue* queue, std::uint32_t message_id);

  // Empty when the sender expects no response.
  const responder& get_responder() const;
  bool expects_response() const { return static_cast<bool>(get_responder()); }

  // The next fixed-width value (integers, bool, float, double); 0 when the
  // payload ends before it (see above).
  template <class T>
  T read() const {
    static_assert(detail::is_wire_value<T>, "only fixed-width values have a byte image");
    unsigned char image[sizeof(T)];
    payload().read(image, sizeof(T));
    return detail::from_wire_bits<T>(detail::load_le(image, sizeof(T)));
  }

  // Copies up to count bytes to out; returns how many were there.
  std::size_t read_bytes(void* out, std::size_t count) const;

  // Appends UTF-16LE units to text until a 0 unit has been consumed (it is
  // not appended) or the payload ends. A single byte left at the end is
  // consumed and dropped.
  void read_wstring(module_wstring& text) const;
  // Appends bytes to text until a 0 byte has been consumed (not appended) or
  // the payload ends.
  void read_string(module_string& text) const;

  // Whole payload, read position and what is left.
  const unsigned char* data() const { return payload().start(); }
  std::size_t size() const { return payload().length(); }
  std::size_t position() const { return static_cast<std::size_t>(payload().current() - payload().start()); }
  std::size_t remaining() const { return payload().remaining(); }
  // Whether a fixed-width read found the payload too short.
  bool truncated() const { return payload().truncated(); }

  const detail::ipacked_data& payload() const;

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

}  // namespace ipc
}  // namespace tools
