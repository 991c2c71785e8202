#pragma once

// A file's bytes read and written whole, for tests' fixtures and checks.
//
//   qv_test::write_bytes(dir.file("page.html"), "<p>\xE9</p>");
//   EXPECT_EQ(qv_test::read_bytes(dir.file("page.html")), "<p>\xE9</p>");
//
// A file that cannot be read reads as empty; write_bytes replaces what the
// file held.

#include <fstream>
#include <iterator>
#include <string>

namespace qv_test {

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qv_test
