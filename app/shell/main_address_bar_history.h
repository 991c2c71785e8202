#pragma once

// The main window's address-bar history, kept in history.dat in the
// per-user folder so that it survives a restart.
//
//   CQVMainAddressBarHistory& history = GetMainAddressBarHistory();   // loaded when made
//   history.Add(typed);                   // and saves the whole list
//
//   CQVMainAddressBarHistory own;         // GetAppDataFolder() + "history.dat"
//   own.Load();
//
// Load appends the file's lines, in file order, unchanged (not lower-cased,
// not compared, not limited to kMaxEntries). A missing file gives nothing;
// a damaged one (history_file.h says what counts: a short header, a
// negative count, a count beyond the lines present, a cut last line, bytes
// after the last line, a file larger than kFileCap, a read error) gives the
// lines read whole before the damage, one line on standard error, and a
// copy history.dat.damaged made by the next save. A line that holds a lone
// surrogate loads with U+FFFD in its place.
//
// Save writes the whole list through the safe replacement: a crash or a
// full disk leaves the old file whole. Entries that would take the file
// beyond kFileCap, and entries holding a line feed (it would split them in
// two lines), are left out of the file (they stay in memory); the others
// keep their order. Failures are silent.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include <cstddef>

#include "app/shell/address_bar_history.h"
#include "app/shell/per_user_file.h"

class CQVMainAddressBarHistory : public CQVAddressBarHistory {
 public:
  // The largest history.dat that is read or written (twenty addresses take
  // a few kilobytes; pasted data: addresses can be large).
  static constexpr std::size_t kFileCap = 8 << 20;

  CQVMainAddressBarHistory();
  explicit CQVMainAddressBarHistory(const wxString& path);

  // The base Add, then Save.
  void Add(const wxString& url) override;
  void Load();
  // True when the file was replaced.
  bool Save();

  const PerUserFile& GetFile() const { return file_; }

 private:
  PerUserFile file_;
};
