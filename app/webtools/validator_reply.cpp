#include "app/webtools/validator_reply.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/utl/module_text.h"

namespace {

const char kErrorsHeader[] = "X-W3C-Validator-Errors";
const char kWarningsHeader[] = "X-W3C-Validator-Warnings";
const char kStatusHeader[] = "X-W3C-Validator-Status";
const char kMessageOpen[] = "<span class=\"msg\">";
const char kMessageClose[] = "</span>";
// Spans are searched by the "=" of kMessageOpen: between two messages the
// service writes several "<" of other tags, and each would stop the search.
constexpr std::size_t kMessageOpenAnchor = 11;
const char kItemMark[] = "<li";
const char kLineMark[] = "Line ";
const char kTitleMark[] = "title=\"";
const char kDirectInputNotice[] = "Using Direct Input mode: UTF-8 character encoding assumed";
constexpr std::size_t kMaxChunkSizeLine = 1024;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualsNoCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// A digit run as a 32-bit number; false when it does not fit.
bool ToInt32(const std::string& digits, std::int32_t& value) {
  std::int64_t number = 0;
  for (char c : digits) {
    number = number * 10 + (c - '0');
    if (number > std::numeric_limits<std::int32_t>::max()) return false;
  }
  value = static_cast<std::int32_t>(number);
  return true;
}

// The first occurrence of needle in text at or after from. The search
// jumps (memchr) between occurrences of the needle's byte at anchor, a byte
// that is rare in the service's text, and compares the needle there.
std::size_t Find(const std::string& text, const char* needle, std::size_t anchor, std::size_t from = 0) {
  const std::size_t length = std::strlen(needle);
  const char* data = text.data();
  const std::size_t size = text.size();
  if (length == 0 || from > size || size - from < length) return std::string::npos;
  std::size_t pos = from + anchor;
  const std::size_t last = size - length + anchor;
  while (pos <= last) {
    const void* hit = std::memchr(data + pos, needle[anchor], last - pos + 1);
    if (hit == nullptr) return std::string::npos;
    pos = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    if (std::memcmp(data + pos - anchor, needle, length) == 0) return pos - anchor;
    ++pos;
  }
  return std::string::npos;
}

// Whether a mark found at `at` counts; every one when none is given.
using MarkFilter = bool (*)(const std::string& text, std::size_t at);

// The last occurrence of a mark that starts at or before a limit, for
// limits that only grow: one forward pass over the text in all, where a
// search back from every message would read the text again each time.
class LastOccurrence {
 public:
  LastOccurrence(const char* mark, std::size_t anchor, MarkFilter filter = nullptr)
      : mark_(mark), anchor_(anchor), filter_(filter) {}

  std::size_t AtOrBefore(const std::string& text, std::size_t limit) {
    if (!started_) {
      next_ = Next(text, 0);
      started_ = true;
    }
    while (next_ != std::string::npos && next_ <= limit) {
      last_ = next_;
      next_ = Next(text, next_ + 1);
    }
    return last_;
  }

 private:
  std::size_t Next(const std::string& text, std::size_t from) const {
    std::size_t at = Find(text, mark_, anchor_, from);
    while (at != std::string::npos && filter_ != nullptr && !filter_(text, at))
      at = Find(text, mark_, anchor_, at + 1);
    return at;
  }

