/*
 * Reads whole files and lists folders with POSIX calls, turning failures into exceptions. Each
 * function hands its open handle to a scope guard at once, so a later throw still closes it.
 */
#include "charset/data_file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "tools/scope_guard.h"

namespace tools {
namespace detail {

std::string readFileBytes(const std::string& path) {
  const char* failure = "Failed to open file for reading.";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(failure);
  scope_guard closeFile([fd] { ::close(fd); });

  struct stat info;
  // A folder can be opened read-only without an error, so this check is what rejects it.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) throw std::runtime_error(failure);

  std::string bytes;
  // The size is only a hint; the loop reads until end of file, even if the file has grown.
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(failure);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::vector<std::string> listFolder(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot list folder '" + folder + "'");
  }
  scope_guard closeDir([dir] { ::closedir(dir); });

  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0)
        throw std::system_error(errno, std::generic_category(), "cannot list folder '" + folder + "'");
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  return names;
}

}  // namespace detail
}  // namespace tools
