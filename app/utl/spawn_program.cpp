/*
 * Starts a child with posix_spawnp and leaves its pid to a GLib child watch, which collects the
 * exit status.
 */
#include "app/utl/spawn_program.h"

#include <glib.h>
#include <spawn.h>

extern char** environ;

namespace utl {

namespace {

void Reap(GPid pid, gint, gpointer) {
  g_spawn_close_pid(pid);
}

}  // namespace

bool SpawnProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return false;
  // The null-ended pointer array points into this writable copy, which must not be resized before
  // the spawn.
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(&arg[0]);
  pointers.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) return false;
  g_child_watch_add(pid, &Reap, nullptr);
  return true;
}

}  // namespace utl
