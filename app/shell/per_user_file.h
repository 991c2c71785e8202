#pragma once

// One per-user file of the shell (config.ini, history.dat, prjmdata.dat):
// read whole under a size cap, replaced only through the safe file
// replacement, and, once its reader found it damaged, kept as
// "<name>.damaged" before the first save replaces it.
//
//   PerUserFile file(GetAppDataFolder() + "history.dat", 8 << 20);
//   std::string bytes, problem;
//   switch (file.Read(bytes, problem)) {
//     case PerUserFile::kRead: ... parse; on damage file.MarkDamaged(what, "3 addresses"); break;
//     case PerUserFile::kMissing: break;                        // the fallback, nothing said
//     case PerUserFile::kUnreadable: file.MarkDamaged(problem, "no address"); break;
//   }
//   ...
//   file.Replace(bytes);   // keeps history.dat.damaged first when it was marked
//
// A damaged file is reported once, by MarkDamaged, with one line on
// standard error that names the file, what is wrong and what was kept.
// Nothing is shown to the user. The copy is a hard link to the damaged file
// (a copy of its bytes where the file system has no links); a copy that
// cannot be made stops the save, so the damaged bytes are never lost to a
// replacement. An older "<name>.damaged" is replaced by the newer one.
//
// Threads: the thread that owns the object (the user-interface thread in
// the program, any one thread in tests and tools).

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <vector>

class PerUserFile {
 public:
  enum ReadResult {
    // The whole file was read.
    kRead,
    // There is no file (or no folder): the caller's fallback, not damage.
    kMissing,
    // The file exists but could not be read whole: it cannot be opened, a
    // read failed, it is no regular file, or it is larger than the cap
    // (then it is not read at all). problem says which.
    kUnreadable,
  };

  // path: the file; cap: the largest size, in bytes, that is read and
  // written.
  PerUserFile(const wxString& path, std::size_t cap);

  ReadResult Read(std::string& bytes, std::string& problem);

  // The content read was damaged or of another kind: writes one line on
  // standard error and makes the next Replace keep the file first.
  void MarkDamaged(const std::string& problem, const std::string& kept);
  bool IsDamaged() const { return damaged_; }

  // Replaces the file's content with bytes through the safe replacement.
  // False, with the file unchanged, when bytes are larger than the cap (the
  // reader would refuse them), when a damaged file could not be kept, or
  // when the replacement failed.
  bool Replace(const std::string& bytes);

  const std::string& GetPath() const { return path_; }
  std::string GetDamagedCopyPath() const { return path_ + ".damaged"; }
  std::size_t GetCap() const { return cap_; }

 private:
  // Makes "<name>.damaged" hold what the file holds now; true when it does,
  // or when there is no file any more (nothing to keep).
  bool KeepDamagedCopy();

  std::string path_;
  std::size_t cap_;
  bool damaged_ = false;
};

// The files of the per-user folder the program saves: "config.ini",
// "history.dat", "prjmdata.dat", "profile.ini", "stats.dat", and their
// "<name>.damaged" copies.
std::vector<std::string> PerUserFileNames();

// Removes from folder the temporaries that saves of those files left when
// their writer was killed in the moment between naming its new file and
// renaming it (tools::remove_stale_temporaries): the program's start does
// it, so that no leftover of a save outlives the next start. Answers how
// many were removed.
std::size_t RemoveStaleSaveTemporaries(const wxString& folder);
