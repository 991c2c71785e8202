/*
 * Decides from the text of an address whether it counts as private, with no name lookup. The text
 * is cut down step by step: leading blanks, scheme, user information and port go, until a host is
 * left. Bracketed hosts are tested as IPv6, numeric ones as IPv4, and the rest by name. Whatever
 * cannot be parsed on the way counts as private, so a doubtful address is kept back.
 */
#include "app/webtools/local_page_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "app/utl/module_text.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsPrivateV4(std::uint32_t a) {
  const auto in = [a](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  return in(0x00000000, 8) || in(0x0A000000, 8) || in(0x7F000000, 8) || in(0xA9FE0000, 16) ||
         in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10) || a == 0xFFFFFFFF;
}

bool IsPrivateV6(const unsigned char* b) {
  bool zeroTo10 = true;
  for (int i = 0; i < 10; ++i) zeroTo10 = zeroTo10 && b[i] == 0;
  if (zeroTo10 && b[10] == 0 && b[11] == 0) {
    bool zeroTo15 = true;
    for (int i = 12; i < 15; ++i) zeroTo15 = zeroTo15 && b[i] == 0;
    // :: and ::1; other IPv4-compatible forms are read as their IPv4 address.
    if (zeroTo15 && b[15] <= 1) return true;
  }
  if (zeroTo10 && ((b[10] == 0xFF && b[11] == 0xFF) || (b[10] == 0 && b[11] == 0))) {
    const std::uint32_t v4 = (std::uint32_t{b[12]} << 24) | (std::uint32_t{b[13]} << 16) |
                             (std::uint32_t{b[14]} << 8) | std::uint32_t{b[15]};
    return IsPrivateV4(v4);
  }
  if ((b[0] & 0xFE) == 0xFC) return true;                  // unique-local
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return true;  // link-local
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0) return true;  // site-local
  return false;
}

}  // namespace

bool IsPrivatePageAddress(const wxString& url) {
  std::string text = utl::ToUtf8(url);
  std::size_t start = 0;
  while (start < text.size() && static_cast<unsigned char>(text[start]) <= ' ') ++start;
  text = text.substr(start);
  if (text.empty() || text[0] == '/' || text[0] == '\\') return true;
  std::string rest = text;
  const std::size_t scheme = text.find("://");
  const std::size_t colon = text.find(':');
  if (scheme != std::string::npos && scheme == colon) {
    const std::string name = Lower(text.substr(0, scheme));
    if (name != "http" && name != "https") return true;
    rest = text.substr(scheme + 3);
  } else if (colon != std::string::npos && text.find_first_of("/?#") > colon) {
    // "mailto:", "data:", "file:/a" and other schemes without "//", unless
    // what is before the colon is a host with a port ("site:8080/").
    const std::string after = text.substr(colon + 1);
    // With "site:8080/" the first non-digit and the slash are both at 4, so this is a port and the
    // host is judged below. With "mailto:x" a non-digit comes at 0, before the end at 1, so it is
    // a scheme.
    if (after.empty() ||
        after.find_first_not_of("0123456789") < std::min(after.find_first_of("/?#"), after.size()))
      return true;
  }
  std::string authority = rest.substr(0, rest.find_first_of("/?#\\"));
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  std::string host;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return true;
    host = authority.substr(1, close - 1);
    const std::size_t zone = host.find('%');
    if (zone != std::string::npos) return true;  // a zone names an interface of this machine
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) != 1) return true;
    return IsPrivateV6(v6.s6_addr);
  }
  // Trailing dots go before the comparisons, so "localhost." is still matched as "localhost".
  host = Lower(authority.substr(0, authority.find(':')));
  while (!host.empty() && host.back() == '.') host.pop_back();
  if (host.empty()) return true;
  if (host == "localhost" || EndsWith(host, ".localhost") || EndsWith(host, ".local")) return true;
  // A name such as "abc.de" passes this filter too; inet_aton refuses it and it falls through to
  // the dot test.
  if (host.find_first_not_of("0123456789abcdefx.") == std::string::npos) {
    in_addr v4{};
    if (inet_aton(host.c_str(), &v4) != 0) return IsPrivateV4(ntohl(v4.s_addr));
  }
  return host.find('.') == std::string::npos;
}
