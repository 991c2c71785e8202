// libFuzzer target for the readers of the validation service's replies:
// every input is read as a reply (verdict headers and message spans), as a
// header block (the body rule) and as a chunked body. Nothing may crash,
// read out of bounds, leak or throw, and:
//  - the message parser, which carries the last "<li", "Line " and
//    `title="` forward, must give the messages of a parser that searches
//    back from every message within its own block and reads its text the
//    plain way (a difference aborts);
//  - a parsed verdict is "valid" or "invalid" in some letter case, and the
//    counts are not negative;
//  - the chunked body decoded whole and decoded as it arrives in two parts
//    must agree.
//
// Not part of the normal build or `make test`. Build it with clang and
// AddressSanitizer in a tree of its own:
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
//         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
//         -DQV_FUZZ=ON -DQV_SANITIZE=address
//   cmake --build build-fuzz --target validator_reply_fuzz
//   mkdir -p fuzz-corpus-validator && build-fuzz/tests/validator_reply_fuzz -max_total_time=300 \
//       -max_len=65536 fuzz-corpus-validator

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/utl/module_text.h"
#include "app/webtools/validator_reply.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Whether the "<li" at `at` opens a list item.
bool IsItem(const std::string& text, std::size_t at) {
  if (at + 3 >= text.size()) return false;
  const char c = text[at + 3];
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The last occurrence of mark that starts at or before limit and at or after
// floor; npos when none.
std::size_t LastIn(const std::string& text, const std::string& mark, std::size_t limit, std::size_t floor) {
  const std::size_t at = text.rfind(mark, limit);
  return at == std::string::npos || at < floor ? std::string::npos : at;
}

// A message's text as a reader sees it, the plain way: tags dropped, then
// each reference decoded (white space ones as white space), then white space
// runs made one space and trimmed.
std::string ReferenceText(const std::string& raw) {
  std::string pieces;  // with white space kept, references decoded
  for (std::size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
    const bool opensTag = c == '<' && (std::isalpha(static_cast<unsigned char>(next)) != 0 || next == '/' ||
                                       next == '!' || next == '?');
    if (opensTag && raw.find('>', i + 1) != std::string::npos) {
      i = raw.find('>', i + 1) + 1;
      continue;
    }
    if (c == '&') {
      std::string one(raw, i, 32);
      const std::size_t end = one.find_first_of(";&", 1);
      if (end != std::string::npos && one[end] == ';') {
        std::string reference = one.substr(0, end + 1);
        DecodeValidatorEntities(reference);
        if (reference != one.substr(0, end + 1)) {
          pieces += reference;
          i += end + 1;
          continue;
        }
      }
    }
    pieces.push_back(c);
    ++i;
  }
  std::string text;
  bool space = false;
  for (char c : pieces) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      space = true;
      continue;
    }
    if (space && !text.empty()) text.push_back(' ');
    space = false;
    text.push_back(c);
  }
  return text;
}

// The messages as a search back from every span, within its own block,
// finds them.
std::vector<std::pair<std::string, std::string>> SearchBackMessages(const std::string& text, int& warnings,
                                                                    bool& complete) {
  std::vector<std::pair<std::string, std::string>> messages;
  const std::string open = "<span class=\"msg\">";
  std::size_t from = 0;
  std::size_t previousEnd = 0;
  complete = true;
  for (;;) {
    const std::size_t span = text.find(open, from);
    if (span == std::string::npos) return messages;
    std::size_t block = previousEnd;
    for (std::size_t at = span >= 3 ? text.rfind("<li", span - 3) : std::string::npos;
         at != std::string::npos && at >= block;
         at = at == 0 ? std::string::npos : text.rfind("<li", at - 1)) {
      if (IsItem(text, at)) {
        block = at;
        break;
      }
    }
    std::string line;
    if (span >= 5) {
      const std::size_t at = LastIn(text, "Line ", span - 5, block);
      if (at != std::string::npos) {
        std::size_t end = at + 5;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        std::string digits = text.substr(at + 5, end - at - 5);
        std::string leading = digits;
        while (leading.size() > 1 && leading[0] == '0') leading.erase(0, 1);
        const bool overflows = leading.size() > 10 || (leading.size() == 10 && leading > "2147483647");
        line = overflows ? std::string("0") : digits;
      }
    }
    std::string prefix;
    if (span >= 7) {
      const std::size_t at = LastIn(text, "title=\"", span - 7, block);
      if (at != std::string::npos && at + 7 < text.size()) {
        const char kind = text[at + 7];
        prefix = kind == 'E' ? "Error: " : kind == 'W' ? "Warning: " : kind == 'I' ? "Info: " : "";
      }
    }
    const std::size_t close = text.find("</span>", span);
    if (close == std::string::npos) {
      complete = false;
      return messages;
    }
    const std::string message = ReferenceText(text.substr(span + open.size(), close - span - open.size()));
    if (message == "Using Direct Input mode: UTF-8 character encoding assumed") {
      if (warnings > 0) --warnings;
    } else if (!message.empty()) {
      messages.emplace_back(line, prefix + message);
    }
    from = close;
    previousEnd = close + 7;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  CQVValidatorResult result;
  result.reply = bytes;
  if (ParseValidatorHeaders(result)) {
    Check(result.status.Lower() == "valid" || result.status.Lower() == "invalid");
    Check(result.errors >= 0 && result.warnings >= 0);
  } else {
    Check(result.status.empty() && result.errors == 0 && result.warnings == 0);
  }
  int warnings = result.warnings;
  bool complete = true;
  const auto expected = SearchBackMessages(bytes, warnings, complete);
  Check(ParseValidatorMessages(result) == complete);
  Check(result.messages == expected);
  Check(result.warnings == warnings);

  const std::size_t limit = 1u << 16;
  const ValidatorBodyRule rule = ValidatorBodyRuleOf(bytes, limit);
  Check(rule.kind != ValidatorBodyRule::kLength || rule.length <= limit + 1);

  ChunkedBodyDecoder whole(limit);
  const ChunkedBody wholeState = whole.Decode(bytes);
  ChunkedBodyDecoder parts(limit);
  ChunkedBody partState = parts.Decode(bytes.substr(0, size / 2));
  if (partState == ChunkedBody::kIncomplete) partState = parts.Decode(bytes);
  Check(partState == wholeState);
  if (wholeState != ChunkedBody::kMalformed) Check(parts.body() == whole.body());
  Check(whole.body().size() <= limit);
  return 0;
}
