#pragma once

// File access of the data file loader. The portable part (data_node_file.cpp)
// decides what to read and in which order; these functions touch the file
// system. Paths are UTF-8 bytes.

#include <string>
#include <vector>

namespace tools {
namespace detail {

// The whole content of a regular file as bytes. Throws
// std::runtime_error("Failed to open file for reading.") when the path
// cannot be opened, is not a regular file or cannot be read.
std::string readFileBytes(const std::string& path);

// Names of every entry of the folder except "." and "..", in the order the
// system lists them. Throws std::system_error when the folder cannot be
// listed (also for an empty folder path).
std::vector<std::string> listFolder(const std::string& folder);

}  // namespace detail
}  // namespace tools

#include <cstdint>

#include "tools/module_string.h"

namespace tools {
namespace detail {

// Text-mode reading of a file's bytes: a CR LF pair becomes LF (a lone CR
// stays) and a byte 0x1A ends the content.
std::string textModeContent(const std::string& bytes);

// Stem and extension of a file name: the extension runs from the last "."
// to the end, and is empty when there is no "." or the name is "." or "..";
// the stem is the rest.
module_u16string fileExtension(const module_u16string& name);
module_u16string fileStem(const module_u16string& name);

// The order key of a companion file: the integer that starts text (leading
// white space skipped, optional sign, decimal digits up to the first other
// character), or INT32_MIN when no digits follow or the number does not fit
// in 32 bits.
std::int32_t companionOrderKey(const module_u16string& text);

}  // namespace detail
}  // namespace tools
