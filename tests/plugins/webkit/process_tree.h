#pragma once

// The process tree below a process, read from /proc: how the WebKit tests
// find the helper processes of a host and see them end.

#include <dirent.h>
#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/process_state.h"

namespace qv_test {

// Processes below pid (children, their children, ...), with their names.
inline std::map<pid_t, std::string> descendants(pid_t root) {
  std::map<pid_t, pid_t> parents;
  std::map<pid_t, std::string> names;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const pid_t pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      const std::size_t open = line.find('('), close = line.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state = 0;
      pid_t parent = 0;
      rest >> state >> parent;
      parents[pid] = parent;
      names[pid] = line.substr(open + 1, close - open - 1);
    }
    closedir(proc);
  }
  std::map<pid_t, std::string> found;
  std::set<pid_t> frontier{root};
  while (!frontier.empty()) {
    std::set<pid_t> next;
    for (const auto& [pid, parent] : parents) {
      if (frontier.count(parent) && !found.count(pid)) {
        found[pid] = names[pid];
        next.insert(pid);
      }
    }
    frontier.swap(next);
  }
  return found;
}

}  // namespace qv_test
