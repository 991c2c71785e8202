/*
 * Stores and fetches integers by section and entry, through one process-wide pair of functions
 * when it is set and otherwise through wx's current configuration object. On the default road both
 * directions build their key in KeyOf, so a written value is found again under the same path.
 */
#include "app/controls/profile_ints.h"

#include <wx/config.h>

namespace {

ProfileIntStore& Store() {
  static ProfileIntStore store;
  return store;
}

// The configuration path of an entry; false for a name wx would read as
// another level (a "/" of its own) or an empty one.
bool KeyOf(const wxString& section, const wxString& entry, wxString& key) {
  if (section.empty() || entry.empty() || section.Contains("/") || entry.Contains("/")) return false;
  wxString levels = section;
  levels.Replace("\\", "/");
  // The leading "/" makes the path absolute, whatever the configuration's current path is:
  // "Settings\WebTool" and "Width" give "/Settings/WebTool/Width".
  key = "/" + levels + "/" + entry;
  return true;
}

}  // namespace

int ReadProfileInt(const wxString& section, const wxString& entry, int defaultValue) {
  if (Store().read) return Store().read(section, entry, defaultValue);
  wxConfigBase* config = wxConfigBase::Get(false);
  wxString key;
  if (config == nullptr || !KeyOf(section, entry, key)) return defaultValue;
  long value = defaultValue;
  if (!config->Read(key, &value)) return defaultValue;
  return static_cast<int>(value);
}

bool WriteProfileInt(const wxString& section, const wxString& entry, int value) {
  if (Store().write) return Store().write(section, entry, value);
  wxConfigBase* config = wxConfigBase::Get(false);
  wxString key;
  if (config == nullptr || !KeyOf(section, entry, key)) return false;
  return config->Write(key, static_cast<long>(value)) && config->Flush();
}

void SetProfileIntStore(ProfileIntStore store) {
  // Both functions are set or neither is, which is why the reader and the writer each test only
  // their own.
  if (!store.read || !store.write) store = ProfileIntStore();
  Store() = std::move(store);
}
