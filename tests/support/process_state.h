#pragma once

// A process's state from /proc/<pid>/stat, read with plain calls: the file
// goes away under a reader once the process is reaped, and a read of a
// process that ends meanwhile fails (ESRCH), which is an answer here, not an
// error (a C++ stream reading it can throw instead).

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace qv_test {

// The state letter ('R', 'S', 'T', 'Z' for a zombie ...), or 0 once the pid
// is gone.
inline char process_state(pid_t pid) {
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[512];
  const ssize_t length = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (length <= 0) return 0;
  const std::string text(buffer, static_cast<std::size_t>(length));
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= text.size()) return 0;
  return text[name_end + 2];
}

// Whether the process has ended: gone, or a zombie its parent has not
// reaped yet.
inline bool process_ended(pid_t pid) {
  const char state = process_state(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

// Whether every thread of the process is stopped (state 'T', or 't' under
// a tracer). A stop signal takes effect some time after kill returns: until
// then a thread of the process may still take and answer messages.
inline bool every_thread_stopped(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  DIR* tasks = ::opendir(folder.c_str());
  if (tasks == nullptr) return false;
  bool stopped = true, any = false;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string stat = folder + "/" + entry->d_name + "/stat";
    const int fd = ::open(stat.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[512];
    const ssize_t length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (length <= 0) continue;
    const std::string text(buffer, static_cast<std::size_t>(length));
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= text.size()) continue;
    any = true;
    if (text[name_end + 2] != 'T' && text[name_end + 2] != 't') stopped = false;
  }
  ::closedir(tasks);
  return any && stopped;
}

}  // namespace qv_test
