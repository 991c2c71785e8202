#pragma once

// The bytes of prjmdata.dat: the kind marker kKindMarker, the format "1",
// the int32 little-endian number of projects, then name and path of every
// project. Every string: FF, the UTF-16 mark FE FF, its length in code
// units, then the units as UTF-16LE without a terminating zero. The length
// takes one of four forms, always the shortest that holds it: one byte
// (below 255); FF and 16 bits (below 0xFFFE); FF FFFF and 32 bits (below
// 0xFFFFFFFF); FF FFFF FFFFFFFF and 64 bits.
//
//   project_file::Contents contents = project_file::Read(bytes);
//   if (!contents.damage.empty()) report(contents.damage);   // contents.pairs: those read whole
//   std::string again = project_file::Write(contents.pairs);
//
// What counts as damage (the pairs read whole before it stay): a first
// string other than the marker (a file of another kind), a string without
// the mark FF FE FF, a length form the writer never makes (a longer form
// than the length needs, or FF FFFE), a length beyond the bytes left, a
// file cut inside a string, the count or a pair, and bytes after the last
// pair. A negative count reads as no project. Nothing is allocated by an
// announced length before the bytes it announces were found.
//
// Pure functions; any thread.

#include <string>
#include <utility>
#include <vector>

namespace project_file {

// The first string of every project list.
constexpr char16_t kKindMarker[] = u"12345678_90AB_CDEF_GHIJ_KLMNOPQRSTUX";
// The format string written after it (read and not looked at).
constexpr char16_t kFormat[] = u"1";

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

struct Contents {
  Pairs pairs;
  // Empty when the file is sound; otherwise what is wrong with it.
  std::string damage;
};

Contents Read(const std::string& bytes);
std::string Write(const Pairs& pairs);

// One string in the archive form (mark, length, units).
void AppendString(std::string& out, const std::u16string& text);

}  // namespace project_file
