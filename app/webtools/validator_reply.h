#pragma once

// Reading the validator service's replies: the end of the header block,
// the three verdict headers, the message spans of the body, the text and
// entities of a message and the chunked transfer coding. Replies are
// outside input: every search is bounded by the reply's length and reads a
// byte a bounded number of times (the message parser measures the spans
// once to size its buffer, then carries the last "<li", "Line " and
// `title="` it passed forward instead of searching back from every
// message), numbers that do not fit fail or read as 0, and a message's
// markup is only dropped, never interpreted.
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
// `</span>` of result.reply, in order. A message's line text and kind come
// from its own block only: the bytes from its `<li` (or from the end of the
// message before it, when that is later) up to its span. The line text is
// the digit run behind the last "Line " that ends there (a number too large
// for 32 bits reads "0"); the kind is chosen by the byte behind the last
// `title="` that ends there ("E" "Error: ", "W" "Warning: ", "I" "Info: "),
// in front of the message's text (AppendValidatorMessageText). A span whose text
// is empty is no message (the service writes one after each message of its
// HTML5 checker); the direct-input notice is skipped and takes one warning
// off. False when a span has no closing tag (the messages before it are
// kept).
bool ParseValidatorMessages(CQVValidatorResult& result);

// The text of a message span's bytes as a reader sees it: tags dropped,
// entities decoded (DecodeValidatorEntities), every run of white space
// (space, tab, line feed, carriage return, form feed, also when written as
// a character reference) one space, none at either end. Appended to out.
void AppendValidatorMessageText(const char* bytes, std::size_t length, std::string& out);

// The service's entities decoded in one pass, each once: &quot; &amp; &lt;
// &gt; &apos; &nbsp; and numeric references (&#39; &#x2709;), so "&amp;lt;"
// ends as "&lt;". A reference to no character (0, a surrogate, past
// U+10FFFF) becomes U+FFFD; an unknown or unterminated one stays as it is.
void DecodeValidatorEntities(wxString& text);
// The same on UTF-8 bytes.
void DecodeValidatorEntities(std::string& bytes);

// Where a reply's header block ends: the offset of its body, behind the
// first empty line, whose line ends may be CR LF or a bare LF (as some CGI
// servers pass a script's lines through); npos while there is none. The
// search starts at from (bytes before it were searched already).
std::size_t ValidatorBodyStart(const std::string& reply, std::size_t from = 0);
// The status and header lines before body (ValidatorBodyStart), each
// without its line feed and ending in a carriage return (its own, or one
// added to a line that ended in a bare LF, so that no two lines run
// together), joined: what a header-only read keeps.
std::string ValidatorHeaderLines(const std::string& reply, std::size_t body);

// Where a reply's body ends.
struct ValidatorBodyRule {
  enum Kind { kUntilClose, kLength, kChunked } kind = kUntilClose;
  std::size_t length = 0;
};
// The rule of a reply's header block (status line and header lines, each
// ending in CR LF or LF): "Transfer-Encoding: chunked" wins over
// "Content-Length"; names and the coding in any letter case. A Content-Length that is no number reads as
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
// Lines may end in CR LF or a bare LF. kMalformed for a size line that is
// no hex number (or longer than 1024 bytes), a body that would pass limit,
// or a chunk not followed by a line end; kComplete after the last chunk's
// trailer lines and the blank line.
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
