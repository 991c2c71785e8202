/*
 * Builds an outgoing payload in one growing byte buffer. Numbers and texts alike end in
 * opacked_data::append, which adds bytes at the end of that buffer, so the order of the calls is
 * the order of the fields a reader meets. A pointer from data() is good only until the next
 * append, which may move the storage.
 */
#include "tools/ipc/omessage.h"

#include <algorithm>

#include "tools/ipc/byte_buffer.h"

namespace tools {
namespace ipc {
namespace detail {

struct opacked_data::impl {
  module_string buffer;
};

opacked_data::opacked_data() : impl_(std::make_shared<impl>()) {}

void opacked_data::append(const void* bytes, std::size_t count) {
  append_raw(impl_->buffer, bytes, count);
}

const char* opacked_data::data() const {
  return impl_->buffer.data();
}

std::size_t opacked_data::size() const {
  return impl_->buffer.size();
}

}  // namespace detail

struct omessage::impl {
  detail::opacked_data payload;
};

omessage::omessage() : impl_(std::make_shared<impl>()) {}

omessage& omessage::append_bytes(const void* bytes, std::size_t count) {
  impl_->payload.append(bytes, count);
  return *this;
}

omessage& omessage::append_wstring(const char16_t* text, std::size_t length) {
  // Without a 0 unit std::find returns the end, so units is the whole length. For the units a, b,
  // 0, c and length 4 it is 2, and c is dropped.
  const std::size_t units = static_cast<std::size_t>(std::find(text, text + length, u'\0') - text);
  // Units in slices through a small stack buffer, so long texts cost one
  // growth of the payload per slice and no heap copy.
  unsigned char slice[512];
  std::size_t done = 0;
  while (done < units) {
    // A slice holds 256 units, so 600 units go out as 256, 256 and 88. An empty text skips the
    // loop and writes only the terminator.
    const std::size_t count = std::min(units - done, sizeof slice / 2);
    for (std::size_t i = 0; i < count; ++i) detail::store_le(slice + 2 * i, text[done + i], 2);
    impl_->payload.append(slice, count * 2);
    done += count;
  }
  const unsigned char terminator[2] = {0, 0};
  impl_->payload.append(terminator, 2);
  return *this;
}

omessage& omessage::append_string(const char* text, std::size_t length) {
  const std::size_t units = static_cast<std::size_t>(std::find(text, text + length, '\0') - text);
  impl_->payload.append(text, units);
  const char terminator = '\0';
  impl_->payload.append(&terminator, 1);
  return *this;
}

const char* omessage::data() const {
  return impl_->payload.data();
}

std::size_t omessage::size() const {
  return impl_->payload.size();
}

const detail::opacked_data& omessage::payload() const {
  return impl_->payload;
}

}  // namespace ipc
}  // namespace tools
