#pragma once

// Operating-system helpers of the runtime: UTF-16 to UTF-8, finding and
// ending processes by executable file name, the program's folder and the
// text of the last system error.
//
//   tools::module_string utf8 = tools::windows::utf16_to_utf8(u"Grüße");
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

// UTF-8 form of UTF-16 text. Surrogate pairs become 4-byte sequences; a lone
// surrogate becomes U+FFFD. Empty input gives an empty result.
QV_TOOLS_API module_string utf16_to_utf8(const module_wstring& text);
QV_TOOLS_API std::string utf16_to_utf8(const char16_t* text, std::size_t length);

// UTF-16 form of UTF-8 text. Bytes that do not form a valid sequence become
// U+FFFD, one per maximal bad subpart.
QV_TOOLS_API module_wstring utf8_to_utf16(const char* text, std::size_t length);
inline module_wstring utf8_to_utf16(const std::string& text) {
  return utf8_to_utf16(text.data(), text.size());
}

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

// True for U+000A, U+000B, U+000C, U+000D, U+0085, U+2028 and U+2029.
constexpr bool is_line_break(char16_t unit) {
  return unit == 0x000A || unit == 0x000B || unit == 0x000C || unit == 0x000D || unit == 0x0085 ||
         unit == 0x2028 || unit == 0x2029;
}

namespace detail {
// Where the process helpers look for processes; tests point it elsewhere.
QV_TOOLS_API void set_proc_root_for_testing(const char* path);
}  // namespace detail

}  // namespace windows
}  // namespace tools
