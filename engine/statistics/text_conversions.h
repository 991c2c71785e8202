#pragma once

// UTF-16 <-> UTF-8 for standard strings, used where the statistics file and
// the upload body are written. Embedded zero units are converted like any
// other; text that is not valid in its encoding has each bad part replaced
// by U+FFFD, so only an empty input gives an empty result.

#include <string>

namespace qvengine {

std::string std_wstring_to_utf8(const std::u16string& text);
std::u16string utf8_to_std_wstring(const std::string& text);

}  // namespace qvengine
