#pragma once

// What the test peer (ipc_peer.cpp) understands. Every message to the peer
// and every message the peer starts begins with an i32 kind; a response
// carries only its fields.
//
// The peer also serves a plain pipe when it is given one, so that benchmarks
// can compare the channel with a pipe between the same two processes.

#include <cstddef>
#include <cstdint>

namespace qv_test {
namespace ipc_peer {

enum kind : std::int32_t {
  started = 1,  // peer -> owner, plain, once its channel is open
  exiting = 2,  // peer -> owner, plain, right before it exits normally
  echo = 10,    // request: response = the bytes after the kind;
                // plain: the peer sends `echoed` followed by those bytes
  echoed = 11,
  digest = 20,    // request: response = u64 fnv1a of the bytes after the kind,
                  // then those bytes, each XOR transform_mask
  count = 30,     // plain: counted, nothing else
  how_many = 31,  // request: response = u32 number of `count` messages so far
  burst = 40,     // plain: u32 n, u32 size; the peer sends n plain `burst_item`
                  // messages: u32 index, then size bytes of pattern_byte(index, i)
  burst_item = 41,
  quit = 50,             // plain: the peer sends `exiting` and exits with code 0
  die_holding_lock = 60  // plain: the peer takes the lock of the queue it sends
                         // on and ends at once (exit code 3) without releasing it
};

constexpr unsigned char transform_mask = 0x5A;

// Pipe requests: u32 length in, u32 length back, then the bytes in; the peer
// answers with the bytes back. A length in of 0xFFFFFFFF ends the pipe server.
constexpr std::uint32_t pipe_end = 0xFFFFFFFFu;

inline std::uint64_t fnv1a(const void* data, std::size_t length) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < length; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

inline unsigned char pattern_byte(std::uint32_t index, std::size_t position) {
  return static_cast<unsigned char>((index * 131u + position * 7u) & 0xFF);
}

}  // namespace ipc_peer
}  // namespace qv_test
