#pragma once

// Replacing a file's content in one step: a reader, a crash or a full disk
// leaves the old content or the new one, never a mix and never nothing.
//
//   std::error_code error;
//   if (!tools::replace_file_contents(folder + "/config.ini", text, error))
//     report(error.message());   // config.ini keeps what it held
//
// The bytes go to a new temporary file beside the target (created with
// O_EXCL and mode 0600, named "." + the target's name + a random suffix),
// are written and fsync'ed, and the temporary is renamed over the target;
// the folder is fsync'ed after the rename. When the target is a symbolic
// link (or a chain of them) the file it names is replaced, beside that file,
// and the link stays. Any failure removes the temporary, leaves the target
// as it was and returns false with the reason in error. The new file has
// mode 0600 and belongs to the caller. A writer killed before its rename
// leaves its hidden temporary behind (nothing removes it later: another
// writer may be using its own at that moment); the target stays whole. Runs on any thread; two writers of
// one target at once each replace it whole, the last rename wins.

#include <cstddef>
#include <string>
#include <system_error>

#include "tools/tools_export.h"

namespace tools {

QV_TOOLS_API bool replace_file_contents(const std::string& path, const char* data, std::size_t size,
                                        std::error_code& error);

inline bool replace_file_contents(const std::string& path, const std::string& bytes, std::error_code& error) {
  return replace_file_contents(path, bytes.data(), bytes.size(), error);
}

// Replacing a file the user edits (a page, a style sheet): as
// replace_file_contents, with two differences. The new file keeps the old
// one's permission bits (a new file gets 0666 less the process's umask).
// Where no temporary can be made beside the file (a folder the user may not
// write, holding a file the user may), the file is rewritten in place: its
// new length is reserved first, so a full disk fails before an old byte is
// overwritten; a crash in the middle of that write can still leave a mix.
// The owner of a replaced file becomes the caller.
QV_TOOLS_API bool replace_user_file_contents(const std::string& path, const char* data, std::size_t size,
                                             std::error_code& error);

inline bool replace_user_file_contents(const std::string& path, const std::string& bytes,
                                       std::error_code& error) {
  return replace_user_file_contents(path, bytes.data(), bytes.size(), error);
}

// The file that path names once symbolic links of its last component are
// followed (path itself when it is no link, or when nothing is there yet).
// Relative link targets count from the link's folder. Returns false with
// ELOOP after 40 links, or with the error of a failed look-up.
QV_TOOLS_API bool final_link_target(const std::string& path, std::string& target, std::error_code& error);

}  // namespace tools
