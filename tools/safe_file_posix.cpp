#include "tools/safe_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace tools {

namespace {

std::error_code last_error() {
  return std::error_code(errno, std::generic_category());
}

// The folder part of path ("." when it has none) and its last component.
void split_path(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

bool write_all(int fd, const char* data, std::size_t size) {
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

// The permission bits a new file gets from open(2) with mode 0666: the
// umask read from /proc (reading it with umask(2) would change it for a
// moment under the process's other threads).
mode_t new_file_mode() {
  mode_t mask = 022;
  if (FILE* status = ::fopen("/proc/self/status", "re")) {
    char line[256];
    while (::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    ::fclose(status);
  }
  return 0666 & ~mask;
}

bool write_all_at(int fd, const char* data, std::size_t size) {
  off_t offset = 0;
  while (size > 0) {
    const ssize_t written = ::pwrite(fd, data, size, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    offset += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Rewrites an existing file in place: the new length reserved, the bytes
// written from the start, the rest cut off, all flushed.
bool rewrite_in_place(const std::string& target, const char* data, std::size_t size, std::error_code& error) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = last_error();
    return false;
  }
  bool ok = true;
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    ok = false;
  } else if (static_cast<std::size_t>(status.st_size) < size) {
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    // File systems without reservation still get the write; others stop
    // here with the old content untouched.
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
      errno = reserved;
      ok = false;
    }
  }
  ok = ok && write_all_at(fd, data, size) && ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
       ::fsync(fd) == 0;
  if (!ok) error = last_error();
  if (::close(fd) != 0 && ok) {
    error = last_error();
    ok = false;
  }
  return ok;
}

// Six letters or digits for a temporary's name.
std::string random_suffix() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random(
      std::random_device{}() ^
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  return suffix;
}

// "." + name + "." + the writer's pid + "." (six characters follow).
std::string temporary_prefix(const std::string& folder, const std::string& name) {
  return folder + "/." + name + "." + std::to_string(::getpid()) + ".";
}

bool replace_through_temporary(const std::string& path, const char* data, std::size_t size, bool user_file,
                               std::error_code& error) {
  error.clear();
  std::string target;
  if (!final_link_target(path, target, error)) return false;
  struct stat old_status;
  const bool exists = ::stat(target.c_str(), &old_status) == 0;
  replacement_file file;
  if (!file.open(target, false, error)) {
    const int reason = error.value();
    if (user_file && exists && (reason == EACCES || reason == EPERM)) {
      error.clear();
      return rewrite_in_place(target, data, size, error);
    }
    return false;
  }
  bool ok = true;
  if (user_file)
    ok = ::fchmod(file.descriptor(), exists ? (old_status.st_mode & 07777) : new_file_mode()) == 0;
  ok = ok && write_all(file.descriptor(), data, size);
  if (!ok) {
    error = last_error();
    return false;
  }
  return file.commit(error);
}

}  // namespace

bool final_link_target(const std::string& path, std::string& target, std::error_code& error) {
  std::string current = path;
  for (int links = 0; links <= 40; ++links) {
    struct stat status;
    if (::lstat(current.c_str(), &status) != 0) {
      if (errno == ENOENT) {
        target = current;
        return true;
      }
      error = last_error();
      return false;
    }
    if (!S_ISLNK(status.st_mode)) {
      target = current;
      return true;
    }
    std::vector<char> buffer(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
      error = last_error();
      return false;
    }
    std::string link(buffer.data(), static_cast<std::size_t>(length));
    if (link.empty() || link[0] != '/') {
      std::string folder, name;
      split_path(current, folder, name);
      link = folder + "/" + link;
    }
    current = link;
  }
  error = std::error_code(ELOOP, std::generic_category());
  return false;
}

replacement_file::~replacement_file() {
  abandon();
}

void replacement_file::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool replacement_file::open(const std::string& path, bool follow_links, std::error_code& error) {
  abandon();
  error.clear();
  if (follow_links) {
    if (!final_link_target(path, target_, error)) return false;
  } else {
    target_ = path;
  }
  std::string name;
  split_path(target_, folder_, name);
  if (name.empty()) {
    error = std::error_code(EISDIR, std::generic_category());
    return false;
  }
  prefix_ = temporary_prefix(folder_, name);
  // A file without a name while its bytes are written: a writer that ends
  // before its commit, by any road, leaves nothing behind.
  fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return true;
  // File systems without unnamed files get a named temporary at once.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    error = last_error();
    return false;
  }
  std::string pattern = prefix_ + "XXXXXX";
  fd_ = ::mkostemp(&pattern[0], O_CLOEXEC);
  if (fd_ < 0) {
    error = last_error();
    return false;
  }
  temporary_ = pattern;
  return true;
}

bool replacement_file::name_unnamed_file(std::error_code& error) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix_ + random_suffix();
    if (::linkat(AT_FDCWD, self, AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = candidate;
      return true;
    }
    if (errno != EEXIST) break;
  }
  // Without /proc the unnamed file cannot be linked in: its bytes go to a
  // named temporary instead.
  std::string pattern = prefix_ + "XXXXXX";
  const int named = ::mkostemp(&pattern[0], O_CLOEXEC);
  if (named < 0) {
    error = last_error();
    return false;
  }
  // With the unnamed file's mode (a user file's own).
  struct stat status;
  bool ok = ::fstat(fd_, &status) == 0 && ::fchmod(named, status.st_mode & 07777) == 0;
  char block[65536];
  for (off_t offset = 0; ok;) {
    const ssize_t got = ::pread(fd_, block, sizeof block, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = write_all(named, block, static_cast<std::size_t>(got));
    offset += got;
  }
  ok = ok && ::fsync(named) == 0;
  if (!ok) error = last_error();
  if (::close(named) != 0 && ok) {
    error = last_error();
    ok = false;
  }
  if (!ok) {
    ::unlink(pattern.c_str());
    return false;
  }
  temporary_ = pattern;
  return true;
}

bool replacement_file::commit(std::error_code& error) {
  error.clear();
  if (fd_ < 0) {
    error = std::error_code(EBADF, std::generic_category());
    return false;
  }
  bool ok = ::fsync(fd_) == 0;
  if (!ok) error = last_error();
  // Named only now, for the moment between the link and the rename.
  if (ok && temporary_.empty()) ok = name_unnamed_file(error);
  if (::close(fd_) != 0 && ok) {
    error = last_error();
    ok = false;
  }
  fd_ = -1;
  if (ok && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = last_error();
    ok = false;
  }
  if (!ok) {
    abandon();
    return false;
  }
  temporary_.clear();
  // The rename itself reaches the disk with the folder's entry.
  const int folder_fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return true;
}

std::size_t remove_stale_temporaries(const std::string& folder, const std::vector<std::string>& names,
                                     std::chrono::seconds unowned_age) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return 0;
  const auto is_word = [](const std::string& text) {
    if (text.size() != 6) return false;
    for (char c : text)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
  };
  const auto is_number = [](const std::string& text) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
      if (c < '0' || c > '9') return false;
    return true;
  };
  const auto now = std::chrono::system_clock::now();
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(listing)) {
    const std::string entry_name = entry->d_name;
    for (const std::string& name : names) {
      const std::string head = "." + name + ".";
      if (entry_name.size() < head.size() + 6 || entry_name.compare(0, head.size(), head) != 0) continue;
      const std::string rest = entry_name.substr(head.size());
      const std::string suffix = rest.substr(rest.size() - 6);
      if (!is_word(suffix)) continue;
      const std::string path = folder + "/" + entry_name;
      struct stat status;
      if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        continue;
      if (rest.size() == 6) {
        // Made by a writer that did not put its pid in the name (a private
        // file, as mkostemp makes it): stale once older than any write takes.
        const auto modified = std::chrono::system_clock::from_time_t(status.st_mtime);
        if ((status.st_mode & 07777) == 0600 && now - modified >= unowned_age) stale.push_back(path);
        continue;
      }
      if (rest[rest.size() - 7] != '.') continue;
      const std::string pid_text = rest.substr(0, rest.size() - 7);
      if (!is_number(pid_text)) continue;
      const long pid = std::strtol(pid_text.c_str(), nullptr, 10);
      if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
      // A writer that still runs may be about to rename it.
      if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
      stale.push_back(path);
    }
  }
  ::closedir(listing);
  std::size_t removed = 0;
  for (const std::string& path : stale) removed += ::unlink(path.c_str()) == 0;
  return removed;
}

bool replace_file_contents(const std::string& path, const char* data, std::size_t size,
                           std::error_code& error) {
  return replace_through_temporary(path, data, size, false, error);
}

bool replace_user_file_contents(const std::string& path, const char* data, std::size_t size,
                                std::error_code& error) {
  return replace_through_temporary(path, data, size, true, error);
}

}  // namespace tools
