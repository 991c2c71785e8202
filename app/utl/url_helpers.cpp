/*
 * Classifies and rewrites addresses purely as text: local or not, path to file address and back,
 * scheme added, stripped or lowered, and a flat name. StripUrlScheme and EnsureUrlScheme share the
 * kSchemes list, and FileUrlToPath and UrlToFlatName build on StripUrlScheme. Functions that take
 * a non-const wxString reference leave their result in it.
 */
#include "app/utl/url_helpers.h"

#include <string>

#include "app/utl/module_text.h"

namespace utl {

namespace {

// No entry is the start of another, so the order of the list does not affect which one matches.
const char* const kSchemes[] = {"http://", "https://", "ftp://", "ftps://", "file:///"};

bool StartsWithNoCase(const wxString& text, const wxString& prefix) {
  return text.length() >= prefix.length() && text.Left(prefix.length()).CmpNoCase(prefix) == 0;
}

int HexValue(wxUniChar c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c.GetValue() - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c.GetValue() - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c.GetValue() - 'A' + 10);
  return -1;
}

// Every %XX as its byte; other characters as their UTF-8 bytes; the bytes
// read as UTF-8.
wxString PercentDecode(const wxString& text) {
  std::string bytes;
  for (size_t i = 0; i < text.length(); ++i) {
    // The length test keeps both digit look-ups in range. A "%" without two hex digits after it
    // stays as it is, so "50%" is unchanged.
    if (text[i] == '%' && i + 2 < text.length() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      // "%C3%A9" gives the bytes 12 * 16 + 3 = 195 and 10 * 16 + 9 = 169. They form one character
      // only together, hence the decoding after the loop.
      bytes.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      bytes += ToUtf8(wxString(text[i]));
    }
  }
  return FromUtf8(bytes);
}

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

bool IsLocalFileUrl(const wxString& url) {
  if (url.empty()) return false;
  return StartsWithNoCase(url, "file:///") || url[0] == '/';
}

bool IsLocalHostUrl(const wxString& url) {
  const wxString lower = url.Lower();
  return lower.Contains("localhost") || lower.Contains("127.0.0.1");
}

void PathToFileUrl(wxString& url, const wxString& path) {
  static const char kDigits[] = "0123456789ABCDEF";
  static const std::string kEncoded = " !#$&'()%?\\";
  std::string encoded = path.StartsWith("/") ? "file://" : "file:///";
  for (unsigned char byte : ToUtf8(path)) {
    // "%" is among the encoded characters, so a file name that contains "%41" comes back unchanged
    // from FileUrlToPath instead of turning into "A".
    if (byte > 0x7F || kEncoded.find(static_cast<char>(byte)) != std::string::npos) {
      encoded.push_back('%');
      encoded.push_back(kDigits[byte >> 4]);
      encoded.push_back(kDigits[byte & 15]);
    } else {
      encoded.push_back(static_cast<char>(byte));
    }
  }
  // Every byte above 0x7F was encoded, so the text is pure ASCII here.
  url = wxString::FromAscii(encoded.c_str());
}

bool StripPrefixNoCase(const wxString& prefix, wxString& text) {
  if (!StartsWithNoCase(text, prefix)) return false;
  text.Remove(0, prefix.length());
  return true;
}

wxString StripUrlScheme(const wxString& url) {
  wxString stripped = url;
  if (!stripped.empty() && stripped.Last() == '/') stripped.RemoveLast();
  for (const char* scheme : kSchemes) {
    if (StripPrefixNoCase(scheme, stripped)) break;
  }
  return stripped;
}

void FileUrlToPath(wxString& path, const wxString& url) {
  if (StartsWithNoCase(url, "file:///")) {
    wxString rest = url.Mid(7);  // keeps the path's leading "/"
    // The length test keeps the root folder "/" from becoming empty.
    if (rest.length() > 1 && rest.Last() == '/') rest.RemoveLast();
    path = PercentDecode(rest);
  } else if (url.StartsWith("/")) {
    // A bare path is not percent-decoded: "%20" in it is part of the file name.
    path = url;
    if (path.length() > 1 && path.Last() == '/') path.RemoveLast();
  } else {
    path = PercentDecode(StripUrlScheme(url));
  }
}

void UrlToFlatName(wxString& name, const wxString& url) {
  name = StripUrlScheme(url);
  while (!name.empty() && (name.Last() == '/' || name.Last() == '\\')) name.RemoveLast();
  name.Replace("\\", "_");
  name.Replace("/", "_");
}

void EnsureUrlScheme(wxString& url) {
  for (const char* scheme : kSchemes) {
    if (StartsWithNoCase(url, scheme)) return;
  }
  url.Prepend("http://");
}

wxString LowerSchemeAndHost(const wxString& url) {
  const size_t scheme = SchemeLength(url);
  if (scheme == 0) return url;
  wxString result = url.Left(scheme).Lower();
  result += ':';
  size_t at = scheme + 1;
  // Without "//" there is no host to lower, so only the scheme changes: "MAILTO:Bob" becomes
  // "mailto:Bob".
  if (url.compare(at, 2, "//") != 0) return result + url.Mid(at);
  result += "//";
  at += 2;
  size_t authority_end = url.find_first_of("/?#", at);
  if (authority_end == wxString::npos) authority_end = url.length();
  const wxString authority = url.Mid(at, authority_end - at);
  // The last "@" ends the user part, which keeps its case because user names and passwords may
  // depend on it.
  const size_t user_end = authority.rfind('@');
  const size_t host_start = user_end == wxString::npos ? 0 : user_end + 1;
  size_t host_end;
  // A bracketed IPv6 host contains colons itself, so its end is the "]" and not the first ":".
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
