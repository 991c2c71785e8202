#pragma once

// The real program's processes and main window seen from outside, as the
// program cases of tests/app/shell read them: the engine hosts it started
// (which plugin each one loaded, the channel it was given), whether a
// process has ended, the message queues a channel left in /dev/shm, and the
// program's main window with its client origin on the screen.
//
//   const std::vector<pid_t> webkit = qv_test::hosts_with(program.pid(), "webkit.so");
//   const std::string channel = qv_test::host_channel(webkit[0]);
//   ::kill(webkit[0], SIGKILL);
//   ASSERT_TRUE(qv_test::eventually([&] { return qv_test::process_ended(webkit[0]); }));
//   ...
//   EXPECT_TRUE(qv_test::channel_files(channel).empty());

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "tests/app/shell/program_session.h"
#include "tests/support/process_state.h"

namespace qv_test {

// The children of a process that run plugrun with the given plugin loaded
// (read from their memory maps).
inline std::vector<pid_t> hosts_with(pid_t parent, const std::string& plugin) {
  std::vector<pid_t> hosts;
  const std::string listing = output_of("/bin/ps", {"-o", "pid=", "--ppid", std::to_string(parent)});
  std::istringstream in(listing);
  for (pid_t pid = 0; in >> pid;) {
    const std::string maps = read_text_file("/proc/" + std::to_string(pid) + "/maps");
    if (maps.find("/" + plugin) != std::string::npos) hosts.push_back(pid);
  }
  return hosts;
}

// The channel name a host was started with (its first argument); empty once
// it is gone.
inline std::string host_channel(pid_t host) {
  const std::string line = read_text_file("/proc/" + std::to_string(host) + "/cmdline");
  const std::size_t end = line.find('\0');
  if (end == std::string::npos) return std::string();
  return line.substr(end + 1, line.find('\0', end + 1) - end - 1);
}

// The files of /dev/shm made for a channel: its two queues and anything
// else whose name holds the channel's number between underscores.
inline std::vector<std::string> channel_files(const std::string& channel) {
  std::vector<std::string> files;
  boost::system::error_code error;
  for (boost::filesystem::directory_iterator entry("/dev/shm", error), end; !error && entry != end;
       entry.increment(error))
    if (entry->path().filename().string().find("_" + channel + "_") != std::string::npos)
      files.push_back(entry->path().filename().string());
  return files;
}

// The client area's top-left corner of a window on the screen, from the X
// server (xwininfo's absolute corner).
inline bool window_origin(unsigned long window, int& x, int& y) {
  const std::string text = output_of("/usr/bin/xwininfo", {"-id", std::to_string(window)});
  const std::size_t ax = text.find("Absolute upper-left X:");
  const std::size_t ay = text.find("Absolute upper-left Y:");
  return ax != std::string::npos && ay != std::string::npos &&
         std::sscanf(text.c_str() + ax, "Absolute upper-left X: %d", &x) == 1 &&
         std::sscanf(text.c_str() + ay, "Absolute upper-left Y: %d", &y) == 1;
}

// Waits for the program's main window to show and finds its client origin.
inline bool find_main_window(pid_t program, unsigned long& window, int& x, int& y,
                             std::chrono::milliseconds bound = std::chrono::milliseconds(60000)) {
  if (!eventually(
          [&] {
            for (unsigned long shown : client_windows_of(program))
              if (is_viewable(shown) && window_title(shown) == "Untitled - Quenvar") window = shown;
            return window != 0;
          },
          bound))
    return false;
  return eventually([&] { return window_origin(window, x, y); }, bound);
}

}  // namespace qv_test
