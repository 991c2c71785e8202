/*
 * Builds a decimal identifier text from the content of one file and a user number. Both inputs
 * become a run of units or bytes, are folded to 32 bits by the same mixing step and written in
 * decimal, and the two texts are joined by a dash. When the file yields no text, the first part
 * comes from the C random generator instead, so it can differ from call to call.
 */
#include "engine/statistics/machine_identifier.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qvengine {
namespace detail {

namespace {

inline std::uint32_t combine(std::uint32_t seed, std::uint32_t value) {
  return seed ^ (value + 0x9e3779b9u + (seed << 6) + (seed >> 2));
}

}  // namespace

std::uint32_t hash_wide_string(const char16_t* units, std::size_t count) {
  std::uint32_t seed = 0;
  for (std::size_t i = 0; i < count; ++i) seed = combine(seed, static_cast<std::uint32_t>(units[i]));
  return seed;
}

std::uint32_t hash_bytes(const void* bytes, std::size_t count) {
  const signed char* data = static_cast<const signed char*>(bytes);
  std::uint32_t seed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    seed = combine(seed, static_cast<std::uint32_t>(static_cast<std::int32_t>(data[i])));
  }
  return seed;
}

tools::module_wstring to_decimal_wstring(std::uint32_t number) {
  // Ten digits hold the largest value, 4294967295. They come out lowest first, 305 as 5, 0, 3, and
  // are appended in reverse; the do loop makes 0 give "0".
  char16_t digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + number % 10);
    number /= 10;
  } while (number != 0);
  tools::module_wstring text;
  while (count > 0) text.push_back(digits[--count]);
  return text;
}

tools::module_wstring random_id() {
  char16_t units[20];
  for (char16_t& unit : units) unit = static_cast<char16_t>(std::rand() % 128);
  return to_decimal_wstring(hash_wide_string(units, 20));
}

tools::module_wstring machine_part(const std::string& machine_id_file) {
  std::ifstream file(machine_id_file, std::ios::in | std::ios::binary);
  if (!file.is_open()) return random_id();
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return random_id();
  // The file is one line; its line break is not part of the identity.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '\t' || text.back() == '\0')) {
    text.pop_back();
  }
  if (text.empty()) return random_id();
  char16_t buffer[256] = {};
  for (std::size_t i = 0; i < text.size() && i < 255; ++i) {
    buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  }
  // The zero padding counts as well, since combine(0, 0) is 0x9e3779b9 and not 0: another buffer
  // length would change the identifier.
  return to_decimal_wstring(hash_wide_string(buffer, 256));
}

tools::module_wstring user_part(std::uint32_t uid) {
  // Shifts fix the byte order whatever the host: uid 1000 gives E8 03 00 00, and E8 is hashed as
  // 0xFFFFFFE8.
  const unsigned char bytes[4] = {static_cast<unsigned char>(uid), static_cast<unsigned char>(uid >> 8),
                                  static_cast<unsigned char>(uid >> 16),
                                  static_cast<unsigned char>(uid >> 24)};
  return to_decimal_wstring(hash_bytes(bytes, sizeof bytes));
}

tools::module_wstring machine_id(const std::string& machine_id_file, std::uint32_t uid) {
  return machine_part(machine_id_file) + u"-" + user_part(uid);
}

}  // namespace detail
}  // namespace qvengine