  const char* mark_;
  std::size_t anchor_;
  MarkFilter filter_;
  bool started_ = false;
  std::size_t next_ = std::string::npos;
  std::size_t last_ = std::string::npos;
};

// "<li" that opens a list item: followed by white space, ">" or "/", not
// "<link".
bool IsItemStart(const std::string& text, std::size_t at) {
  const std::size_t next = at + sizeof(kItemMark) - 1;
  if (next >= text.size()) return false;
  const char c = text[next];
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The digit run behind "Line "; one too large for 32 bits reads "0".
std::string LineTextAt(const std::string& text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && IsDigit(text[end])) ++end;
  std::string line = text.substr(start, end - start);
  std::int32_t ignored = 0;
  if (!line.empty() && !ToInt32(line, ignored)) return "0";
  return line;
}

const char* KindPrefix(char kind) {
  switch (kind) {
    case 'E':
      return "Error: ";
    case 'W':
      return "Warning: ";
    case 'I':
      return "Info: ";
    default:
      return "";
  }
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void AppendUtf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The character of the reference that starts with the "&" at bytes[at];
// length receives its bytes up to and with the ";". False (nothing
// decoded) for an unknown or unterminated reference.
bool ReadReference(const char* bytes, std::size_t size, std::size_t at, std::uint32_t& code,
                   std::size_t& length) {
  // How far the ";" is looked for: room for any name of the table and for
  // numbers with many leading zeros.
  constexpr std::size_t kMaxReference = 32;
  const std::size_t end = std::min(size, at + kMaxReference);
  std::size_t semicolon = at + 1;
  while (semicolon < end && bytes[semicolon] != ';' && bytes[semicolon] != '&') ++semicolon;
  if (semicolon >= end || bytes[semicolon] != ';') return false;
  const char* body = bytes + at + 1;
  const std::size_t bodyLength = semicolon - at - 1;
  length = semicolon - at + 1;
  if (bodyLength >= 2 && body[0] == '#') {
    const bool hex = body[1] == 'x' || body[1] == 'X';
    std::size_t i = hex ? 2 : 1;
    if (i >= bodyLength) return false;
    std::uint64_t value = 0;
    for (; i < bodyLength; ++i) {
      const char c = body[i];
      int digit = -1;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      if (digit < 0) return false;
      value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
      if (value > 0x10FFFF) value = 0x110000;
    }
    const bool noCharacter = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF);
    code = noCharacter ? 0xFFFD : static_cast<std::uint32_t>(value);
    return true;
  }
  struct Named {
    const char* name;
    std::uint32_t code;
  };
  static const Named kNamed[] = {{"quot", '"'}, {"amp", '&'},   {"lt", '<'},
                                 {"gt", '>'},   {"apos", '\''}, {"nbsp", 0xA0}};
  for (const Named& named : kNamed) {
    if (std::strlen(named.name) == bodyLength && std::memcmp(named.name, body, bodyLength) == 0) {
      code = named.code;
      return true;
    }
  }
  return false;
}

// A message's text needs no more than trimming: no tag, reference, white
// space other than single spaces (bytes 9 to 13 count as white space here:
// a vertical tab then takes the longer way, which keeps it). Sixteen bytes
// at a time where the processor can: most messages are plain, and this
// look is most of what reading them costs.
bool IsPlainText(const char* bytes, std::size_t length) {
  std::size_t i = 0;
  bool previousSpace = false;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i less = _mm_set1_epi8('<');
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i four = _mm_set1_epi8(4);
  unsigned carry = 0;
  for (; i + 16 <= length; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // Bytes 9 to 13 are those whose distance from 9 is at most 4.
    const __m128i fromTab = _mm_sub_epi8(block, tab);
    const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, four), fromTab);
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, less), _mm_cmpeq_epi8(block, ampersand)), controls);
    if (_mm_movemask_epi8(special) != 0) return false;
    const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, space)));
    if ((spaces & ((spaces << 1) | carry)) != 0) return false;
    carry = spaces >> 15;
  }
  previousSpace = carry != 0;
#endif
  for (; i < length; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '<' || c == '&' || (c >= '\t' && c <= '\r')) return false;
    const bool isSpace = c == ' ';
    if (isSpace && previousSpace) return false;
    previousSpace = isSpace;
  }
  return true;
}

// How many message spans (up to the first without a closing tag) text
// holds and how many bytes they carry: room for the messages taken once,
// where growing the buffer would copy it again and again.
void MeasureSpans(const std::string& text, std::size_t& count, std::size_t& bytes) {
  const std::size_t openLength = sizeof(kMessageOpen) - 1;
  count = 0;
  bytes = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t span = Find(text, kMessageOpen, kMessageOpenAnchor, from);
    if (span == std::string::npos) return;
    const std::size_t close = Find(text, kMessageClose, 0, span);
    if (close == std::string::npos) return;
    ++count;
    bytes += close - span - openLength;
    from = close;
  }
}

}  // namespace

