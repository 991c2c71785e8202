#pragma once

// Reading the bytes of a page from disk or from the network.
//
//   std::string bytes;
//   if (utl::ReadUrlContent("https://example.com/", bytes)) show(bytes);
//
// Blocks the calling thread (a worker, or the user-interface thread for a
// local file) until the bytes are read or a limit ends the transfer. Any
// thread; nothing is shared between calls.

#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace utl {

// Bounds of a network read. The defaults are the program's.
struct UrlReadLimits {
  // Name look-up and connection.
  std::chrono::milliseconds connect{15000};
  // The whole transfer, redirects included.
  std::chrono::milliseconds transfer{60000};
  // Bytes of the body; a larger body fails the read.
  std::size_t max_bytes = 64u * 1024u * 1024u;
  // Only http and https, for the address and every redirect (ftp and ftps
  // are refused too).
  bool web_only = false;
  // Only an answer with status 200 is read; any other status fails the
  // read before its body is taken.
  bool only_status_ok = false;
  // Asked from the transferring thread about once a second and whenever
  // data moves; true aborts the transfer at once (the read fails). Must
  // not block.
  std::function<bool()> cancelled;
};

// Reads the address's bytes.
// - Empty address: false.
// - Local (IsLocalFileUrl): the file at FileUrlToPath's path; content is
//   replaced by its bytes up to the first zero byte (all of them when it
//   holds none); false when it cannot be opened or read.
// - Otherwise the address gets "http://" when it has no scheme
//   (EnsureUrlScheme, case kept) and is read over http, https, ftp or ftps
//   with libcurl: a direct connection (no proxy), no cache, no cookies,
//   redirects followed (at most 10, to those schemes only), every limit
//   above applied. Each piece of body that arrives is appended to content
//   (which callers pass empty). False when the address cannot be opened
//   (bad address, refused scheme, no connection, no answer within the
//   limits), when a piece holds a zero byte (a page read as text cannot
//   hold one), when the body passes max_bytes, or when the transfer breaks
//   off; the pieces appended before stay in content. An answer with an
//   error status (404) is read like any other unless only_status_ok is
//   set. No compressed answers are asked for.
// contentType, when given, receives the Content-Type value of the last
// answer (after redirects) as the server sent it, its charset included;
// empty for a local file and for an answer without one.
bool ReadUrlContent(const wxString& url, std::string& content, const UrlReadLimits& limits = UrlReadLimits(),
                    std::string* contentType = nullptr);

}  // namespace utl
