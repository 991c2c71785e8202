#pragma once

// A growable byte array shared by reference.
//
//   qvengine::byte_buffer body;
//   body.append("id=1", 4);
//   qvengine::byte_buffer same = body;   // shares the bytes from now on
//   char* room = same.grow(2);           // body sees the two new bytes too
//
// The storage is made by the first operation on the buffer; copies taken
// after that share it, copies taken before do not. Not synchronised: a buffer
// handed to another thread is not touched by its giver meanwhile.

#include <cstddef>
#include <memory>

#include <boost/container/vector.hpp>

#include "tools/module_allocator.h"

namespace qvengine {

class byte_buffer {
 public:
  using storage = boost::container::vector<char, tools::ModuleAllocator<char>>;

  std::size_t size() const { return bytes().size(); }
  bool empty() const { return bytes().empty(); }

  // Copies count bytes from data to the end; a count of 0 does nothing.
  void append(const void* data, std::size_t count);

  // The first byte. Throws std::logic_error "cannot access empty buffer!"
  // when the buffer holds no bytes.
  char* data();
  const char* data() const;

  // Adds count bytes at the end and returns the first of them, for the
  // caller to fill. The pointer is valid until the buffer grows again.
  char* grow(std::size_t count);

 private:
  storage& bytes() const;

  mutable std::shared_ptr<storage> bytes_;
};

}  // namespace qvengine
