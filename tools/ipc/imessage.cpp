/*
 * Reads values one after another from payload bytes that it does not own. Copies of a message
 * share one impl and with it one cursor, which is why const methods can advance it. Reads are
 * bounded by the bytes that remain, and only a fixed-width read that runs short marks the payload
 * truncated.
 */
#include "tools/ipc/imessage.h"

#include <algorithm>
#include <cstring>

namespace tools {
namespace ipc {
namespace detail {

struct ipacked_data::impl {
  const unsigned char* start = nullptr;
  const unsigned char* current = nullptr;
  const unsigned char* end = nullptr;
  std::size_t length = 0;
  bool truncated = false;
};

ipacked_data::ipacked_data() : impl_(std::make_shared<impl>()) {}

ipacked_data::ipacked_data(const void* payload, std::size_t length) : impl_(std::make_shared<impl>()) {
  // A null payload counts as empty whatever length came with it, so start, current and end
  // coincide and nothing is dereferenced.
  if (payload == nullptr) length = 0;
  impl_->start = static_cast<const unsigned char*>(payload);
  impl_->current = impl_->start;
  impl_->end = impl_->start + length;
  impl_->length = length;
}

bool ipacked_data::read(void* out, std::size_t count) const {
  // A short read consumes the rest instead of leaving it for a smaller read. With 3 bytes left, a
  // 4-byte read yields zeros and moves to the end, so a following 1-byte read fails too.
  if (remaining() < count) {
    if (count != 0) std::memset(out, 0, count);
    impl_->current = impl_->end;
    impl_->truncated = true;
    return false;
  }
  if (count != 0) std::memcpy(out, impl_->current, count);
  impl_->current += count;
  return true;
}

std::size_t ipacked_data::skip(std::size_t count) const {
  const std::size_t step = std::min(count, remaining());
  impl_->current += step;
  return step;
}

const unsigned char* ipacked_data::start() const {
  return impl_->start;
}
const unsigned char* ipacked_data::current() const {
  return impl_->current;
}
const unsigned char* ipacked_data::end() const {
  return impl_->end;
}
std::size_t ipacked_data::length() const {
  return impl_->length;
}
std::size_t ipacked_data::remaining() const {
  return static_cast<std::size_t>(impl_->end - impl_->current);
}
bool ipacked_data::truncated() const {
  return impl_->truncated;
}

}  // namespace detail

struct imessage::impl {
  responder answer;
  detail::ipacked_data payload;
};

imessage::imessage() : impl_(std::make_shared<impl>()) {}

imessage::imessage(const void* payload, std::size_t length, binary_message_queue* queue,
                   std::uint32_t message_id)
    : impl_(std::make_shared<impl>()) {
  if (message_id != 0) impl_->answer = responder(queue, message_id);
  impl_->payload = detail::ipacked_data(payload, length);
}

const responder& imessage::get_responder() const {
  return impl_->answer;
}

const detail::ipacked_data& imessage::payload() const {
  return impl_->payload;
}

// Clips instead of failing: asking for 10 bytes with 4 left copies 4, returns 4 and leaves the
// truncated mark alone.
std::size_t imessage::read_bytes(void* out, std::size_t count) const {
  const std::size_t available = std::min(count, remaining());
  if (available != 0) {
    std::memcpy(out, payload().current(), available);
    payload().skip(available);
  }
  return available;
}

void imessage::read_wstring(module_wstring& text) const {
  const auto& cursor = payload();
  while (cursor.remaining() >= 2) {
    const unsigned char* unit = cursor.current();
    cursor.skip(2);
    // Joins the unit low byte first, independent of host byte order and alignment: bytes AC 20
    // give 0x20AC.
    const char16_t value = static_cast<char16_t>(unit[0] | (unit[1] << 8));
    if (value == u'\0') return;
    text.push_back(value);
  }
  // Reached only without a 0 unit; drops the odd last byte, if there is one.
  cursor.skip(cursor.remaining());
}

void imessage::read_string(module_string& text) const {
  const auto& cursor = payload();
  const unsigned char* begin = cursor.current();
  const unsigned char* stop = std::find(begin, cursor.end(), 0);
  text.append(reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(stop));
  // The terminator is skipped only if it was found: "ab", 0, "c" advances by 3 and leaves "c",
  // while an unterminated "ab" advances by 2.
  cursor.skip(static_cast<std::size_t>(stop - begin) + (stop != cursor.end() ? 1 : 0));
}

}  // namespace ipc
}  // namespace tools
