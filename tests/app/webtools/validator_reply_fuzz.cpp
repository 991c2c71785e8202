// libFuzzer target for the readers of the validation service's replies:
// every input is read as a reply (verdict headers and message spans), as a
// header block (the body rule) and as a chunked body. Nothing may crash,
// read out of bounds, leak or throw, and:
//  - the message parser, which carries the last "Line " and `title="`
//    forward, must give the messages of a parser that searches back from
//    every message as the service's format describes (a difference aborts);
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

// The messages as a search back from every span finds them.
std::vector<std::pair<std::string, std::string>> SearchBackMessages(const std::string& text, int& warnings,
                                                                    bool& complete) {
  std::vector<std::pair<std::string, std::string>> messages;
  const std::string open = "<span class=\"msg\">";
  std::size_t from = 0;
  complete = true;
  for (;;) {
    const std::size_t span = text.find(open, from);
    if (span == std::string::npos) return messages;
    std::string line;
    if (span >= 5) {
      const std::size_t at = text.rfind("Line ", span - 5);
      if (at != std::string::npos) {
        const std::size_t start = at + 5;
        std::size_t end = start;
        while (end < text.size() && end < start + 64 && text[end] != ',') ++end;
        std::string digits = text.substr(start, end - start);
        std::size_t n = 0;
        while (n < digits.size() && digits[n] >= '0' && digits[n] <= '9') ++n;
        std::string leading = digits.substr(0, n);
        while (leading.size() > 1 && leading[0] == '0') leading.erase(0, 1);
        const bool overflows = leading.size() > 10 || (leading.size() == 10 && leading > "2147483647");
        line = overflows ? std::string("0") : digits;
      }
    }
    std::string prefix;
    if (span >= 7) {
      const std::size_t at = text.rfind("title=\"", span - 7);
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
    std::string message = text.substr(span + open.size(), close - span - open.size());
    if (message == "Using Direct Input mode: UTF-8 character encoding assumed") {
      if (warnings > 0) --warnings;
    } else {
      DecodeValidatorEntities(message);
      messages.emplace_back(line, prefix + message);
    }
    from = close;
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
