#pragma once

// Replacing a file's content in one step: a reader, a crash or a full disk
// leaves the old content or the new one, never a mix and never nothing.
//
//   std::error_code error;
//   if (!tools::replace_file_contents(folder + "/config.ini", text, error))
//     report(error.message());   // config.ini keeps what it held
//
// The bytes go to a new file beside the target (replacement_file below),
// are written and fsync'ed, and the file is renamed over the target; the
// folder is fsync'ed after the rename. When the target is a symbolic link
// (or a chain of them) the file it names is replaced, beside that file, and
// the link stays. Any failure removes the new file, leaves the target as it
// was and returns false with the reason in error. The new file has mode
// 0600 and belongs to the caller. The target stays whole whenever the
// writer stops. Runs on any thread; two writers of one target at once each
// replace it whole, the last rename wins.

#include <chrono>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "tools/tools_export.h"

namespace tools {

// A new file that takes a target's place in one step, for writers that
// fill it themselves (a copy streamed in blocks):
//
//   tools::replacement_file file;
//   if (!file.open(target, true, error)) return false;
//   if (!write_everything(file.descriptor())) return false;   // the destructor removes it
//   return file.commit(error);
//
// The file is made in the target's folder without a name (O_TMPFILE), so a
// writer that ends before its commit, by any road (a crash, SIGKILL), leaves
// nothing behind. It gets a name only in commit, for the moment between
// linking it in and renaming it over the target: "." + the target's name +
// "." + the writer's pid + "." + six letters or digits. Where the file
// system has no unnamed files the file has that name from open on. A name
// left by a writer killed in that moment is removed by
// remove_stale_temporaries once the writer is gone.
//
// open: with follow_links, the file a chain of symbolic links names is the
// target (the links stay); without, the name itself is replaced. Mode 0600.
// commit: fsync, name, rename, fsync of the folder; on failure the new file
// is removed and the target is as it was. One thread at a time.
class QV_TOOLS_API replacement_file {
 public:
  replacement_file() = default;
  replacement_file(const replacement_file&) = delete;
  replacement_file& operator=(const replacement_file&) = delete;
  // Abandons a file not committed: closed, and removed when it has a name.
  ~replacement_file();

  bool open(const std::string& path, bool follow_links, std::error_code& error);
  // The open file's descriptor for writing; -1 before open and after commit.
  int descriptor() const { return fd_; }
  bool commit(std::error_code& error);
  // The file the commit replaces (links followed when open was told to).
  const std::string& target() const { return target_; }

 private:
  void abandon();
  bool name_unnamed_file(std::error_code& error);

  int fd_ = -1;
  std::string target_;
  std::string folder_;
  // "." + name + "." + pid + ".", in the folder.
  std::string prefix_;
  // The file's name while it has one.
  std::string temporary_;
};

// Removes from folder the temporaries that writers of the named files left
// (names: "config.ini", "stats.dat", ...): those named with a pid of a
// process that no longer runs, and those of writers that put no pid in the
// name ("." + name + "." + six characters, a private file of the caller's)
// once they are older than unowned_age. Only regular files of the caller's
// are removed; a temporary of a running writer (this process's included)
// stays. Answers how many were removed. Any thread.
QV_TOOLS_API std::size_t remove_stale_temporaries(
    const std::string& folder, const std::vector<std::string>& names,
    std::chrono::seconds unowned_age = std::chrono::minutes(10));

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
