#include "engine/statistics/safe_fstream.h"

#include <boost/filesystem.hpp>

#include "tools/utf_conversion.h"

namespace qvengine {
namespace detail {

namespace fs = boost::filesystem;

std::string file_name_of(const tools::module_wstring& name) {
  return tools::windows::utf16_to_utf8(name.data(), name.size());
}

bool file_exists(const std::string& name) {
  boost::system::error_code error;
  return fs::exists(fs::path(name), error);
}

void copy_to_temp(const std::string& name) {
  boost::system::error_code ignored;
  fs::copy_file(fs::path(name), fs::path(name + ".temp"), fs::copy_options::none, ignored);
}

void remove_file(const std::string& name) {
  boost::system::error_code ignored;
  fs::remove(fs::path(name), ignored);
}

void commit_safe_write(const std::string& name) {
  const fs::path target(name);
  boost::system::error_code ignored;
  // The previous content stays readable as ".old" while the new file moves
  // in. The rename replaces the target in one step, so the target is never
  // missing; a reader that finds no target still gets ".old".
  fs::copy_file(target, fs::path(name + ".old"), fs::copy_options::overwrite_existing, ignored);
  fs::rename(fs::path(name + ".temp"), target);
  fs::remove(fs::path(name + ".old"), ignored);
}

}  // namespace detail
}  // namespace qvengine
