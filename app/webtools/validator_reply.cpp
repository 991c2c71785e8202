#include "app/webtools/validator_reply.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>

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
const char kLineMark[] = "Line ";
const char kTitleMark[] = "title=\"";
const char kDirectInputNotice[] = "Using Direct Input mode: UTF-8 character encoding assumed";
// A line text is a number; what follows "Line " is read this far at most.
constexpr std::size_t kMaxLineText = 64;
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

// The last occurrence of a mark that starts at or before a limit, for
// limits that only grow: one forward pass over the text in all, where a
// search back from every message would read the text again each time.
class LastOccurrence {
 public:
  LastOccurrence(const char* mark, std::size_t anchor) : mark_(mark), anchor_(anchor) {}

  std::size_t AtOrBefore(const std::string& text, std::size_t limit) {
    if (!started_) {
      next_ = Find(text, mark_, anchor_);
      started_ = true;
    }
    while (next_ != std::string::npos && next_ <= limit) {
      last_ = next_;
      next_ = Find(text, mark_, anchor_, next_ + 1);
    }
    return last_;
  }

 private:
  const char* mark_;
  std::size_t anchor_;
  bool started_ = false;
  std::size_t next_ = std::string::npos;
  std::size_t last_ = std::string::npos;
};

// What follows "Line " up to a comma, the end of the text or kMaxLineText
// bytes; a leading number too large for 32 bits reads "0".
std::string LineTextAt(const std::string& text, std::size_t start) {
  std::size_t end = start;
  const std::size_t stop = std::min(text.size(), start + kMaxLineText);
  while (end < stop && text[end] != ',') ++end;
  std::string line = text.substr(start, end - start);
  std::size_t digits = 0;
  while (digits < line.size() && IsDigit(line[digits])) ++digits;
  std::int32_t ignored = 0;
  if (digits > 0 && !ToInt32(line.substr(0, digits), ignored)) return "0";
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

void ReplaceAll(std::string& text, const char* from, const char* to) {
  const std::string needle(from);
  std::size_t at = text.find(needle);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  while (at != std::string::npos) {
    out.append(text, done, at - done).append(to);
    done = at + needle.size();
    at = text.find(needle, done);
  }
  out.append(text, done, std::string::npos);
  text.swap(out);
}

bool NeedsDecoding(const char* bytes, std::size_t length) {
  return std::memchr(bytes, '&', length) != nullptr || std::memchr(bytes, '\t', length) != nullptr ||
         std::memchr(bytes, '\n', length) != nullptr || std::memchr(bytes, '\r', length) != nullptr;
}

// Appends a message: the kind's prefix, then its bytes with entities and
// white space decoded. Most messages hold none: they are copied as they are.
void AppendMessage(CQVValidatorMessages& messages, const std::string& line, const char* bytes,
                   std::size_t length, const char* prefix) {
  if (!NeedsDecoding(bytes, length)) {
    messages.Append(line, prefix, std::string_view(bytes, length));
    return;
  }
  std::string text(prefix);
  text.append(bytes, length);
  DecodeValidatorEntities(text);
  messages.emplace_back(line, text);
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
  const std::size_t lineMarkLength = sizeof(kLineMark) - 1;
  const std::size_t titleMarkLength = sizeof(kTitleMark) - 1;
  // Searched by their "L" and "=", bytes rarer in messages than the first
  // of "title".
  LastOccurrence lines(kLineMark, 0);
  LastOccurrence titles(kTitleMark, 5);
  std::size_t count = 0;
  std::size_t bytes = 0;
  MeasureSpans(text, count, bytes);
  result.messages.reserve(count, bytes);
  std::size_t from = 0;
  for (;;) {
    const std::size_t span = Find(text, kMessageOpen, kMessageOpenAnchor, from);
    if (span == std::string::npos) return true;
    std::string lineText;
    if (span >= lineMarkLength) {
      const std::size_t at = lines.AtOrBefore(text, span - lineMarkLength);
      if (at != std::string::npos) lineText = LineTextAt(text, at + lineMarkLength);
    }
    const char* prefix = "";
    if (span >= titleMarkLength) {
      const std::size_t at = titles.AtOrBefore(text, span - titleMarkLength);
      if (at != std::string::npos && at + titleMarkLength < text.size())
        prefix = KindPrefix(text[at + titleMarkLength]);
    }
    const std::size_t close = Find(text, kMessageClose, 0, span);
    if (close == std::string::npos) return false;
    const char* begin = text.data() + span + openLength;
    const std::size_t length = close - span - openLength;
    if (length == sizeof(kDirectInputNotice) - 1 &&
        text.compare(span + openLength, length, kDirectInputNotice) == 0) {
      if (result.warnings > 0) --result.warnings;
    } else {
      AppendMessage(result.messages, lineText, begin, length, prefix);
    }
    from = close;
  }
}

void DecodeValidatorEntities(std::string& bytes) {
  if (bytes.find_first_of("&\t\n\r") == std::string::npos) return;
  ReplaceAll(bytes, "&quot;", "\"");
  ReplaceAll(bytes, "&gt;", ">");
  ReplaceAll(bytes, "&lt;", "<");
  ReplaceAll(bytes, "&amp;", "&");
  ReplaceAll(bytes, "&#38;", "&");
  ReplaceAll(bytes, "&#39;", "'");
  ReplaceAll(bytes, "\t", "  ");
  ReplaceAll(bytes, "\n", "");
  ReplaceAll(bytes, "\r", "");
}

void DecodeValidatorEntities(wxString& text) {
  std::string bytes = utl::ToUtf8(text);
  DecodeValidatorEntities(bytes);
  text = utl::FromUtf8(bytes);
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
    const std::size_t end = bytes.find("\r\n", pos_);
    if (end == std::string::npos) {
      if (bytes.size() - pos_ > kMaxChunkSizeLine) state_ = ChunkedBody::kMalformed;
      return state_;
    }
    if (end - pos_ > kMaxChunkSizeLine) return state_ = ChunkedBody::kMalformed;
    if (trailer_) {
      // Trailer lines are skipped; the blank line ends the body.
      if (end == pos_) state_ = ChunkedBody::kComplete;
      pos_ = end + 2;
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
      pos_ = end + 2;
      continue;
    }
    if (size > limit_ || body_.size() > limit_ - size) return state_ = ChunkedBody::kMalformed;
    const std::size_t data = end + 2;
    if (bytes.size() < data || bytes.size() - data < size + 2) return state_;
    if (bytes.compare(data + size, 2, "\r\n") != 0) return state_ = ChunkedBody::kMalformed;
    body_.append(bytes, data, size);
    pos_ = data + size + 2;
  }
  return state_;
}
