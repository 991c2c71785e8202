#pragma once

// Numbered versions of the three per-user files of the shell, shared by
// the writer program (per_user_files_writer.cpp) and the crash test that
// kills it: every version fills its whole file with its number, so a torn
// file or a mix of two versions never passes the checks.
//
//   per_user_file_versions::Config(7, store);              // what version 7 saves
//   long n = per_user_file_versions::ConfigVersion(store); // 7, or -1 when not one whole version

#include <wx/string.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/config_store.h"

namespace per_user_file_versions {

// The letter that fills version n.
inline wxChar Letter(long n) {
  return static_cast<wxChar>('a' + n % 26);
}

// config.ini: "Round" first and "RoundAgain" last around a long value.
inline void Config(long n, ConfigStore& store) {
  store.SetInt("Round", static_cast<std::int32_t>(n));
  store.SetString("HomePage", wxString::Format("http://v%ld.test/", n));
  store.SetString("Padding", wxString(Letter(n), 50000));
  store.SetInt("RoundAgain", static_cast<std::int32_t>(n));
}

inline long ConfigVersion(const ConfigStore& store) {
  const long n = store.GetInt("Round", -1);
  if (n < 0 || store.GetPairs().size() != 4 || store.GetInt("RoundAgain", -1) != n) return -1;
  if (store.GetString("HomePage", "") != wxString::Format("http://v%ld.test/", n)) return -1;
  return store.GetString("Padding", "") == wxString(Letter(n), 50000) ? n : -1;
}

// history.dat: twenty long addresses, each naming the version.
inline std::vector<wxString> History(long n) {
  std::vector<wxString> entries;
  for (int i = 0; i < 20; ++i)
    entries.push_back(wxString::Format("http://v%ld.test/%d/", n, i) + wxString(Letter(n), 2500));
  return entries;
}

template <class Entries>
long HistoryVersion(const Entries& entries) {
  if (entries.size() != 20) return -1;
  long n = -1;
  if (std::sscanf(std::string(entries.front().ToUTF8()).c_str(), "http://v%ld.test/", &n) != 1 || n < 0)
    return -1;
  const std::vector<wxString> expected = History(n);
  return std::equal(entries.begin(), entries.end(), expected.begin()) ? n : -1;
}

// prjmdata.dat: fifty projects, each naming the version.
inline std::vector<std::pair<wxString, wxString>> Projects(long n) {
  std::vector<std::pair<wxString, wxString>> projects;
  for (int i = 0; i < 50; ++i)
    projects.emplace_back(wxString::Format("Project %d of version %ld", i, n),
                          wxString::Format("/home/me/v%ld/p%d/", n, i) + wxString(Letter(n), 1000));
  return projects;
}

inline long ProjectsVersion(const std::vector<std::pair<wxString, wxString>>& projects) {
  if (projects.empty()) return -1;
  long n = -1;
  int first = -1;
  if (std::sscanf(std::string(projects.front().first.ToUTF8()).c_str(), "Project %d of version %ld", &first,
                  &n) != 2 ||
      n < 0)
    return -1;
  return projects == Projects(n) ? n : -1;
}

}  // namespace per_user_file_versions
