#pragma once

// Byte-wise scrambling that is its own inverse.
//
//   std::stringstream plain;
//   tools::read_scrambled_stream(key, scrambled_file, plain);   // unscramble
//   tools::read_scrambled_stream(key, plain, scrambled_copy);   // scramble again
//
// Byte i is combined by XOR with the low 8 bits of (key >> (i mod 4)); only
// the key's low 11 bits matter. Each caller owns its key; data written with
// one key reads back only with the same key.

#include <cstdint>
#include <iosfwd>

#include "tools/tools_export.h"

namespace tools {

// Copies input to output until the input fails or ends; returns the number
// of bytes written.
QV_TOOLS_API std::uint32_t read_scrambled_stream(std::uint32_t key, std::istream& input,
                                                 std::ostream& output);

}  // namespace tools
