#pragma once

// The program's string table: texts by id, as captions, tool tips, message
// boxes and file-dialog filters load them.
//
//   wxString caption = utl::LoadString(600);        // "All files"
//   wxString missing = utl::LoadString(12345);      // "" (no such id)
//
// The texts are the program's own English texts, fixed at build time. A
// command's string holds its description and, after "\n", its tool tip.
// Reading is safe from any thread. Tests change the table for a while with
// ScopedStringTableChange.

#include <wx/string.h>

#include <map>

namespace utl {

// The text of the id; empty when the table has no such id.
wxString LoadString(unsigned int id);

// Whether the table holds the id.
bool HasString(unsigned int id);

// Changes the table until the object goes (tests: "string 604 missing").
// Changes nest; each object restores what it changed when it goes. The
// table is not to be read by other threads while a change is made.
class ScopedStringTableChange {
 public:
  ScopedStringTableChange() = default;
  ScopedStringTableChange(const ScopedStringTableChange&) = delete;
  ScopedStringTableChange& operator=(const ScopedStringTableChange&) = delete;
  ~ScopedStringTableChange();

  void Remove(unsigned int id);
  void Set(unsigned int id, const wxString& text);

 private:
  void Remember(unsigned int id);

  // What each changed id held before the first change (absent: no text).
  std::map<unsigned int, std::pair<bool, wxString>> saved_;
};

}  // namespace utl
