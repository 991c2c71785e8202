/*
 * Finds and kills processes by executable name through the proc file system, and turns errno
 * values into text. walk_processes() hands each numeric directory entry to a visitor, which
 * resolves it with process_file_name() and compares it with same_name(). Failures travel through
 * errno, so last_error_message() has to run before another call changes it.
 */
#include "tools/utf_conversion.h"
#include "tools/windows_helpers.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/scope_guard.h"
#include "tools/utf_conversion.h"

// The XSI form of strerror_r reports unknown codes as a failure instead of
// making up a text, which is what the error-text fallback needs.
extern "C" int __xpg_strerror_r(int errnum, char* buf, std::size_t buflen);

namespace tools {
namespace windows {

namespace {

// Shared by the process walks without a lock, so it may change only while no other thread is
// walking.
std::string g_proc_root = "/proc";

module_wstring to_module(const module_std_wstring& text) {
  return module_wstring(text.data(), text.data() + text.size());
}

char16_t upper(char16_t unit) {
  // Units outside the Basic Multilingual Plane's single units compare as they are.
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  // towupper() follows the current C locale, so which letters beyond ASCII match regardless of
  // case depends on LC_CTYPE.
  return static_cast<char16_t>(std::towupper(static_cast<wint_t>(unit)));
}

bool same_name(const module_wstring& a, const module_wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// Keeps entries such as "self" out of the walk, so std::stol() later sees digits only. The empty
// name needs its own test because the loop would accept it.
bool is_pid_name(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

// File name of the executable of one process entry; empty when the process
// went away while it was being read.
module_wstring process_file_name(const std::string& entry) {
  const std::string base = g_proc_root + "/" + entry;
  char buffer[4096];
  // readlink() adds no terminating zero, so the path is built from the returned length.
  // "/usr/bin/plugrun (deleted)" ends up as "plugrun".
  const ssize_t n = ::readlink((base + "/exe").c_str(), buffer, sizeof buffer - 1);
  if (n > 0) {
    std::string path(buffer, static_cast<std::size_t>(n));
    static const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
      path.erase(path.size() - deleted.size());
    }
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    return utf8_to_utf16(path);
  }
  // Reached when the link cannot be read, as for kernel threads or without permission. The kernel
  // keeps at most 15 characters here, and a file that cannot be opened leaves name empty.
  std::ifstream comm(base + "/comm");
  std::string name;
  std::getline(comm, name);
  return utf8_to_utf16(name);
}

// Walks the process list. visit returns true to stop the walk. Returns false
// and sets errno when the list cannot be opened (0) or its first entry
// cannot be read (1) through stage.
template <class Visit>
bool walk_processes(int& stage, Visit visit) {
  DIR* dir = ::opendir(g_proc_root.c_str());
  if (dir == nullptr) {
    stage = 0;
    return false;
  }
  tools::detail::scope_guard close_dir([dir] { ::closedir(dir); });
  bool first = true;
  for (;;) {
    // readdir() returns null both at the end and on an error and sets errno only for the error.
    // Clearing it each time also removes what the visitor left behind.
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      // No process seen yet counts as a failure, with ENOENT standing in when the directory was
      // read to its end without a numeric entry. After the first process, a null entry ends the
      // walk normally.
      if (first) {
        if (errno == 0) errno = ENOENT;
        stage = 1;
        return false;
      }
      return true;
    }
    if (!is_pid_name(entry->d_name)) continue;
    first = false;
    if (visit(std::string(entry->d_name))) return true;
  }
}

}  // namespace

// The visitor's result steers the walk: a successful kill stops it, EPERM or ESRCH lets it go on
// to a later process of the same name, and another error ends it. stage has a meaning only when
// the walk itself failed.
bool kill_process_by_name(module_wstring* error, const module_wstring& name) {
  module_wstring text;
  bool killed = false;
  bool failed = false;
  int stage = 0;
  const bool walked = walk_processes(stage, [&](const std::string& entry) {
    if (!same_name(process_file_name(entry), name)) return false;
    const pid_t pid = static_cast<pid_t>(std::stol(entry));
    if (::kill(pid, SIGKILL) == 0) {
      killed = true;
      text.clear();
      return true;
    }
    if (errno == EPERM || errno == ESRCH) {
      text = u"Process was found, but access attempt failed (" + to_module(last_error_message()) + u")";
      return false;
    }
    text = u"Failed to kill process (" + to_module(last_error_message()) + u")";
    failed = true;
    return true;
  });
  if (!walked) {
    text = (stage == 0 ? u"Failed to create process snapshot (" : u"Failed to iterate process snapshot (") +
           to_module(last_error_message()) + u")";
  } else if (!killed && !failed) {
    text = u"Specified process (" + name + u") wasn't found.";
  }
  if (error != nullptr) *error = text;
  return killed;
}

bool is_process_running(const module_wstring& name) {
  bool found = false;
  int stage = 0;
  const bool walked = walk_processes(stage, [&](const std::string& entry) {
    found = same_name(process_file_name(entry), name);
    return found;
  });
  if (!walked) {
    throw std::runtime_error(stage == 0 ? "Failed to obtain snapshot" : "Failed to iterate snapshot");
  }
  return found;
}

// Reads /proc/self/exe directly, so the replaceable process root has no effect here. "/opt/app/qv"
// gives "/opt/app"; a " (deleted)" mark goes with the file name, and an unreadable link gives an
// empty result.
module_std_wstring module_folder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", &path[0], path.size());
  if (n <= 0) return module_std_wstring();
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) path.erase(slash);
  const module_wstring wide = utf8_to_utf16(path);
  return module_std_wstring(wide.data(), wide.size());
}

namespace {

// Message for one code, or false when the system has none.
bool system_message(int code, module_std_wstring& out) {
  char buffer[512];
  const int result = __xpg_strerror_r(code, buffer, sizeof buffer);
  if (result != 0) {
    // This function returns its error code instead of setting errno; storing it there lets
    // error_message() describe why the lookup failed.
    errno = result;
    return false;
  }
  const module_wstring wide = utf8_to_utf16(buffer, std::strlen(buffer));
  out.assign(wide.data(), wide.size());
  return true;
}

}  // namespace

// An unknown code, say 99999, makes the lookup fail with EINVAL, and the text of EINVAL is then
// quoted inside the braces. The fixed inner text serves when that second lookup fails too, so the
// result is never empty.
module_std_wstring error_message(int code) {
  if (code == 0) return u"GetLastError reports OK state";
  module_std_wstring text;
  if (system_message(code, text)) return text;
  // Saved at once, before the string work and the second lookup can overwrite errno.
  const int format_error = errno;
  module_std_wstring inner;
  if (!system_message(format_error, inner)) inner = u"Failed to format error message";
  return u"{Error message creation failed because of the following error: \"" + inner + u"\"}";
}

module_std_wstring last_error_message() {
  return error_message(errno);
}

namespace detail {
void set_proc_root_for_testing(const char* path) {
  g_proc_root = path;
}
}  // namespace detail

}  // namespace windows
}  // namespace tools
