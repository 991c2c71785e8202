#pragma once

// The back-and-forward list of addresses of a workspace (and of each compare
// frame's own address bar).
//
//   CQVUrlHistory history;
//   history.Add("http://a.test/");
//   history.Add("http://b.test/");
//   wxString back = history.Back();       // "http://a.test/"
//   history.Add("http://c.test/");        // drops b: a, c
//
// Addresses are stored with their scheme and host lower-cased and the rest
// as given (utl::LowerSchemeAndHost): "FILE:///home/Site/Index.html" is
// stored as "file:///home/Site/Index.html", so Back and Next load the file
// that was shown. There is no limit on the number of entries, and equal
// neighbours are not merged.
//
// Invariant after every operation: -1 <= index < number of entries, and the
// index is -1 only while there are no entries.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CQVUrlHistory {
 public:
  // Moves past the current entry, drops the entries after it and appends the
  // address. Any text is accepted, the empty one included.
  void Add(const wxString& url);
  // One entry back: that entry, or an empty string (and no change) at the
  // first entry or when empty.
  wxString Back();
  // One entry forward: that entry, or an empty string (and no change) at
  // the last entry or when empty.
  wxString Forward();
  // Resizes the entries to count: later entries are dropped, a shorter list
  // is padded with empty strings. The index is left alone; callers keep the
  // invariant (Add truncates right after the new index).
  void TruncateAt(std::size_t count);

  std::int32_t GetIndex() const { return index_; }
  const std::vector<wxString>& GetEntries() const { return entries_; }

 private:
  std::int32_t index_ = -1;
  std::vector<wxString> entries_;
};
