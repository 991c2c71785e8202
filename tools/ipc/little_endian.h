#pragma once

// Little-endian byte images of fixed-width values, the encoding of every
// header word and payload field that crosses a channel.

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tools {
namespace ipc {
namespace detail {

// Values that have a fixed-width byte image: integers (bool as one byte
// 0 or 1), float and double.
template <class T>
constexpr bool is_wire_value = std::is_arithmetic<T>::value &&
                               (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

template <class T>
std::uint64_t wire_bits(T value) {
  static_assert(is_wire_value<T>, "not a fixed-width value");
  if constexpr (std::is_same<T, bool>::value) {
    return value ? 1u : 0u;
  } else if constexpr (std::is_floating_point<T>::value) {
    using bits_type = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    bits_type bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  } else {
    return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
  }
}

template <class T>
T from_wire_bits(std::uint64_t bits) {
  static_assert(is_wire_value<T>, "not a fixed-width value");
  if constexpr (std::is_same<T, bool>::value) {
    return bits != 0;
  } else if constexpr (std::is_floating_point<T>::value) {
    using bits_type = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    const bits_type narrow = static_cast<bits_type>(bits);
    T value;
    std::memcpy(&value, &narrow, sizeof value);
    return value;
  } else {
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
  }
}

// Writes the low `width` bytes of bits, least significant first.
inline void store_le(unsigned char* out, std::uint64_t bits, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

inline std::uint64_t load_le(const unsigned char* in, std::size_t width) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return bits;
}

inline void store_u32(unsigned char* out, std::uint32_t value) {
  store_le(out, value, 4);
}
inline std::uint32_t load_u32(const unsigned char* in) {
  return static_cast<std::uint32_t>(load_le(in, 4));
}

}  // namespace detail
}  // namespace ipc
}  // namespace tools
