#include "engine/plugin_description_prefetch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <vector>

#include <boost/filesystem.hpp>

#include "engine/basic_ipc_plugin.h"
#include "engine/child_process.h"
#include "tools/utf_conversion.h"
#include "tools/windows_helpers.h"

extern char** environ;

namespace qvengine {
namespace {

const char16_t kDescriberName[] = u"plugdesc";
const int kDescriberOutput = 3;

namespace fs = boost::filesystem;

std::u16string upper_ascii(const std::string& text) {
  std::u16string out(text.begin(), text.end());
  for (char16_t& c : out)
    if (c < 0x80) c = static_cast<char16_t>(std::towupper(c));
  return out;
}

// The part of the file name from its last dot on, compared without letter case.
bool has_extension(const fs::path& file, const char* extension) {
  const std::string name = file.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  return upper_ascii(name.substr(dot)) == upper_ascii(extension);
}

tools::module_wstring to_module(const fs::path& path) {
  return tools::windows::utf8_to_utf16(path.string());
}

fs::path to_path(const tools::module_wstring& text) {
  const tools::module_string bytes = tools::windows::utf16_to_utf8(text);
  return fs::path(std::string(bytes.c_str(), bytes.size()));
}

// What the describer has written, until it is taken.
struct prefetch_store {
  std::mutex lock;
  pid_t child = -1;
  // Open while the describer may still write.
  int pipe = -1;
  // Set by the first take: the describer's time is up then.
  std::chrono::steady_clock::time_point until{};
  bool counting = false;
  // Read, not yet a whole record.
  std::string bytes;
  std::map<std::u16string, std::unique_ptr<plugin_api::plugin_ipc_info>> described;
};

prefetch_store& store() {
  // Never destroyed: a take may come during the exit destruction of statics.
  static auto* made = new prefetch_store;
  return *made;
}

// Lets go of the describer: killed unless it has closed its end.
void close_describer(prefetch_store& s, bool complete) {
  ::close(s.pipe);
  s.pipe = -1;
  s.bytes.clear();
  if (!complete) detail::kill_child(s.child);
  detail::reap_later(s.child);
  s.child = -1;
}

// Reads what the describer has written so far, waiting until the deadline
// for more; moves whole records into the store. False once the describer is
// done with (the end of the pipe, an error, the deadline). The lock is held.
bool read_more(prefetch_store& s) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(s.until - std::chrono::steady_clock::now());
    pollfd ready{s.pipe, POLLIN, 0};
    const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      close_describer(s, false);
      return false;
    }
    char chunk[4096];
    const ssize_t got = ::read(s.pipe, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // The describer closes its end when it has written everything.
      close_describer(s, got == 0);
      return false;
    }
    s.bytes.append(chunk, static_cast<std::size_t>(got));
    std::size_t at = 0;
    for (;;) {
      tools::module_wstring path;
      auto info = std::make_unique<plugin_api::plugin_ipc_info>();
      if (!detail::read_description_record(s.bytes, at, path, *info)) break;
      s.described[std::u16string(path.begin(), path.end())] = std::move(info);
    }
    s.bytes.erase(0, at);
    return true;
  }
}

}  // namespace

bool prefetch_plugin_descriptions(const tools::module_wstring& install_folder) {
  prefetch_store& s = store();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.pipe != -1) return false;
  s.described.clear();
  tools::module_wstring folder = install_folder;
  if (folder.empty()) {
    const tools::module_std_wstring own = tools::windows::module_folder();
    folder.assign(own.begin(), own.end());
  }
  tools::module_vector<tools::module_wstring> paths;
  try {
    if (!detail::list_plugin_libraries(folder + u"/plugins", paths) || paths.empty()) return false;
  } catch (const fs::filesystem_error&) {
    return false;
  }
  const tools::module_string program = tools::windows::utf16_to_utf8(folder + u"/" + kDescriberName);
  // The describer's arguments: this process (it ends when this one has) and
  // the libraries.
  std::vector<std::string> arguments{std::string(program.c_str(), program.size()),
                                     std::to_string(::getpid())};
  for (const tools::module_wstring& path : paths) {
    const tools::module_string bytes = tools::windows::utf16_to_utf8(path);
    arguments.emplace_back(bytes.c_str(), bytes.size());
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  // The write end as the describer's descriptor 3, and nothing else of ours.
  ::posix_spawn_file_actions_adddup2(&actions, ends[1], kDescriberOutput);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, kDescriberOutput + 1);
  pid_t child = -1;
  const int failed = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (failed != 0) {
    ::close(ends[0]);
    return false;
  }
  s.child = child;
  s.pipe = ends[0];
  s.counting = false;
  return true;
}

namespace detail {

bool list_plugin_libraries(const tools::module_wstring& plugins_folder,
                           tools::module_vector<tools::module_wstring>& out) {
  const fs::path folder = to_path(plugins_folder);
  if (!fs::exists(folder)) return false;
  for (fs::directory_iterator it(folder), end; it != end; ++it) {
    if (!fs::is_directory(it->status()) && has_extension(it->path(), ".so"))
      out.push_back(to_module(it->path()));
  }
  for (fs::directory_iterator it(folder), end; it != end; ++it) {
    if (!fs::is_directory(it->status())) continue;
    for (fs::directory_iterator sub(it->path()), sub_end; sub != sub_end; ++sub) {
      if (!fs::is_directory(sub->status()) && has_extension(sub->path(), ".qvplugin"))
        out.push_back(to_module(sub->path()));
    }
  }
  return true;
}

std::unique_ptr<plugin_api::plugin_ipc_info> take_prefetched_description(const tools::module_wstring& path,
                                                                         std::chrono::milliseconds wait) {
  prefetch_store& s = store();
  std::lock_guard<std::mutex> hold(s.lock);
  const std::u16string key(path.begin(), path.end());
  if (s.pipe != -1 && !s.counting) {
    s.counting = true;
    s.until = std::chrono::steady_clock::now() + wait;
  }
  // The describer writes the records in the listing's order, each as soon as
  // it is ready: a take waits only for its own.
  while (s.described.find(key) == s.described.end() && s.pipe != -1 && read_more(s)) {
  }
  auto found = s.described.find(key);
  if (found == s.described.end()) return nullptr;
  std::unique_ptr<plugin_api::plugin_ipc_info> taken = std::move(found->second);
  s.described.erase(found);
  return taken;
}

}  // namespace detail
}  // namespace qvengine
