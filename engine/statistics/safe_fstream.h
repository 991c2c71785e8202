#pragma once

// A file stream that never overwrites its target in place.
//
//   qvengine::safe_ofstream out;
//   out.open(u"/home/me/.config/Quenvar/stats.dat", std::ios::out | std::ios::binary);
//   if (!out.is_open()) fail();
//   out.write(bytes, count);
//   out.close();   // the new file replaces the old one here, or throws
//
//   qvengine::safe_ifstream in;
//   in.open(name, std::ios::in | std::ios::binary);   // falls back to name + ".old"
//
// A write goes to name + ".temp"; closing the stream commits it: the target
// is copied to name + ".old", ".temp" is renamed over the target in one step,
// and ".old" is removed. A write whose data or whose close failed commits
// nothing: the target keeps its previous content, ".temp" is removed and
// close() throws std::runtime_error. A failed rename throws
// boost::filesystem::filesystem_error from close(). The destructor closes
// (and so commits) an open stream but never throws; callers that must know
// whether a write reached the disk call close() themselves.
//
// A read opens name, or name + ".old" when name cannot be opened; a stream
// that opened neither is not open and has its fail state set.
//
// A stream belongs to one thread.

#include <fstream>
#include <functional>
#include <ios>
#include <stdexcept>
#include <string>

#include "tools/module_string.h"

namespace qvengine {
namespace detail {

// The file name of a module text, as the file system takes it (UTF-8).
std::string file_name_of(const tools::module_wstring& name);

// Whether a file or folder of that name exists; errors count as missing.
bool file_exists(const std::string& name);

// Copies name to name + ".temp" unless ".temp" exists; failures are ignored.
void copy_to_temp(const std::string& name);

// Removes a file; failures are ignored.
void remove_file(const std::string& name);

// Makes name + ".temp" the new content of name (see the header comment).
void commit_safe_write(const std::string& name);

}  // namespace detail

template <class Stream>
class safe_fstream : public Stream {
 public:
  safe_fstream() = default;
  safe_fstream(const safe_fstream&) = delete;
  safe_fstream& operator=(const safe_fstream&) = delete;
  ~safe_fstream() {
    try {
      close();
    } catch (...) {
      // A destructor reports nothing; the target keeps its previous content.
    }
  }

  // Opens name for reading (mode holds in) or for a safe write (mode holds
  // out but not in). Throws std::invalid_argument "invalid safe_fstream open
  // flags" when mode holds neither. An open stream is closed (and committed)
  // first.
  void open(const tools::module_wstring& name, std::ios_base::openmode mode) {
    if (Stream::is_open()) close();
    const std::string file = detail::file_name_of(name);
    if ((mode & std::ios_base::in) != 0) {
      Stream::open(file, mode);
      if (!Stream::is_open()) Stream::open(file + ".old", mode);
      if (Stream::is_open()) Stream::clear();
    } else if ((mode & std::ios_base::out) != 0) {
      if ((mode & std::ios_base::trunc) == 0 && detail::file_exists(file)) detail::copy_to_temp(file);
      Stream::open(file + ".temp", mode);
      if (Stream::is_open()) target_ = file;
    } else {
      throw std::invalid_argument("invalid safe_fstream open flags");
    }
  }

  // Closes the file; a write is committed, or reported as described above.
  void close() {
    if (!Stream::is_open()) return;
    const bool written = !Stream::fail();
    Stream::close();
    if (target_.empty()) return;
    const std::string target = target_;
    target_.clear();
    if (!written || Stream::fail()) {
      detail::remove_file(target + ".temp");
      throw std::runtime_error("Failed to write the file; its previous content is kept");
    }
    detail::commit_safe_write(target);
  }

 private:
  // The file a write commits to; empty for a read or when nothing is open.
  std::string target_;
};

using safe_ifstream = safe_fstream<std::ifstream>;
using safe_ofstream = safe_fstream<std::ofstream>;

}  // namespace qvengine
