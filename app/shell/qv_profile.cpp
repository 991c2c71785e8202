/*
 * Holds an ini file in memory as a wxFileConfig, parsed once on construction, and rewrites the
 * complete file after a value is written. Reads and writes share KeyOf, which turns a section and
 * an entry into one absolute config path; reads then answer from memory alone. A write changes
 * memory first, then saves, and puts the previous state back when saving fails.
 */
#include "app/shell/qv_profile.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/tokenzr.h>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "app/utl/module_text.h"
#include "tools/safe_file.h"

namespace {

// Reads the whole file; empty when it cannot be read.
std::string ReadFile(const wxString& path) {
  std::ifstream in(utl::ToUtf8(path), std::ios::binary);
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Built from a stream, the config knows no file name, so it reaches the disk only through
// CQVProfile::Save.
std::unique_ptr<wxFileConfig> Parse(const std::string& bytes) {
  // A line that does not parse is skipped; wx would report it in a message
  // box.
  wxLogNull quiet;
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  std::unique_ptr<wxFileConfig> config(new wxFileConfig(stream, wxConvUTF8));
  config->SetExpandEnvVars(false);
  return config;
}

// Collects the groups below path, each in registry form after its parent.
void CollectGroups(wxFileConfig& config, const wxString& path, const wxString& prefix,
                   std::vector<wxString>& out) {
  config.SetPath(path);
  // The names are gathered before descending, because the recursion moves the config's current
  // path, on which the enumeration depends.
  std::vector<wxString> names;
  wxString name;
  long cookie = 0;
  for (bool more = config.GetFirstGroup(name, cookie); more; more = config.GetNextGroup(name, cookie)) {
    names.push_back(name);
  }
  for (const wxString& group : names) {
    out.push_back(prefix + group);
    // From "/" the group Settings is listed first, then searched as "/Settings" with the prefix
    // "Settings\", which gives "Settings\WebTool".
    CollectGroups(config, path + (path.EndsWith("/") ? "" : "/") + group, prefix + group + "\\", out);
    config.SetPath(path);
  }
}

}  // namespace

CQVProfile::CQVProfile(const wxString& path) : path_(path), config_(Parse(ReadFile(path))) {}

CQVProfile::~CQVProfile() = default;

// "Settings\WebTool" with "WtMediaFilter" becomes "/Settings/WebTool/WtMediaFilter". The key is
// set only on success.
bool CQVProfile::KeyOf(const wxString& section, const wxString& entry, wxString& key) {
  if (entry.empty() || entry.Contains("/") || section.Contains("/")) return false;
  wxString path;
  // Empty tokens are kept so that a doubled, leading or trailing backslash shows up as an empty
  // level and is refused instead of being merged away.
  wxStringTokenizer levels(section, "\\", wxTOKEN_RET_EMPTY_ALL);
  if (!levels.HasMoreTokens()) return false;
  while (levels.HasMoreTokens()) {
    const wxString level = levels.GetNextToken();
    if (level.empty()) return false;
    path += "/" + level;
  }
  key = path + "/" + entry;
  return true;
}

int CQVProfile::GetProfileInt(const wxString& section, const wxString& entry, int defaultValue) const {
  wxString key;
  long value = 0;
  if (!KeyOf(section, entry, key) || !config_->Read(key, &value)) return defaultValue;
  return static_cast<int>(value);
}

bool CQVProfile::WriteProfileInt(const wxString& section, const wxString& entry, int value) {
  return Write(section, entry, static_cast<long>(value));
}

wxString CQVProfile::GetProfileString(const wxString& section, const wxString& entry,
                                      const wxString& defaultValue) const {
  wxString key;
  wxString value;
  if (!KeyOf(section, entry, key) || !config_->Read(key, &value)) return defaultValue;
  return value;
}

bool CQVProfile::WriteProfileString(const wxString& section, const wxString& entry, const wxString& value) {
  return Write(section, entry, value);
}

template <class Value>
bool CQVProfile::Write(const wxString& section, const wxString& entry, const Value& value) {
  wxString key;
  if (!KeyOf(section, entry, key)) return false;
  // Text serves for numbers too, since the config stores its values as text.
  wxString previous;
  const bool existed = config_->Read(key, &previous);
  if (!config_->Write(key, value)) return false;
  if (Save()) return true;
  // The file keeps what it held; so does the profile.
  if (existed) {
    config_->Write(key, previous);
  } else {
    // The true also removes a group left empty, so a failed first write leaves no new section for
    // GetSections to list.
    config_->DeleteEntry(key, true);
  }
  return false;
}

bool CQVProfile::Save() const {
  wxMemoryOutputStream stream;
  // Writing to memory first means that a failure here never touches the file.
  if (!config_->Save(stream, wxConvUTF8)) return false;
  std::string bytes(stream.GetLength(), '\0');
  stream.CopyTo(&bytes[0], bytes.size());
  std::error_code error;
  return tools::replace_file_contents(utl::ToUtf8(path_), bytes, error);
}

std::vector<wxString> CQVProfile::GetSections() const {
  std::vector<wxString> sections;
  // The walk moves the current path of the shared config, so it is put back afterwards.
  const wxString kept = config_->GetPath();
  CollectGroups(*config_, "/", wxString(), sections);
  config_->SetPath(kept);
  return sections;
}
