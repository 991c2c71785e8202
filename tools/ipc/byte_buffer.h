#pragma once

// Appending raw bytes to a module string used as a byte buffer, with block
// copies and geometric growth. The message layer moves payloads of megabytes
// through such buffers, so it does not copy them one unit at a time.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <boost/container/container_fwd.hpp>

#include "tools/module_string.h"

namespace tools {
namespace ipc {
namespace detail {

inline void append_raw(module_string& target, const void* bytes, std::size_t count) {
  if (count == 0) return;
  const std::size_t old_size = target.size();
  if (target.capacity() < old_size + count) {
    // A fresh buffer takes the old bytes in one block copy; growing the
    // string in place would copy them unit by unit.
    module_string grown(target.get_allocator());
    grown.reserve(std::max(old_size + count, 2 * target.capacity()));
    grown.resize(old_size, boost::container::default_init);
    if (old_size != 0) std::memcpy(&grown[0], target.data(), old_size);
    target.swap(grown);
  }
  target.resize(old_size + count, boost::container::default_init);
  std::memcpy(&target[old_size], bytes, count);
}

}  // namespace detail
}  // namespace ipc
}  // namespace tools
