#include "engine/plugin_description_prefetch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>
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

// One describer at work: its pipe and what it wrote that is not yet a
// whole record.
struct describer {
  pid_t pid = -1;
  int pipe = -1;
  std::string bytes;
};

// What the describers have written, until it is taken.
struct prefetch_store {
  std::mutex lock;
  // Those whose pipe is still open.
  std::vector<describer> working;
  // Set by the first take: the describers' time is up then.
  std::chrono::steady_clock::time_point until{};
  bool counting = false;
  std::map<std::u16string, std::unique_ptr<plugin_api::plugin_ipc_info>> described;
};

prefetch_store& store() {
  // Never destroyed: a take may come during the exit destruction of statics.
  static auto* made = new prefetch_store;
  return *made;
}

// Lets go of a describer: killed unless it has closed its end.
void close_describer(describer& d, bool complete) {
  ::close(d.pipe);
  d.pipe = -1;
  if (!complete) detail::kill_child(d.pid);
  detail::reap_later(d.pid);
}

// Reads one describer's new bytes; once its record is whole, moves it into
// the store and lets the describer go. False once the describer is done
// with (its record, the end of its pipe, an error).
bool read_from(prefetch_store& s, describer& d) {
  for (;;) {
    char chunk[4096];
    const ssize_t got = ::read(d.pipe, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // A describer closes its end when it has written everything.
      close_describer(d, got == 0);
      return false;
    }
    d.bytes.append(chunk, static_cast<std::size_t>(got));
    std::size_t at = 0;
    tools::module_wstring path;
    auto info = std::make_unique<plugin_api::plugin_ipc_info>();
    if (!detail::read_description_record(d.bytes, at, path, *info)) return true;
    s.described[std::u16string(path.begin(), path.end())] = std::move(info);
    // A describer describes one library: with its record it is done (it
    // closes its end and ends).
    close_describer(d, true);
    return false;
  }
}

// Waits until the deadline for any describer to write, and reads what came.
// False once none is left (every one done with, or the deadline passed and
// the rest killed). The lock is held.
bool read_more(prefetch_store& s) {
  for (;;) {
    if (s.working.empty()) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(s.until - std::chrono::steady_clock::now());
    std::vector<pollfd> ready;
    for (const describer& d : s.working) ready.push_back({d.pipe, POLLIN, 0});
    const int polled =
        left.count() > 0 ? ::poll(ready.data(), ready.size(), static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      for (describer& d : s.working) close_describer(d, false);
      s.working.clear();
      return false;
    }
    std::vector<describer> still;
    for (std::size_t i = 0; i < s.working.size(); ++i) {
      if (ready[i].revents == 0 || read_from(s, s.working[i])) still.push_back(std::move(s.working[i]));
    }
    s.working.swap(still);
    return true;
  }
}

// Starts a describer on one library; false when it could not start.
bool start_describer(prefetch_store& s, const tools::module_string& program,
                     const tools::module_wstring& path) {
  const tools::module_string bytes = tools::windows::utf16_to_utf8(path);
  // The describer's arguments: this process (it ends when this one has) and
  // the library.
  std::string arguments[] = {std::string(program.c_str(), program.size()), std::to_string(::getpid()),
                             std::string(bytes.c_str(), bytes.size())};
  char* argv[] = {&arguments[0][0], &arguments[1][0], &arguments[2][0], nullptr};
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  // The write end as the describer's descriptor 3, and nothing else of ours.
  ::posix_spawn_file_actions_adddup2(&actions, ends[1], kDescriberOutput);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, kDescriberOutput + 1);
  describer started;
  const int failed = ::posix_spawn(&started.pid, argv[0], &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (failed != 0) {
    ::close(ends[0]);
    return false;
  }
  started.pipe = ends[0];
  s.working.push_back(std::move(started));
  return true;
}

}  // namespace

bool prefetch_plugin_descriptions(const tools::module_wstring& install_folder) {
  prefetch_store& s = store();
  std::lock_guard<std::mutex> hold(s.lock);
  // What an earlier prefetch left is let go of.
  for (describer& d : s.working) close_describer(d, false);
  s.working.clear();
  s.described.clear();
  s.counting = false;
  tools::module_wstring folder = install_folder;
  if (folder.empty()) {
    const tools::module_std_wstring own = tools::windows::module_folder();
    folder.assign(own.begin(), own.end());
  }
  tools::module_vector<tools::module_wstring> paths;
  try {
    if (!detail::list_plugin_libraries(folder + u"/plugins", paths)) return false;
  } catch (const fs::filesystem_error&) {
    return false;
  }
  // One describer per library, all at once: each description comes as soon
  // as its own library is loaded, and the program starts that engine then,
  // whatever a larger library still takes.
  const tools::module_string program = tools::windows::utf16_to_utf8(folder + u"/" + kDescriberName);
  for (const tools::module_wstring& path : paths) {
    if (!start_describer(s, program, path)) break;
  }
  return !s.working.empty();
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
  if (!s.working.empty() && !s.counting) {
    s.counting = true;
    s.until = std::chrono::steady_clock::now() + wait;
  }
  // Each description is written as soon as it is ready: a take waits only
  // for its own.
  while (s.described.find(key) == s.described.end() && read_more(s)) {
  }
  auto found = s.described.find(key);
  if (found == s.described.end()) return nullptr;
  std::unique_ptr<plugin_api::plugin_ipc_info> taken = std::move(found->second);
  s.described.erase(found);
  return taken;
}

}  // namespace detail
}  // namespace qvengine