std::string ReadValidatorHeaderNumber(const std::string& reply, const char* name) {
  const std::size_t at = reply.find(name);
  if (at == std::string::npos) return std::string();
  std::size_t pos = at + std::char_traits<char>::length(name);
  while (pos < reply.size() && !IsDigit(reply[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < reply.size() && IsDigit(reply[pos])) ++pos;
  return reply.substr(start, pos - start);
}

std::string ReadValidatorStatus(const std::string& reply) {
  const std::size_t at = reply.find(kStatusHeader);
  if (at == std::string::npos) return std::string();
  std::size_t pos = at + sizeof(kStatusHeader) - 1;
  while (pos < reply.size() && !IsLetter(reply[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < reply.size() && IsLetter(reply[pos]) && pos - start <= 7) ++pos;
  // A longer run is no verdict; reading it to its end would not change that.
  if (pos < reply.size() && IsLetter(reply[pos])) return std::string();
  const std::string word = reply.substr(start, pos - start);
  if (EqualsNoCase(word, "valid") || EqualsNoCase(word, "invalid")) return word;
  return std::string();
}

bool ParseValidatorHeaders(CQVValidatorResult& result) {
  result.status.clear();
  result.errors = 0;
  result.warnings = 0;
  const std::string errors = ReadValidatorHeaderNumber(result.reply, kErrorsHeader);
  if (errors.empty()) return false;
  const std::string warnings = ReadValidatorHeaderNumber(result.reply, kWarningsHeader);
  if (warnings.empty()) return false;
  const std::string status = ReadValidatorStatus(result.reply);
  if (status.empty()) return false;
  std::int32_t errorCount = 0;
  std::int32_t warningCount = 0;
  if (!ToInt32(errors, errorCount) || !ToInt32(warnings, warningCount)) return false;
  result.errors = errorCount;
  result.warnings = warningCount;
  result.status = wxString::FromAscii(status.c_str());
  return true;
}

bool ParseValidatorMessages(CQVValidatorResult& result) {
  const std::string& text = result.reply;
  const std::size_t openLength = sizeof(kMessageOpen) - 1;
  const std::size_t itemMarkLength = sizeof(kItemMark) - 1;
  const std::size_t lineMarkLength = sizeof(kLineMark) - 1;
  const std::size_t titleMarkLength = sizeof(kTitleMark) - 1;
  const std::size_t closeLength = sizeof(kMessageClose) - 1;
  // Searched by their "l", "L" and "=", bytes rarer in messages than the
  // first of "<li" and "title".
  LastOccurrence items(kItemMark, 2, IsItemStart);
  LastOccurrence lines(kLineMark, 0);
  LastOccurrence titles(kTitleMark, 5);
  std::size_t count = 0;
  std::size_t bytes = 0;
  MeasureSpans(text, count, bytes);
  // Line texts and kind prefixes take a few bytes more, and the texts of
  // messages with markup or indentation fewer: what more is needed the
  // buffer's growth gives.
  result.messages.reserve(count, bytes);
  std::string scratch;
  std::size_t from = 0;
  // Where the message before ended: no block reaches back past it.
  std::size_t previousEnd = 0;
  for (;;) {
    const std::size_t span = Find(text, kMessageOpen, kMessageOpenAnchor, from);
    if (span == std::string::npos) return true;
    std::size_t blockStart = previousEnd;
    if (span >= itemMarkLength) {
      const std::size_t at = items.AtOrBefore(text, span - itemMarkLength);
      if (at != std::string::npos && at > blockStart) blockStart = at;
    }
    std::string lineText;
    if (span >= lineMarkLength) {
      const std::size_t at = lines.AtOrBefore(text, span - lineMarkLength);
      if (at != std::string::npos && at >= blockStart) lineText = LineTextAt(text, at + lineMarkLength);
    }
    const char* prefix = "";
    if (span >= titleMarkLength) {
      const std::size_t at = titles.AtOrBefore(text, span - titleMarkLength);
      if (at != std::string::npos && at >= blockStart && at + titleMarkLength < text.size())
        prefix = KindPrefix(text[at + titleMarkLength]);
    }
    const std::size_t close = Find(text, kMessageClose, 0, span);
    if (close == std::string::npos) return false;
    scratch.clear();
    AppendValidatorMessageText(text.data() + span + openLength, close - span - openLength, scratch);
    if (scratch == kDirectInputNotice) {
      if (result.warnings > 0) --result.warnings;
    } else if (!scratch.empty()) {
      result.messages.Append(lineText, prefix, scratch);
    }
    from = close;
    previousEnd = close + closeLength;
  }
}

void AppendValidatorMessageText(const char* bytes, std::size_t length, std::string& out) {
  if (IsPlainText(bytes, length)) {
    std::size_t first = 0;
    std::size_t last = length;
    while (first < last && bytes[first] == ' ') ++first;
    while (last > first && bytes[last - 1] == ' ') --last;
    out.append(bytes + first, last - first);
    return;
  }
  const std::size_t start = out.size();
  bool space = false;
  auto put = [&](const char* piece, std::size_t size) {
    if (space && out.size() > start) out.push_back(' ');
    space = false;
    out.append(piece, size);
  };
  std::size_t i = 0;
  while (i < length) {
    const char c = bytes[i];
    if (c == '<') {
      // A tag (a name, an end tag, a comment or declaration) is dropped
      // whole; a "<" that opens none is text.
      const char next = i + 1 < length ? bytes[i + 1] : '\0';
      const bool opensTag = IsLetter(next) || next == '/' || next == '!' || next == '?';
      const void* close = opensTag ? std::memchr(bytes + i + 1, '>', length - i - 1) : nullptr;
      if (close != nullptr) {
        i = static_cast<std::size_t>(static_cast<const char*>(close) - bytes) + 1;
        continue;
      }
      put(&c, 1);
      ++i;
    } else if (IsSpace(c)) {
      space = true;
      ++i;
    } else if (c == '&') {
      std::uint32_t code = 0;
      std::size_t referenceLength = 0;
      if (!ReadReference(bytes, length, i, code, referenceLength)) {
        put(&c, 1);
        ++i;
        continue;
      }
      i += referenceLength;
      if (code < 0x80 && IsSpace(static_cast<char>(code))) {
        space = true;
        continue;
      }
      std::string character;
      AppendUtf8(code, character);
      put(character.data(), character.size());
    } else {
      // A run of ordinary bytes at once.
      std::size_t end = i + 1;
      while (end < length && bytes[end] != '<' && bytes[end] != '&' && !IsSpace(bytes[end])) ++end;
      put(bytes + i, end - i);
      i = end;
    }
  }
}

void DecodeValidatorEntities(std::string& bytes) {
  const std::size_t first = bytes.find('&');
  if (first == std::string::npos) return;
  std::string out(bytes, 0, first);
  out.reserve(bytes.size());
  std::size_t i = first;
  while (i < bytes.size()) {
    if (bytes[i] != '&') {
      const std::size_t next = bytes.find('&', i);
      const std::size_t end = next == std::string::npos ? bytes.size() : next;
      out.append(bytes, i, end - i);
      i = end;
      continue;
    }
    std::uint32_t code = 0;
    std::size_t length = 0;
    if (ReadReference(bytes.data(), bytes.size(), i, code, length)) {
      AppendUtf8(code, out);
      i += length;
    } else {
      out.push_back('&');
      ++i;
    }
  }
  bytes.swap(out);
}

void DecodeValidatorEntities(wxString& text) {
  std::string bytes = utl::ToUtf8(text);
  DecodeValidatorEntities(bytes);
  text = utl::FromUtf8(bytes);
}

std::size_t ValidatorBodyStart(const std::string& reply, std::size_t from) {
  std::size_t at = reply.find('\n', from);
  while (at != std::string::npos) {
    if (at + 1 < reply.size() && reply[at + 1] == '\n') return at + 2;
    if (at + 2 < reply.size() && reply[at + 1] == '\r' && reply[at + 2] == '\n') return at + 3;
    at = reply.find('\n', at + 1);
  }
  return std::string::npos;
}

std::string ValidatorHeaderLines(const std::string& reply, std::size_t body) {
  std::string lines;
  std::size_t pos = 0;
  const std::size_t end = std::min(body, reply.size());
  while (pos < end) {
    std::size_t lineEnd = reply.find('\n', pos);
    if (lineEnd == std::string::npos || lineEnd > end) lineEnd = end;
    const std::size_t length = lineEnd - pos;
    if (length == 0 || (length == 1 && reply[pos] == '\r')) break;
    lines.append(reply, pos, length);
    // Each line ends in its CR: a line that came without one gets it, so
    // that no two lines run together.
    if (reply[lineEnd - 1] != '\r') lines.push_back('\r');
    pos = lineEnd + 1;
  }
  return lines;
}

ValidatorBodyRule ValidatorBodyRuleOf(const std::string& headers, std::size_t limit) {
  ValidatorBodyRule rule;
  bool chunked = false;
  bool haveLength = false;
  std::size_t length = 0;
  std::size_t pos = headers.find('\n');
  while (pos != std::string::npos && pos < headers.size()) {
    const std::size_t start = pos + 1;
    std::size_t end = headers.find('\n', start);
    if (end == std::string::npos) end = headers.size();
    std::string line = headers.substr(start, end - start);
    pos = end;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    std::size_t first = 0;
    while (first < value.size() && (value[first] == ' ' || value[first] == '\t')) ++first;
    std::size_t last = value.size();
    while (last > first && (value[last - 1] == ' ' || value[last - 1] == '\t' || value[last - 1] == '\r'))
      --last;
    value = value.substr(first, last - first);
    if (EqualsNoCase(name, "Transfer-Encoding")) {
      std::string lower;
      for (char c : value) lower.push_back(Lower(c));
      if (lower.find("chunked") != std::string::npos) chunked = true;
    } else if (EqualsNoCase(name, "Content-Length") && !value.empty()) {
      bool digits = true;
      std::size_t number = 0;
      for (char c : value) {
        if (!IsDigit(c)) {
          digits = false;
          break;
        }
        if (number <= limit) number = number * 10 + static_cast<std::size_t>(c - '0');
      }
      if (digits) {
        haveLength = true;
        length = number > limit ? limit + 1 : number;
      }
    }
  }
  if (chunked) {
    rule.kind = ValidatorBodyRule::kChunked;
  } else if (haveLength) {
    rule.kind = ValidatorBodyRule::kLength;
    rule.length = length;
  }
  return rule;
}

ChunkedBody ChunkedBodyDecoder::Decode(const std::string& bytes) {
  while (state_ == ChunkedBody::kIncomplete) {
    const std::size_t lineFeed = bytes.find('\n', pos_);
    if (lineFeed == std::string::npos) {
      if (bytes.size() - pos_ > kMaxChunkSizeLine) state_ = ChunkedBody::kMalformed;
      return state_;
    }
    // The line without its CR LF or bare LF.
    const std::size_t end = lineFeed > pos_ && bytes[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed;
    if (end - pos_ > kMaxChunkSizeLine) return state_ = ChunkedBody::kMalformed;
    if (trailer_) {
      // Trailer lines are skipped; the blank line ends the body.
      if (end == pos_) state_ = ChunkedBody::kComplete;
      pos_ = lineFeed + 1;
      continue;
    }
    std::size_t size = 0;
    std::size_t digits = 0;
    for (std::size_t i = pos_; i < end && std::isxdigit(static_cast<unsigned char>(bytes[i])) != 0; ++i) {
      if (++digits > 15) return state_ = ChunkedBody::kMalformed;
      const char c = Lower(bytes[i]);
      size = size * 16 + static_cast<std::size_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (digits == 0) return state_ = ChunkedBody::kMalformed;
    const std::size_t rest = pos_ + digits;
    if (rest < end && bytes[rest] != ';' && bytes[rest] != ' ' && bytes[rest] != '\t')
      return state_ = ChunkedBody::kMalformed;
    if (size == 0) {
      trailer_ = true;
      pos_ = lineFeed + 1;
      continue;
    }
    if (size > limit_ || body_.size() > limit_ - size) return state_ = ChunkedBody::kMalformed;
    const std::size_t data = lineFeed + 1;
    // The chunk and the first byte of its line end.
    if (bytes.size() < data || bytes.size() - data < size + 1) return state_;
    std::size_t next = data + size;
    if (bytes[next] == '\r') {
      if (bytes.size() - next < 2) return state_;
      ++next;
    }
    if (bytes[next] != '\n') return state_ = ChunkedBody::kMalformed;
    body_.append(bytes, data, size);
    pos_ = next + 1;
  }
  return state_;
}
