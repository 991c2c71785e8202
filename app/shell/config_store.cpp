/*
 * Loads and saves a flat list of pairs: PerUserFile moves the bytes, config_lines converts them,
 * and the look-ups scan the list through Find. The setters only append, so saving into a store
 * that was loaded before would write the old lines as well as the new ones.
 */
#include "app/shell/config_store.h"

#include "app/shell/per_user_file.h"

bool ConfigStore::Load(const wxString& path) {
  PerUserFile file(path, kFileCap);
  return Load(file);
}

bool ConfigStore::Load(PerUserFile& file) {
  // Cleared before the read, so a missing or unreadable file leaves an empty store and look-ups
  // give their fallbacks.
  pairs_.clear();
  std::string bytes, problem;
  switch (file.Read(bytes, problem)) {
    case PerUserFile::kMissing:
      return false;
    case PerUserFile::kUnreadable:
      file.MarkDamaged(problem, "the default settings");
      return false;
    case PerUserFile::kRead:
      break;
  }
  switch (config_lines::Parse(bytes, pairs_)) {
    case config_lines::Damage::kNone:
      return true;
    case config_lines::Damage::kZeroByte:
      file.MarkDamaged("holds a zero byte", "the default settings");
      // Pairs parsed before the zero byte are still in pairs_ here, so a caller must go by the
      // result and not by the list.
      return false;
    case config_lines::Damage::kBytesAfterEnd:
      // Read as before: the lines up to the 0x1A count.
      file.MarkDamaged("holds bytes after an end-of-file byte 0x1A", "the lines before that byte");
      return true;
  }
  return true;
}

bool ConfigStore::Save(const wxString& path) const {
  PerUserFile file(path, kFileCap);
  return Save(file);
}

bool ConfigStore::Save(PerUserFile& file) const {
  return file.Replace(Serialize());
}

int ConfigStore::Find(const wxString& key) const {
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].first == key) return static_cast<int>(i);
  }
  return -1;
}

wxString ConfigStore::GetString(const wxString& key, const wxString& fallback) const {
  const int index = Find(key);
  return index < 0 ? fallback : pairs_[static_cast<std::size_t>(index)].second;
}

std::int32_t ConfigStore::GetInt(const wxString& key, std::int32_t fallback) const {
  const int index = Find(key);
  return index < 0 ? fallback : config_lines::ParseInt(pairs_[static_cast<std::size_t>(index)].second);
}

void ConfigStore::SetString(const wxString& key, const wxString& value) {
  pairs_.emplace_back(key, value);
}

void ConfigStore::SetInt(const wxString& key, std::int32_t value) {
  pairs_.emplace_back(key, wxString::Format("%d", static_cast<int>(value)));
}

void ConfigStore::GetRestrictedPlugins(std::vector<wxString>& out) const {
  const int index = Find("RestrictedPlugins");
  if (index < 0) return;
  const wxString& value = pairs_[static_cast<std::size_t>(index)].second;
  std::size_t begin = 0;
  // For "a,,b" begin takes 0, 2 and 3: "a" is added, the empty piece skipped, "b" added. The last
  // piece sets comma to the length, so begin passes it and the loop ends.
  while (begin <= value.length()) {
    std::size_t comma = value.find(',', begin);
    if (comma == wxString::npos) comma = value.length();
    if (comma > begin) out.push_back(value.substr(begin, comma - begin));
    begin = comma + 1;
  }
}
