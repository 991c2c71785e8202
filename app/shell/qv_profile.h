#pragma once

// The program's profile: the small values that the registry profile held
// (window states, dialog choices, tool settings), kept in "profile.ini" in
// the per-user folder (GetAppProfile, app_singletons.h) through wxFileConfig.
//
//   CQVProfile& profile = GetAppProfile();
//   profile.WriteProfileInt("Settings", "FindDialogMatchCase", 1);      // in the file now
//   int matchCase = profile.GetProfileInt("Settings", "FindDialogMatchCase", 0);
//   profile.WriteProfileString("Settings\\WebTool", "WtMediaFilter", "screen");
//
// Sections keep the registry key names, "Settings", "Settings\WebTool",
// "EditorWindowBarState". A backslash separates key levels as it does in the
// registry: it is stored as wxFileConfig's own level separator "/", so
// "Settings\WebTool" is the group WebTool inside Settings and its line in the
// file reads "[Settings/WebTool]"; reading turns "/" back into "\", so the
// names round-trip. A section or entry name that holds "/" (which the file
// would read as a level), an empty name or an empty level is refused: reads
// give the default, writes return false and change nothing.
//
// Every write reaches the file at once, as a registry write does: the whole
// profile is written through tools::replace_file_contents (a temporary
// beside the file, renamed over it), so a reader, a crash or a kill leaves
// the old file or the new one. A write whose file cannot be replaced
// returns false and leaves the value as it was. Values are kept as written:
// "$NAME" in a value is not expanded, spaces at either end are kept. A file
// that is missing or unreadable reads as empty; lines that do not parse are
// skipped without a message.
//
// Threads: the user-interface thread only.

#include <wx/string.h>

#include <memory>
#include <vector>

class wxFileConfig;

class CQVProfile {
 public:
  // Reads the file at path (a missing file reads as empty).
  explicit CQVProfile(const wxString& path);
  ~CQVProfile();
  CQVProfile(const CQVProfile&) = delete;
  CQVProfile& operator=(const CQVProfile&) = delete;

  // The value, or defaultValue when it is missing or is no number.
  int GetProfileInt(const wxString& section, const wxString& entry, int defaultValue) const;
  bool WriteProfileInt(const wxString& section, const wxString& entry, int value);
  // The value, or defaultValue when it is missing.
  wxString GetProfileString(const wxString& section, const wxString& entry,
                            const wxString& defaultValue = wxString()) const;
  bool WriteProfileString(const wxString& section, const wxString& entry, const wxString& value);

  // The section names of the profile in registry form ("Settings\WebTool"),
  // in alphabetical order, nested ones right after their parent.
  std::vector<wxString> GetSections() const;

  const wxString& GetPath() const { return path_; }

 private:
  // The wxFileConfig key of a value; false for a name that is refused.
  static bool KeyOf(const wxString& section, const wxString& entry, wxString& key);
  template <class Value>
  bool Write(const wxString& section, const wxString& entry, const Value& value);
  // Writes the whole profile to its file.
  bool Save() const;

  wxString path_;
  std::unique_ptr<wxFileConfig> config_;
};
