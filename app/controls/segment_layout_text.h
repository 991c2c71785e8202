#pragma once

// The text a tree row's coloured segments are laid out from: their UTF-8
// one after the other, each held between FIRST STRONG ISOLATE (U+2068) and
// POP DIRECTIONAL ISOLATE (U+2069), so that the segments stand left to
// right in their order whatever they hold: a right-to-left word in an
// attribute value, or a value and a text beside it that are both written
// right to left, never moves the markup between them. The text of each
// segment is still shown in its own direction. (An explicit formatting
// character inside a segment that pops the isolate early is the owner's to
// show otherwise: the element tree shows such characters as references.)
//
//   SegmentLayoutText text;
//   if (MakeSegmentLayoutText(segments, text)) {
//     layout(text.utf8);                          // drawn left to right
//     colour(text.Begin(i), text.End(i), ...);    // segment i with its isolates
//   }
//
// Pure; any thread.

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SegmentLayoutText {
  std::string utf8;
  // Byte offsets of each segment's isolate opening (begins) and of the end
  // of its closing (ends): segment i spans [begins[i], ends[i]).
  std::vector<int> begins;
  std::vector<int> ends;

  int Begin(std::size_t i) const { return begins[i]; }
  int End(std::size_t i) const { return ends[i]; }
};

// False, out unspecified, when a segment holds a line break (a row is one
// line; its owner draws it otherwise).
bool MakeSegmentLayoutText(const std::vector<std::pair<wxString, std::uint32_t>>& segments,
                           SegmentLayoutText& out);
