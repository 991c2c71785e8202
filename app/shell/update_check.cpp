/*
 * Builds the address of a small text, fetches it and turns it into an announcement only when each
 * field passes its check. CheckForUpdate drives the path: ReadUrlContent yields raw bytes,
 * DecodeUpdateBytes makes text of them, and SplitUpdateText cuts that into fields and judges them.
 * A false from one stage ends the check, so later stages rely on what earlier ones refused. The
 * functions keep no state between calls.
 */
#include "app/shell/update_check.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "app/utl/charset_helpers.h"
#include "app/utl/url_content.h"
#include "charset/native_encoding.h"

namespace {

constexpr std::size_t kMaxVersionLength = 64;
constexpr std::size_t kMaxDownloadUrlLength = 2048;

bool HasWebScheme(const wxString& address, std::size_t& hostStart) {
  const wxString lower = address.Lower();
  for (const char* scheme : {"http://", "https://"}) {
    if (lower.StartsWith(scheme)) {
      hostStart = std::char_traits<char>::length(scheme);
      return true;
    }
  }
  return false;
}

// The decimal number at the start of the field, as the profile compares it;
// false when its digits do not fit 32 bits.
bool ParseBuild(const wxString& field, int& build) {
  std::size_t at = 0;
  while (at < field.length() && (field[at] == ' ' || field[at] == '\t' || field[at] == '\n' ||
                                 field[at] == '\r' || field[at] == '\v' || field[at] == '\f')) {
    ++at;
  }
  bool negative = false;
  if (at < field.length() && (field[at] == '+' || field[at] == '-')) {
    negative = field[at] == '-';
    ++at;
  }
  std::int64_t value = 0;
  // The limit is on the magnitude, so it is one larger for a negative number: 2147483648 against
  // 2147483647.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                      : std::numeric_limits<std::int32_t>::max();
  for (; at < field.length() && field[at] >= '0' && field[at] <= '9'; ++at) {
    value = value * 10 + (static_cast<int>(field[at].GetValue()) - '0');
    // Testing after each digit keeps value far inside 64 bits however long the run of digits is.
    if (value > limit) return false;
  }
  // Without digits value is still 0, so "abc" gives build 0, while "12abc" gives 12.
  build = static_cast<int>(negative ? -value : value);
  return true;
}

bool IsAcceptableVersionText(const wxString& text) {
  if (text.length() > kMaxVersionLength) return false;
  for (const wxUniChar c : text) {
    const auto code = c.GetValue();
    // Refuses the control characters on both sides of printable ASCII and the Unicode line and
    // paragraph separators; an empty text passes.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x2028 || code == 0x2029) return false;
  }
  return true;
}

}  // namespace

UpdateFetchLimits ProgramUpdateFetchLimits() {
  UpdateFetchLimits limits;
  if (const char* text = std::getenv("QUENVAR_UPDATE_LIMIT_MS")) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The whole variable must be a number: "500ms" stops before its end and is ignored. A number
    // too large for strtoll comes back as its maximum and fails the one-hour bound.
    if (end != text && *end == '\0' && value > 0 && value <= 3600000) {
      limits.connect = std::chrono::milliseconds(value);
      limits.transfer = std::chrono::milliseconds(value);
    }
  }
  return limits;
}

wxString UpdateTextAddress(const wxString& site) {
  wxString base = site;
  base.Trim(true).Trim(false);
  std::size_t hostStart = 0;
  if (!HasWebScheme(base, hostStart)) return wxString();
  while (base.EndsWith("/")) base.RemoveLast();
  if (base.length() <= hostStart) return wxString();
  return base + kUpdateTextPath;
}

bool DecodeUpdateBytes(const std::string& bytes, wxString& text) {
  // Must come before decoding, because DecodeText cuts its result at the first zero character and
  // would hide the rest.
  if (bytes.find('\0') != std::string::npos) return false;
  // Empty input is settled here because an empty result from DecodeText is taken as a failure
  // below.
  if (bytes.empty()) {
    text.clear();
    return true;
  }
  const tools::module_u16string charset = tools::detail::get_default_charset();
  const wxString decoded = utl::DecodeText(bytes, std::u16string(charset.begin(), charset.end()));
  // The converter replaces what does not decode (U+FFFD, or U+001A in
  // single-byte charsets) and gives nothing at all on a failure.
  if (decoded.empty()) return false;
  for (const wxUniChar c : decoded) {
    if (c.GetValue() == 0xFFFD || c.GetValue() == 0x1A) return false;
  }
  text = decoded;
  return true;
}

bool IsAcceptableDownloadUrl(const wxString& address) {
  if (address.length() > kMaxDownloadUrlLength) return false;
  for (const wxUniChar c : address) {
    const auto code = c.GetValue();
    if (code <= 0x20 || code >= 0x7F || code == '"' || code == '\'') return false;
  }
  std::size_t hostStart = 0;
  if (!HasWebScheme(address, hostStart)) return false;
  // A host must follow: neither empty nor starting with a path.
  return address.length() > hostStart && address[hostStart] != '/' && address[hostStart] != '?' &&
         address[hostStart] != '#';
}

bool SplitUpdateText(const wxString& text, UpdateAnnouncement& announcement) {
  wxString fields[3];
  int field = 0;
  for (const wxUniChar c : text) {
    if (c == ';') {
      // Leaves at the third ';' before fields[3] could be written; the text after it is ignored.
      if (++field == 3) break;
      continue;
    }
    fields[field] += c;
  }
  if (field < 3) return false;
  int build = 0;
  if (!ParseBuild(fields[0], build)) return false;
  if (!IsAcceptableVersionText(fields[1])) return false;
  if (!IsAcceptableDownloadUrl(fields[2])) return false;
  announcement.build = build;
  announcement.versionText = fields[1];
  announcement.downloadUrl = fields[2];
  announcement.newer = build > kRunningBuild;
  return true;
}

bool CheckForUpdate(const wxString& url, UpdateAnnouncement& announcement, const UpdateFetchLimits& limits,
                    const std::function<bool()>& cancelled) {
  std::size_t hostStart = 0;
  if (!HasWebScheme(url, hostStart)) return false;
  utl::UrlReadLimits read;
  read.connect = limits.connect;
  read.transfer = limits.transfer;
  read.max_bytes = limits.max_bytes;
  read.web_only = true;
  read.only_status_ok = true;
  read.cancelled = cancelled;
  std::string bytes;
  if (!utl::ReadUrlContent(url, bytes, read)) return false;
  wxString text;
  if (!DecodeUpdateBytes(bytes, text)) return false;
  // Filled apart from the caller's object, which therefore stays untouched when the split fails.
  UpdateAnnouncement found;
  if (!SplitUpdateText(text, found)) return false;
  announcement = found;
  return true;
}
