#pragma once

// Reading the validator service's replies: the three verdict headers, the
// message spans of the body, the entities of a message and the chunked
// transfer coding. Replies are outside input: every search is bounded by
// the reply's length and reads a byte a bounded number of times (the message
// parser measures the spans once to size its buffer, then carries the last
// "Line " and `title="` it passed forward instead of searching back from
// every message), numbers that do not fit fail or read as 0, and nothing is
// interpreted as markup.
//
//   CQVValidatorResult result;
//   result.reply = headersAndBody;
//   if (ParseValidatorHeaders(result)) ParseValidatorMessages(result);
//
// All functions are pure and run on any thread.

#include <wx/string.h>

#include <cstddef>
#include <string>

#include "app/webtools/validator_result.h"

// The digit run after the first occurrence of name ("X-W3C-Validator-Errors")
// in the reply, behind any characters that are no digits; empty when the name
// or a digit is missing.
std::string ReadValidatorHeaderNumber(const std::string& reply, const char* name);
// The letter run after the first "X-W3C-Validator-Status", behind any
// characters that are no letters, when it reads "valid" or "invalid" in any
// letter case; else empty (an abort verdict).
std::string ReadValidatorStatus(const std::string& reply);

// Status and both counts from result.reply. Status becomes empty and the
// counts 0 first; false when a count is missing or does not fit in 32 bits,
// or when the verdict is neither valid nor invalid.
bool ParseValidatorHeaders(CQVValidatorResult& result);

// Appends one (line text, message text) pair per `<span class="msg">` ...
// `</span>` of result.reply, in order. A message's line text is what follows
// the last "Line " that starts at least 5 bytes before its span, up to a
// comma (a number too large for 32 bits reads "0"); its kind is chosen by the
// byte behind the last `title="` that starts at least 7 bytes before the
// span ("E" "Error: ", "W" "Warning: ", "I" "Info: "), in front of the
// message's decoded bytes. The direct-input notice is skipped and takes one
// warning off. False when a span has no
// closing tag (the messages before it are kept).
bool ParseValidatorMessages(CQVValidatorResult& result);

// The service's entities and white space, replaced one after the other:
// &quot; &gt; &lt; &amp; &#38; &#39;, a tab to two spaces, line feeds and
// carriage returns removed (so "&amp;lt;" ends as "&lt;").
void DecodeValidatorEntities(wxString& text);
// The same on UTF-8 bytes.
void DecodeValidatorEntities(std::string& bytes);

// Where a reply's body ends.
struct ValidatorBodyRule {
  enum Kind { kUntilClose, kLength, kChunked } kind = kUntilClose;
  std::size_t length = 0;
};
// The rule of a reply's header block (status line and header lines):
// "Transfer-Encoding: chunked" wins over "Content-Length"; names and the
// coding in any letter case. A Content-Length that is no number reads as
// kUntilClose; one larger than limit keeps its rule with length limit + 1,
// so the reply fails its cap as soon as it passes it.
ValidatorBodyRule ValidatorBodyRuleOf(const std::string& headers, std::size_t limit);

// Outcome of decoding a chunked body.
enum class ChunkedBody { kComplete, kIncomplete, kMalformed };

// Decodes a chunked body as it arrives: Decode is handed the body's bytes
// so far (the bytes behind the header block, growing between calls) and
// goes on where the previous call stopped, so a whole reply costs one pass.
//
//   ChunkedBodyDecoder decoder(limit);
//   while (decoder.Decode(body) == ChunkedBody::kIncomplete) body += more();
//   use(decoder.body());
//
// kMalformed for a size line that is no hex number (or longer than 1024
// bytes), a body that would pass limit, or a chunk not followed by CR LF;
// kComplete after the last chunk's trailer lines and the blank line.
class ChunkedBodyDecoder {
 public:
  explicit ChunkedBodyDecoder(std::size_t limit) : limit_(limit) {}
  ChunkedBody Decode(const std::string& bytes);
  const std::string& body() const { return body_; }

 private:
  std::size_t limit_;
  std::size_t pos_ = 0;
  bool trailer_ = false;
  ChunkedBody state_ = ChunkedBody::kIncomplete;
  std::string body_;
};
