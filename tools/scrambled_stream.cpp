/*
 * Copies one stream to another in blocks of up to 4096 bytes through their stream buffers, XORing
 * each byte with a mask chosen by its position.
 */
#include "tools/scrambled_stream.h"

#include <istream>
#include <ostream>

namespace tools {

std::uint32_t read_scrambled_stream(std::uint32_t key, std::istream& input, std::ostream& output) {
  std::uint32_t i = 0;
  std::streambuf* in = input.rdbuf();
  std::streambuf* out = output.rdbuf();
  char buffer[4096];
  // The shift comes before the cut to 8 bits: key 0x10B gives 0x0B, 0x85, 0x42, 0x21.
  const std::uint8_t masks[4] = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 1),
                                 static_cast<std::uint8_t>(key >> 2), static_cast<std::uint8_t>(key >> 3)};
  if (in == nullptr || out == nullptr || !input.good()) return 0;
  for (;;) {
    const std::streamsize n = in->sgetn(buffer, sizeof buffer);
    if (n <= 0) {
      input.setstate(std::ios::eofbit | std::ios::failbit);
      break;
    }
    for (std::streamsize k = 0; k < n; ++k) {
      // Adding i carries the mask position across blocks, whose length need not be a multiple of
      // 4.
      buffer[k] = static_cast<char>(static_cast<std::uint8_t>(buffer[k]) ^ masks[(i + k) & 3]);
    }
    const std::streamsize written = out->sputn(buffer, n);
    i += static_cast<std::uint32_t>(written);
    if (written != n) {
      output.setstate(std::ios::badbit);
      break;
    }
  }
  return i;
}

}  // namespace tools
