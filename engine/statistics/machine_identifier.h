#pragma once

// The machine identifier of the usage statistics, and the 32-bit hashes it
// and the statistics file's check value are made of.
//
//   tools::module_wstring id = qvengine::detail::machine_id("/etc/machine-id", ::getuid());
//   // "3088239101-1810115843": machine part, "-", user part
//
// The hashes combine their elements from a seed of 0, for each element v:
// seed ^= v + 0x9e3779b9 + (seed << 6) + (seed >> 2), in unsigned 32-bit
// arithmetic (the same on every platform, whatever the width of size_t).

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/module_string.h"

namespace qvengine {
namespace detail {

// Elements: the UTF-16 units, zero-extended.
std::uint32_t hash_wide_string(const char16_t* units, std::size_t count);

// Elements: the bytes taken as signed char, sign-extended (0x80 enters as
// 0xFFFFFF80).
std::uint32_t hash_bytes(const void* bytes, std::size_t count);

// Unsigned decimal text without sign or leading zeros.
tools::module_wstring to_decimal_wstring(std::uint32_t number);

// The decimal hash of 20 units, each rand() % 128: a stand-in for a part of
// the identifier that cannot be read. Uses the C random generator.
tools::module_wstring random_id();

// Machine part: the text of machine_id_file with its trailing line break and
// blanks removed, each byte widened to one unit, in a zero-filled buffer of
// 256 units (at most 255 of them text), hashed over all 256 units. A missing,
// unreadable or empty file gives random_id().
tools::module_wstring machine_part(const std::string& machine_id_file);

// User part: hash_bytes over the 4 bytes of the uid, low byte first.
tools::module_wstring user_part(std::uint32_t uid);

// machine_part + "-" + user_part.
tools::module_wstring machine_id(const std::string& machine_id_file, std::uint32_t uid);

}  // namespace detail
}  // namespace qvengine
