#pragma once

// Operating-system helpers of the runtime: finding and ending processes by
// executable file name, the program's folder and the text of the last system
// error. Text conversions are in tools/utf_conversion.h.
//
//   tools::module_wstring why;
//   if (!tools::windows::kill_process_by_name(&why, u"plugrun")) show(why);
//
// Processes are compared by the file name of their executable: the base name
// of /proc/<pid>/exe without a trailing " (deleted)", or the kernel's short
// command name when the executable cannot be read. Names are compared whole
// and without regard to letter case. Ending a process sends SIGKILL (another
// process's exit code cannot be chosen here).
//
// The last system error is the calling thread's errno.

#include <cstdint>

#include "tools/module_string.h"
#include "tools/tools_export.h"

namespace tools {
namespace windows {

// Ends the first process whose executable file name is name. Writes the
// reason to error (when given) and returns false when none could be ended.
QV_TOOLS_API bool kill_process_by_name(module_wstring* error, const module_wstring& name);

// Whether any process has that executable file name. Throws
// std::runtime_error when the process list cannot be read.
QV_TOOLS_API bool is_process_running(const module_wstring& name);

// Folder of the running program's executable, without a trailing separator.
QV_TOOLS_API module_std_wstring module_folder();

// Text of the calling thread's last system error (errno).
QV_TOOLS_API module_std_wstring last_error_message();
// Text of one error code, made the same way.
QV_TOOLS_API module_std_wstring error_message(int code);

namespace detail {
// Where the process helpers look for processes; tests point it elsewhere.
QV_TOOLS_API void set_proc_root_for_testing(const char* path);
}  // namespace detail

}  // namespace windows
}  // namespace tools
