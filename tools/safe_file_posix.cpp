#include "tools/safe_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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

bool replace_through_temporary(const std::string& path, const char* data, std::size_t size, bool user_file,
                               std::error_code& error) {
  error.clear();
  std::string target;
  if (!final_link_target(path, target, error)) return false;
  std::string folder, name;
  split_path(target, folder, name);
  if (name.empty()) {
    error = std::error_code(EISDIR, std::generic_category());
    return false;
  }

  struct stat old_status;
  const bool exists = ::stat(target.c_str(), &old_status) == 0;
  std::string temporary = folder + "/." + name + ".XXXXXX";
  const int fd = ::mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) {
    if (user_file && exists && (errno == EACCES || errno == EPERM))
      return rewrite_in_place(target, data, size, error);
    error = last_error();
    return false;
  }
  bool ok = true;
  if (user_file) ok = ::fchmod(fd, exists ? (old_status.st_mode & 07777) : new_file_mode()) == 0;
  ok = ok && write_all(fd, data, size) && ::fsync(fd) == 0;
  if (!ok) error = last_error();
  if (::close(fd) != 0 && ok) {
    error = last_error();
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = last_error();
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder's entry.
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return true;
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

bool replace_file_contents(const std::string& path, const char* data, std::size_t size,
                           std::error_code& error) {
  return replace_through_temporary(path, data, size, false, error);
}

bool replace_user_file_contents(const std::string& path, const char* data, std::size_t size,
                                std::error_code& error) {
  return replace_through_temporary(path, data, size, true, error);
}

}  // namespace tools
