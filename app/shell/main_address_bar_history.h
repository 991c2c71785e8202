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
// AddThenSave is the base Add at once and Save on the next turn of the
// user-interface thread's event loop, after what the caller had posted
// before (a typed address: its loads reach the engines before the disk
// write). Several calls before that turn give one Save of the last list; a
// save still pending when the history is freed is done then.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include <cstddef>
#include <memory>

#include "app/controls/address_bar_history.h"
#include "app/shell/per_user_file.h"

class CQVMainAddressBarHistory : public CQVAddressBarHistory {
 public:
  // The largest history.dat that is read or written (twenty addresses take
  // a few kilobytes; pasted data: addresses can be large).
  static constexpr std::size_t kFileCap = 8 << 20;

  CQVMainAddressBarHistory();
  explicit CQVMainAddressBarHistory(const wxString& path);

  ~CQVMainAddressBarHistory() override;

  // The base Add, then Save.
  void Add(const wxString& url) override;
  // The base Add, and Save once the event loop has run what was posted
  // before (see the header comment).
  void AddThenSave(const wxString& url);
  bool IsSavePending() const { return savePending_; }
  void Load();
  // True when the file was replaced.
  bool Save();

  const PerUserFile& GetFile() const { return file_; }

 private:
  void SavePending();

  PerUserFile file_;
  bool savePending_ = false;
  // The scheduled save holds a weak reference: it does nothing once the
  // history is gone (its destructor has saved).
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};
