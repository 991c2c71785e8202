#pragma once

// The lines of config.ini as bytes: one pair a line, the key, "=" and the
// value, each line ended by CR LF; keys and values in the form of
// config_text.h.
//
//   config_lines::Pairs pairs;
//   if (config_lines::Parse(bytes, pairs) != config_lines::Damage::kNone) ...
//   std::string again = config_lines::Serialize(pairs);
//
// Reading: CR LF and a lone LF both end a line (a CR elsewhere belongs to
// the text); a last line without a line end still counts when it is not
// empty; the first "=" of a line ends its key; a line without "=" gives an
// empty key and the whole line as value, an empty line an empty key and an
// empty value. A byte 0x1A ends the file (what stands before it on its line
// still counts). The writer writes neither a zero byte nor 0x1A, so a file
// is damaged when it holds a zero byte (reading stops there; the lines
// before it stay) or when bytes follow a 0x1A (they are not read).
//
// Pure functions; any thread.

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace config_lines {

using Pairs = std::vector<std::pair<wxString, wxString>>;

enum class Damage {
  kNone,
  // A zero byte stopped the reading.
  kZeroByte,
  // Bytes follow a 0x1A.
  kBytesAfterEnd,
};

// Appends the pairs of bytes to pairs.
Damage Parse(const std::string& bytes, Pairs& pairs);

std::string Serialize(const Pairs& pairs);

// The decimal number at the start of a value: leading white space and one
// sign are taken, reading stops at the first non-digit, no digit gives 0,
// and a number beyond the 32-bit range gives the nearest limit.
std::int32_t ParseInt(const wxString& value);

}  // namespace config_lines
