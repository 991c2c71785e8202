#include "app/utl/url_helpers.h"

namespace utl {

namespace {

bool IsAsciiLetter(wxUniChar c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(wxUniChar c) {
  return c >= '0' && c <= '9';
}

// Length of the scheme at the start of url (the text before ":"), 0 when
// it does not begin with one.
size_t SchemeLength(const wxString& url) {
  if (url.empty() || !IsAsciiLetter(url[0])) return 0;
  for (size_t i = 1; i < url.length(); ++i) {
    const wxUniChar c = url[i];
    if (c == ':') return i;
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

}  // namespace

wxString LowerSchemeAndHost(const wxString& url) {
  const size_t scheme = SchemeLength(url);
  if (scheme == 0) return url;
  wxString result = url.Left(scheme).Lower();
  result += ':';
  size_t at = scheme + 1;
  if (url.compare(at, 2, "//") != 0) return result + url.Mid(at);
  result += "//";
  at += 2;
  size_t authority_end = url.find_first_of("/?#", at);
  if (authority_end == wxString::npos) authority_end = url.length();
  const wxString authority = url.Mid(at, authority_end - at);
  const size_t user_end = authority.rfind('@');
  const size_t host_start = user_end == wxString::npos ? 0 : user_end + 1;
  size_t host_end;
  if (authority.compare(host_start, 1, "[") == 0) {
    const size_t bracket = authority.find(']', host_start);
    host_end = bracket == wxString::npos ? authority.length() : bracket + 1;
  } else {
    host_end = authority.find(':', host_start);
    if (host_end == wxString::npos) host_end = authority.length();
  }
  result += authority.Left(host_start);
  result += authority.Mid(host_start, host_end - host_start).Lower();
  result += authority.Mid(host_end);
  result += url.Mid(authority_end);
  return result;
}

}  // namespace utl
