#include "app/shell/config_lines.h"

#include "app/shell/config_text.h"

namespace config_lines {

namespace {

void AppendLine(const std::string& bytes, std::size_t begin, std::size_t end, Pairs& pairs) {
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
    if (c == '\0') return Damage::kZeroByte;
    if (c == '\x1A') {
      if (i > begin) AppendLine(bytes, begin, i, pairs);
      return i + 1 == bytes.size() ? Damage::kNone : Damage::kBytesAfterEnd;
    }
    if (c == '\n') {
      const std::size_t end = (i > begin && bytes[i - 1] == '\r') ? i - 1 : i;
      AppendLine(bytes, begin, end, pairs);
      begin = i + 1;
    }
  }
  if (begin < bytes.size()) AppendLine(bytes, begin, bytes.size(), pairs);
  return Damage::kNone;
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
