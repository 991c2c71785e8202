#pragma once

// The numbered versions of the page the editor's crash test saves, and the
// way back from a file to its version: a file is version n only when it
// holds exactly version n's bytes.

#include <string>

namespace editor_save_versions {

// Version n as UTF-8 text: about 200 KiB of lines naming n, with letters
// that windows-1250 writes as single bytes.
inline std::string Text(long n) {
  const std::string line = "<p>verze " + std::to_string(n) + " \xC5\xA1\xC4\x8D\xC5\x99</p>\n";
  std::string text;
  while (text.size() < 200 * 1024) text += line;
  return text;
}

// The same in windows-1250.
inline std::string Bytes(long n) {
  const std::string line = "<p>verze " + std::to_string(n) + " \x9A\xE8\xF8</p>\n";
  std::string bytes;
  std::size_t utf8 = 0;
  const std::size_t utf8Line = line.size() + 3;
  while (utf8 < 200 * 1024) {
    bytes += line;
    utf8 += utf8Line;
  }
  return bytes;
}

// The version the bytes hold whole, or -1.
inline long VersionOf(const std::string& bytes) {
  const std::string prefix = "<p>verze ";
  if (bytes.compare(0, prefix.size(), prefix) != 0) return -1;
  const long n = std::atol(bytes.c_str() + prefix.size());
  return Bytes(n) == bytes ? n : -1;
}

}  // namespace editor_save_versions
