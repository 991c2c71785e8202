#pragma once

// The bytes of history.dat: a little-endian header {int32 format, written
// as 7 and not read; int32 count}, then count lines, newest first, each
// the entry's UTF-16LE code units followed by one 0x000A unit. No byte
// order mark, no terminating zero, no trailer.
//
//   history_file::Contents contents = history_file::Read(bytes);
//   if (!contents.damage.empty()) report(contents.damage);   // contents.lines: the whole lines read
//   std::string again = history_file::Write(contents.lines);
//
// What counts as damage (the lines read whole before it stay): a file
// shorter than its header, a negative count, fewer lines than the count
// (the file ends first), a last line cut (no line end, or half a code
// unit), and bytes after the last counted line. Nothing is reserved or
// allocated by the count: lines are taken one by one from the bytes that
// are there.
//
// Pure functions; any thread.

#include <string>
#include <vector>

namespace history_file {

constexpr int kFormat = 7;
constexpr std::size_t kHeaderSize = 8;

struct Contents {
  std::vector<std::u16string> lines;
  // Empty when the file is sound; otherwise what is wrong with it.
  std::string damage;
};

Contents Read(const std::string& bytes);
std::string Write(const std::vector<std::u16string>& lines);
// The bytes one line takes in the file.
inline std::size_t LineSize(const std::u16string& line) {
  return 2 * (line.size() + 1);
}

}  // namespace history_file
