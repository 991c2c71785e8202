#pragma once

// A private temporary folder for one test, removed with everything in it
// when the object goes.

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

namespace qv_test {

class temp_dir {
 public:
  temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qvtest-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  ~temp_dir() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
  }
  const boost::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  boost::filesystem::path path_;
};

// The per-user folder (XDG_CONFIG_HOME) of the whole test program: a
// temporary folder made and set at the first call, so that a profile the
// program writes stays out of the user's own. It stays until the process
// ends (never removed: the program may write to it to the last).
inline temp_dir& process_config_home() {
  static temp_dir* home = [] {
    auto* dir = new temp_dir;
    ::setenv("XDG_CONFIG_HOME", dir->path().c_str(), 1);
    return dir;
  }();
  return *home;
}

}  // namespace qv_test
