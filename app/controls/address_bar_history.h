#pragma once

// The addresses typed into an address bar, newest first, as its drop-down
// list shows them. The main window's list is also kept in history.dat
// (CQVMainAddressBarHistory); the compare frames each keep a plain one.
//
//   CQVAddressBarHistory history;
//   history.Add("HTTP://Example.COM/Docs/A.html");   // stored as "http://example.com/Docs/A.html"
//   for (const wxString& url : history.GetEntries()) combo->Append(url);
//
// Add stores the address with its scheme and host in lower case and its
// path, query and fragment as typed (utl::LowerSchemeAndHost): on most
// servers and every file system "A.html" and "a.html" are different pages.
// It inserts the stored form at the front, removes the first older entry
// equal to it (exact comparison; at most one), and, when the list then
// holds more than kMaxEntries, the last entry (one only). Entries loaded
// from a file are taken as they stand, and a list longer than kMaxEntries
// keeps its length under Add.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include <cstddef>
#include <list>

class CQVAddressBarHistory {
 public:
  static constexpr std::size_t kMaxEntries = 20;

  CQVAddressBarHistory() = default;
  CQVAddressBarHistory(const CQVAddressBarHistory&) = delete;
  CQVAddressBarHistory& operator=(const CQVAddressBarHistory&) = delete;
  virtual ~CQVAddressBarHistory();

  virtual void Add(const wxString& url);
  void Clear();

  // Newest first.
  const std::list<wxString>& GetEntries() const { return entries_; }

 protected:
  std::list<wxString> entries_;
};
