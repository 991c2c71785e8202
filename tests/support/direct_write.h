#pragma once

// The crash tests' writers' unsafe way to save, which the tests show they
// catch: the file truncated and written in place in 4 KiB pieces, so that
// a kill in between leaves it torn.
//
//   if (!qv_test::write_directly(path, bytes, 0600)) return 1;

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace qv_test {

inline bool write_directly(const std::string& path, const std::string& bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  for (std::size_t at = 0; at < bytes.size(); at += 4096) {
    const std::size_t size = std::min<std::size_t>(4096, bytes.size() - at);
    if (::write(fd, bytes.data() + at, size) != static_cast<ssize_t>(size)) {
      ::close(fd);
      return false;
    }
  }
  return ::close(fd) == 0;
}

}  // namespace qv_test
