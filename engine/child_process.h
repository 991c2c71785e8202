#pragma once

// The engine library's child processes (plugin hosts), tracked by the pid
// that started them and never looked up by name.
//
//   std::string why;
//   pid_t host = qvengine::detail::spawn_process("/opt/q/plugrun", {"/opt/q/plugrun", "4711"}, &why);
//   if (qvengine::detail::poll_child(host) == qvengine::detail::child_state::ended) ...
//
// A child that has ended is reaped by the call that sees it end, so it never
// lingers as a zombie; after that its pid belongs to nobody of ours and must
// not be signalled again. A child whose owner lets go of it while it still
// runs is adopted (reap_later): a reaper thread of the library waits on
// exactly the adopted pids and reaps each as soon as it ends, whatever else
// of the library still exists, and ends itself when none is left. Other
// children of the process are never waited for (no waitpid(-1)).
//
// Threads: any thread; each pid is polled and signalled by one owner at a
// time. The adoption list has its own lock and is never destroyed, so
// adopting during the exit destruction of statics is safe.

#include <sys/types.h>

#include <string>
#include <vector>

namespace qvengine {
namespace detail {

// Starts path with argv (argv[0] included; no shell, no quoting) and the
// process's environment. The child inherits only standard input, output and
// error. Returns the pid, or -1 with the reason in error (when given).
pid_t spawn_process(const std::string& path, const std::vector<std::string>& argv, std::string* error);

enum class child_state { running, ended };

// Whether the child still runs. An ended child is reaped here. A pid that is
// not a child of this process (already reaped elsewhere) counts as ended.
child_state poll_child(pid_t pid);

// Sends SIGKILL to the child. False when the signal could not be sent.
bool kill_child(pid_t pid);

// Whether a debugger is attached to the process: its /proc/<pid>/status shows
// a non-zero TracerPid. False when the status cannot be read.
bool is_being_debugged(pid_t pid);

// Takes over a child that its owner no longer watches: reaped now when it has
// ended, else by the reaper thread once it ends (started here when it does
// not run). Where no thread can be started, a later reap_adopted reaps it.
void reap_later(pid_t pid);
// Reaps every adopted child that has ended, now, on the calling thread.
void reap_adopted();
// Adopted children not yet reaped, for diagnostics.
std::size_t adopted_count();

}  // namespace detail
}  // namespace qvengine
