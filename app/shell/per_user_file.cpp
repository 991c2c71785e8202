/*
 * Reads a per-user file whole into memory under a size cap and replaces it on save, first
 * preserving a file that was marked damaged. Reading only reports a problem; the caller decides on
 * MarkDamaged, which sets the flag that Replace acts on. Replace then makes the copy before it
 * touches the file, by hard link or else by streaming the bytes. The functions at the end name
 * these files and their copies, so that temporaries left by interrupted saves can be found.
 */
#include "app/shell/per_user_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "app/utl/module_text.h"
#include "tools/safe_file.h"

namespace {

std::string ErrorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now; false when the close failed.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A write may take only part of the data, so the loop advances past what was written until nothing
// is left; a call interrupted by a signal is repeated.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies source to a new file that then takes target's place in one step
// (tools::replacement_file). Streams in blocks, so a file of any size costs
// no memory.
bool CopyFileOver(const std::string& source, const std::string& target) {
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  // A source that no longer exists leaves nothing to keep, which counts as success.
  if (in.get() < 0) return errno == ENOENT;
  tools::replacement_file out;
  std::error_code error;
  if (!out.open(target, false, error)) return false;
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(in.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    if (!WriteAll(out.descriptor(), block, static_cast<std::size_t>(got))) return false;
  }
  return out.commit(error);
}

}  // namespace

PerUserFile::PerUserFile(const wxString& path, std::size_t cap) : path_(utl::ToUtf8(path)), cap_(cap) {}

PerUserFile::ReadResult PerUserFile::Read(std::string& bytes, std::string& problem) {
  bytes.clear();
  problem.clear();
  // Not blocking: a FIFO put in the file's place must not hang the program.
  FileDescriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    // ENOTDIR means that part of the path is not a folder, so the file cannot exist there either.
    if (errno == ENOENT || errno == ENOTDIR) return kMissing;
    problem = "cannot be opened: " + ErrorText(errno);
    return kUnreadable;
  }
  struct stat status;
  if (::fstat(file.get(), &status) != 0) {
    problem = "cannot be examined: " + ErrorText(errno);
    return kUnreadable;
  }
  if (!S_ISREG(status.st_mode)) {
    problem = "is not a regular file";
    return kUnreadable;
  }
  const std::string tooLarge = "is larger than " + std::to_string(cap_) + " bytes";
  // A file of exactly cap_ bytes is accepted; a larger one is refused before its content is read.
  if (static_cast<unsigned long long>(status.st_size) > cap_) {
    problem = tooLarge;
    return kUnreadable;
  }
  // Reads to the end, not to the size seen above: the file may have grown.
  bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
  // The buffer has one byte more than the size seen. A file of 100 bytes gets 101: the first read
  // can fill 100, and the next still has room to meet the end without growing the buffer.
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      // The buffer never grows past cap_ + 1 bytes. Filling that extra byte proves the file too
      // large, so reading stops even if the file keeps growing.
      if (bytes.size() > cap_) break;
      bytes.resize(std::min(cap_ + 1, bytes.size() * 2 + 4096));
    }
    const ssize_t got = ::read(file.get(), &bytes[have], bytes.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      problem = "a read failed: " + ErrorText(errno);
      bytes.clear();
      return kUnreadable;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have > cap_) {
    problem = tooLarge;
    bytes.clear();
    return kUnreadable;
  }
  // Cuts off the unused tail, so that bytes holds exactly what was read.
  bytes.resize(have);
  return kRead;
}

void PerUserFile::MarkDamaged(const std::string& problem, const std::string& kept) {
  damaged_ = true;
  std::fprintf(stderr, "Quenvar: %s %s; kept: %s; the next save keeps the file as %s\n", path_.c_str(),
               problem.c_str(), kept.c_str(), GetDamagedCopyPath().c_str());
  std::fflush(stderr);
}

bool PerUserFile::Replace(const std::string& bytes) {
  // Checked before the damaged copy is made, so a refused save leaves both the file and the mark
  // as they were.
  if (bytes.size() > cap_) return false;
  if (damaged_) {
    if (!KeepDamagedCopy()) return false;
    // Cleared once the copy exists; otherwise the next save would replace the damaged copy with
    // the good content just written.
    damaged_ = false;
  }
  std::error_code error;
  return tools::replace_file_contents(path_, bytes, error);
}

bool PerUserFile::KeepDamagedCopy() {
  // The replacement writes to the file a link names; that file is the one
  // to keep.
  std::string source;
  std::error_code error;
  if (!tools::final_link_target(path_, source, error)) return false;
  struct stat status;
  if (::lstat(source.c_str(), &status) != 0) return errno == ENOENT;
  const std::string copy = GetDamagedCopyPath();
  // link() refuses a name that exists, so the older copy has to go first. If it cannot be removed,
  // the bytes are copied over it instead.
  if (::unlink(copy.c_str()) != 0 && errno != ENOENT) return CopyFileOver(source, copy);
  if (::link(source.c_str(), copy.c_str()) == 0) return true;
  // The source vanished after the lstat above, so there is nothing left to keep.
  if (errno == ENOENT) return true;
  return CopyFileOver(source, copy);
}

std::vector<std::string> PerUserFileNames() {
  std::vector<std::string> names;
  for (const char* name : {"config.ini", "history.dat", "prjmdata.dat", "profile.ini", "stats.dat"}) {
    names.push_back(name);
    // The copies are listed too because CopyFileOver writes them through the same kind of
    // replacement, which can leave temporaries of its own.
    names.push_back(std::string(name) + ".damaged");
  }
  return names;
}

std::size_t RemoveStaleSaveTemporaries(const wxString& folder) {
  // Trailing slashes are dropped, but a lone "/" stays, since an empty path would no longer name
  // the root.
  std::string path = utl::ToUtf8(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return tools::remove_stale_temporaries(path, PerUserFileNames());
}
