/*
 * Splits the bytes of config.ini into key/value pairs and joins them again. Parse walks the bytes
 * once and hands each finished line's range to AppendLine, which cuts it at "=" and has
 * config_text decode both halves. Line structure is settled on raw bytes before decoding, so an
 * escaped "%0A" or "%3D" cannot split a line.
 */
#include "app/shell/config_lines.h"

#include "app/shell/config_text.h"

#include <cstdint>
#include <limits>

namespace config_lines {

namespace {

void AppendLine(const std::string& bytes, std::size_t begin, std::size_t end, Pairs& pairs) {
  // The search may run on into later lines, so a hit at or past end counts as none: in "ab\nc=d"
  // the first line has end 2 and equals 4.
  const std::size_t equals = bytes.find('=', begin);
  if (equals == std::string::npos || equals >= end) {
    pairs.emplace_back(wxString(), config_text::Decode(bytes.substr(begin, end - begin), false));
  } else {
    pairs.emplace_back(config_text::Decode(bytes.substr(begin, equals - begin), true),
                       config_text::Decode(bytes.substr(equals + 1, end - equals - 1), false));
  }
}

}  // namespace

Damage Parse(const std::string& bytes, Pairs& pairs) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // The unfinished line before the zero byte is dropped, since AppendLine has not run for it.
    if (c == '\0') return Damage::kZeroByte;
    if (c == '\x1A') {
      if (i > begin) AppendLine(bytes, begin, i, pairs);
      return i + 1 == bytes.size() ? Damage::kNone : Damage::kBytesAfterEnd;
    }
    if (c == '\n') {
      // i > begin keeps the look-back inside this line. For "a=1\r\n" i is 4 and end becomes 3.
      const std::size_t end = (i > begin && bytes[i - 1] == '\r') ? i - 1 : i;
      AppendLine(bytes, begin, end, pairs);
      begin = i + 1;
    }
  }
  if (begin < bytes.size()) AppendLine(bytes, begin, bytes.size(), pairs);
  return Damage::kNone;
}

std::int32_t ParseInt(const wxString& value) {
  wxString::const_iterator it = value.begin();
  const auto isSpace = [](wxUniChar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  while (it != value.end() && isSpace(*it)) ++it;
  bool negative = false;
  if (it != value.end() && (*it == '+' || *it == '-')) {
    negative = *it == '-';
    ++it;
  }
  // Magnitude up to one past the largest int32, where it saturates.
  const std::int64_t limit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
  std::int64_t magnitude = 0;
  for (; it != value.end() && *it >= '0' && *it <= '9'; ++it) {
    magnitude = magnitude * 10 + static_cast<std::int64_t>((*it).GetValue() - '0');
    // Saturating in each round keeps the next multiplication by 10 inside 64 bits, whatever the
    // number of digits.
    if (magnitude > limit) magnitude = limit;
  }
  const std::int64_t number = negative ? -magnitude : magnitude;
  if (number > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (number < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(number);
}

std::string Serialize(const Pairs& pairs) {
  std::string out;
  for (const auto& pair : pairs) {
    out += config_text::Encode(pair.first, true);
    out += '=';
    out += config_text::Encode(pair.second, false);
    out += "\r\n";
  }
  return out;
}

}  // namespace config_lines
