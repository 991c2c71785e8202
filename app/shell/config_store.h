#pragma once

// The lines of a settings file as an ordered list of key/value pairs, with
// typed look-ups. The whole file layer of config.ini; the only key it knows
// is "RestrictedPlugins". A store lives for one load or one save.
//
//   ConfigStore store;
//   store.Load(path);                                // false: no file, or not read whole
//   int startup = store.GetInt("Startup", 0);
//   ...
//   ConfigStore out;
//   out.SetInt("Version", 1);
//   out.SetString("HomePage", settings.HomePage);
//   out.Save(path);                                  // the safe replacement
//
// Keys are not unique: every line is kept, duplicates included, in file
// order (or in the order of the setter calls); look-ups take the first
// match, compared exactly. The file's form (lines, CR LF, the single-byte
// text and the escaped form of texts it cannot hold) is config_lines.h and
// config_text.h.
//
// Failure: Load of a missing file, of one that cannot be read whole, of
// one larger than kFileCap or of one holding a zero byte returns false; in
// the last three cases the file counts as damaged (see PerUserFile), as it
// does when bytes follow a 0x1A (then the lines before it are read and
// Load returns true). Save
// goes through the safe replacement: a failed save leaves the old file.
// Nothing is reported to the user.
//
// Threads: the thread that made the store.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/config_lines.h"

class PerUserFile;

class ConfigStore {
 public:
  // The largest config.ini that is read or written: far above the few
  // dozen lines of a real file, small enough to read whole.
  static constexpr std::size_t kFileCap = 1 << 20;

  ConfigStore() = default;

  // Empties the store, then appends the lines of the file. True when the
  // whole file was read.
  bool Load(const wxString& path);
  // The same through a per-user file, which is told when the file is
  // damaged (it then keeps a copy before its next replacement).
  bool Load(PerUserFile& file);
  // Writes one line per pair, in list order. True when the file was
  // replaced.
  bool Save(const wxString& path) const;
  bool Save(PerUserFile& file) const;

  // Index of the first pair whose key equals key; -1 when none.
  int Find(const wxString& key) const;
  wxString GetString(const wxString& key, const wxString& fallback) const;
  // The fallback when the key is absent. Otherwise the decimal number at
  // the start of the value: leading white space and one sign are taken,
  // reading stops at the first non-digit, no digit gives 0, and a number
  // beyond the 32-bit range gives the nearest limit.
  std::int32_t GetInt(const wxString& key, std::int32_t fallback) const;
  // Append a pair; an existing pair of the key stays.
  void SetString(const wxString& key, const wxString& value);
  void SetInt(const wxString& key, std::int32_t value);
  // Appends the non-empty pieces of the "RestrictedPlugins" value, split at
  // every ",", untrimmed and in order; nothing when the key is absent or
  // its value is empty.
  void GetRestrictedPlugins(std::vector<wxString>& out) const;

  const config_lines::Pairs& GetPairs() const { return pairs_; }
  // The file's bytes for the pairs.
  std::string Serialize() const { return config_lines::Serialize(pairs_); }

 private:
  config_lines::Pairs pairs_;
};
