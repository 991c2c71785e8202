/*
 * Joins the segments into one UTF-8 string, wrapping each in an isolate pair and noting byte
 * offsets, not character offsets, as the string grows.
 */
#include "app/controls/segment_layout_text.h"

namespace {

// Both marks take three bytes in UTF-8, so a first segment "ab" spans [0, 8).
constexpr char kFirstStrongIsolate[] = "\xE2\x81\xA8";
constexpr char kPopDirectionalIsolate[] = "\xE2\x81\xA9";

}  // namespace

bool MakeSegmentLayoutText(const std::vector<std::pair<wxString, std::uint32_t>>& segments,
                           SegmentLayoutText& out) {
  out.utf8.clear();
  out.begins.clear();
  out.ends.clear();
  out.begins.reserve(segments.size());
  out.ends.reserve(segments.size());
  for (const auto& segment : segments) {
    if (segment.first.find_first_of("\r\n") != wxString::npos) return false;
    out.begins.push_back(static_cast<int>(out.utf8.size()));
    out.utf8 += kFirstStrongIsolate;
    const wxScopedCharBuffer data = segment.first.utf8_str();
    out.utf8.append(data.data(), data.length());
    out.utf8 += kPopDirectionalIsolate;
    out.ends.push_back(static_cast<int>(out.utf8.size()));
  }
  return true;
}
