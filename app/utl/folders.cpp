#include "app/utl/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "app/utl/module_text.h"
#include "tools/windows_helpers.h"

namespace utl {

namespace {

// Whether path is a folder of this user that nobody else may enter (not a
// link).
bool IsPrivateFolder(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & 077) == 0;
}

std::string MakePrivateFolderUnder(const std::string& base) {
  if (base.empty()) return std::string();
  std::string pattern = base;
  if (pattern.back() != '/') pattern += '/';
  pattern += "Quenvar-XXXXXX";
  if (::mkdtemp(&pattern[0]) == nullptr) return std::string();
  return pattern;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid())) {
    if (entry->pw_dir != nullptr) return entry->pw_dir;
  }
  return std::string();
}

// Removes the entry name inside the open folder parent, a folder with all
// it holds; links and other files are unlinked.
void DeleteEntry(int parent, const char* name) {
  struct stat status;
  if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
      if (DIR* entries = ::fdopendir(folder)) {
        while (const dirent* entry = ::readdir(entries)) {
          const std::string child = entry->d_name;
          if (child == "." || child == "..") continue;
          DeleteEntry(::dirfd(entries), child.c_str());
        }
        ::closedir(entries);
      } else {
        ::close(folder);
      }
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
  } else {
    ::unlinkat(parent, name, 0);
  }
}

}  // namespace

wxString GetModuleFolder() {
  const auto folder = tools::windows::module_folder();
  if (folder.empty()) return wxString();
  return ToWxString(folder) + "/";
}

wxString GetTempFolder() {
  // Never destroyed: a main frame that outlives the program's statics (one
  // torn down from an exit handler) still asks for the folder to delete it.
  static std::mutex& mutex = *new std::mutex;
  static std::string& folder = *new std::string;
  std::lock_guard<std::mutex> lock(mutex);
  if (folder.empty() || !IsPrivateFolder(folder)) {
    const char* base = std::getenv("TMPDIR");
    folder = MakePrivateFolderUnder(base != nullptr ? base : "");
    if (folder.empty()) folder = MakePrivateFolderUnder("/tmp");
  }
  return folder.empty() ? wxString() : FromUtf8(folder) + "/";
}

wxString GetUserDataFolder() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    base = HomeFolder();
    if (!base.empty()) {
      base += "/.config";
    }
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.empty()) return wxString();
  // Levels that are missing are created; the parents of the base are the
  // user's own business (mkdir fails for them and nothing more happens).
  ::mkdir(base.c_str(), 0700);
  const std::string folder = base + "/Quenvar";
  ::mkdir(folder.c_str(), 0700);
  return FromUtf8(folder) + "/";
}

bool GetFileNameFromPath(const wxString& path, wxString& name) {
  wxString trimmed = path;
  trimmed.Trim(true).Trim(false);
  while (!trimmed.empty() && trimmed.Last() == '/') trimmed.RemoveLast();
  const int slash = trimmed.Find('/', true);
  if (slash == wxNOT_FOUND) return false;
  name = trimmed.Mid(static_cast<size_t>(slash) + 1);
  return true;
}

void DeleteFolder(const wxString& folder) {
  if (folder.empty()) return;
  std::string path = ToUtf8(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  const std::string parent_path =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return;
  const int parent = ::open(parent_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  DeleteEntry(parent, name.c_str());
  ::close(parent);
}

}  // namespace utl
