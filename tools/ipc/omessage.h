#pragma once

// An outgoing message: a byte payload built by appending values.
//
//   tools::ipc::omessage message;
//   message.append<std::int32_t>(11).append<std::int32_t>(browser_id).append_wstring(url);
//   channel.send(message);
//
// Values are appended as their little-endian byte images, one after the
// other, without padding. A bool is one byte, 0 or 1. A text is its code
// units followed by one 0 unit (UTF-16LE units for char16_t text, bytes for
// narrow text).
//
// Copies share one payload: appending through any copy appends to the one
// buffer. Sending copies the bytes present at the moment of the call into the
// channel's queues, so the message may be changed or destroyed as soon as the
// send returns. A message is not locked: threads that share one build it one
// at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/ipc/little_endian.h"
#include "tools/module_string.h"
#include "tools/tools_export.h"

namespace tools {
namespace ipc {
namespace detail {

// The byte buffer of an outgoing message; empty at creation. Copies share it.
class QV_TOOLS_API opacked_data {
 public:
  opacked_data();

  void append(const void* bytes, std::size_t count);
  const char* data() const;
  std::size_t size() const;

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

}  // namespace detail

class QV_TOOLS_API omessage {
 public:
  // A new message with an empty payload.
  omessage();

  // Appends the little-endian image of a fixed-width value (integers, bool,
  // float, double).
  template <class T>
  omessage& append(T value) {
    static_assert(detail::is_wire_value<T>, "only fixed-width values have a byte image");
    unsigned char image[sizeof(T)];
    detail::store_le(image, detail::wire_bits(value), sizeof(T));
    return append_bytes(image, sizeof(T));
  }

  omessage& append_bytes(const void* bytes, std::size_t count);

  // Texts end at their first 0 unit: the units before it are written, then
  // the terminating 0 unit, so a reader always finds the fields that follow.
  omessage& append_wstring(const char16_t* text, std::size_t length);
  omessage& append_wstring(const module_wstring& text) { return append_wstring(text.data(), text.size()); }
  omessage& append_wstring(const std::u16string& text) { return append_wstring(text.data(), text.size()); }
  omessage& append_string(const char* text, std::size_t length);
  omessage& append_string(const module_string& text) { return append_string(text.data(), text.size()); }
  omessage& append_string(const std::string& text) { return append_string(text.data(), text.size()); }

  // The payload as it is now.
  const char* data() const;
  std::size_t size() const;
  const detail::opacked_data& payload() const;

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

}  // namespace ipc
}  // namespace tools
