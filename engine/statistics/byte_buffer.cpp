/*
 * Keeps the bytes in a shared vector that bytes() creates on first use, and the other methods
 * reach the storage through it.
 */
#include "engine/statistics/byte_buffer.h"

#include <stdexcept>

namespace qvengine {

// Even a const call such as size() may create the storage, which is why bytes_ is mutable.
byte_buffer::storage& byte_buffer::bytes() const {
  if (!bytes_) bytes_ = std::make_shared<storage>();
  return *bytes_;
}

void byte_buffer::append(const void* data, std::size_t count) {
  storage& target = bytes();
  if (count == 0) return;
  const char* first = static_cast<const char*>(data);
  target.insert(target.end(), first, first + count);
}

char* byte_buffer::data() {
  storage& target = bytes();
  if (target.empty()) throw std::logic_error("cannot access empty buffer!");
  return target.data();
}

const char* byte_buffer::data() const {
  const storage& target = bytes();
  if (target.empty()) throw std::logic_error("cannot access empty buffer!");
  return target.data();
}

char* byte_buffer::grow(std::size_t count) {
  storage& target = bytes();
  const std::size_t old_size = target.size();
  target.resize(old_size + count);
  // Computed after the resize, which may have moved the bytes.
  return target.data() + old_size;
}

}  // namespace qvengine
