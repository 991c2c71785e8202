#include "app/webtools/style_sheet_file_name.h"

#include <string>

namespace {

bool IsSchemeCharacter(wxUniChar c, bool first) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return !first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

// The path of an address ("" for one without: a host alone, "data:...");
// text without a scheme is a path itself. "\" counts as "/".
wxString AddressPath(const wxString& address) {
  wxString rest = address;
  rest.Replace("\\", "/");
  std::size_t colon = 0;
  while (colon < rest.length() && IsSchemeCharacter(rest[colon], colon == 0)) ++colon;
  if (colon > 0 && colon < rest.length() && rest[colon] == ':') {
    rest = rest.Mid(colon + 1);
    if (rest.StartsWith("//")) {
      // The authority ends at the path, the query or the fragment.
      const std::size_t end = rest.find_first_of("/?#", 2);
      rest = end == wxString::npos ? wxString() : rest.Mid(end);
    } else if (!rest.StartsWith("/")) {
      return wxString();  // an address without a hierarchy
    }
  }
  const std::size_t end = rest.find_first_of("?#");
  return end == wxString::npos ? rest : rest.Left(end);
}

int HexValue(wxUniChar c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// %XX decoded as UTF-8; the text as it is when the bytes are no UTF-8.
wxString PercentDecoded(const wxString& text) {
  if (text.Find('%') == wxNOT_FOUND) return text;
  std::string bytes;
  const wxScopedCharBuffer utf8 = text.utf8_str();
  const char* at = utf8.data();
  const std::size_t length = utf8.length();
  for (std::size_t i = 0; i < length; ++i) {
    const int high = i + 2 < length ? HexValue(at[i + 1]) : -1;
    const int low = i + 2 < length ? HexValue(at[i + 2]) : -1;
    if (at[i] == '%' && high >= 0 && low >= 0) {
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      bytes += at[i];
    }
  }
  const wxString decoded = wxString::FromUTF8(bytes.data(), bytes.size());
  return decoded.empty() && !bytes.empty() ? text : decoded;
}

// The name without what a file name may not hold, without blanks at either
// end; empty when nothing but dots is left.
wxString CleanFileName(const wxString& name) {
  static const wxString kNotInNames = "<>:\"/\\|?*";
  wxString clean;
  for (wxUniChar c : name) {
    if (c < 0x20 || c == 0x7F || kNotInNames.Find(c) != wxNOT_FOUND) continue;
    clean += c;
  }
  clean.Trim(true).Trim(false);
  bool onlyDots = true;
  for (wxUniChar c : clean) onlyDots = onlyDots && c == '.';
  return onlyDots ? wxString() : clean;
}

// The last segment of the address's path, decoded and cleaned.
wxString LastPathSegment(const wxString& address) {
  const wxString path = AddressPath(address);
  return CleanFileName(PercentDecoded(path.AfterLast('/')));
}

}  // namespace

wxString StyleSheetFileName(const wxString& address) {
  wxString name = LastPathSegment(address);
  if (name.empty()) return kDefaultStyleSheetFileName;
  const int dot = name.Find('.', true);
  if (dot == wxNOT_FOUND) return name + ".css";
  // "theme." and ".css": the missing part filled in, never a hidden file.
  if (dot == static_cast<int>(name.length()) - 1) name += "css";
  if (name.StartsWith(".")) name = "style" + name;
  return name;
}

wxString StyleBlockFileName(const wxString& pageAddress, int index) {
  wxString stem = LastPathSegment(pageAddress);
  const int dot = stem.Find('.', true);
  if (dot > 0) stem.Truncate(static_cast<std::size_t>(dot));
  const wxString number = wxString::Format("%d", index + 1);
  return stem.empty() ? "style" + number + ".css" : stem + "-style" + number + ".css";
}
