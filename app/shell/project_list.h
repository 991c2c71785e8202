#pragma once

// The user's projects: named local folders whose changes the main window
// can follow. One list for the program (GetProjectList), read from
// prjmdata.dat in the per-user folder when it is made, written back when
// the project manager accepts its edits and once more at exit.
//
//   ProjectList& list = GetProjectList();
//   for (int i = 0; i < static_cast<int>(list.projects.size()); ++i) selector->Append(list.GetName(i));
//   wxString folder = list.FindPath(tab->GetTrackedProject());   // empty: no such project
//
// Names are compared exactly (case-sensitive); the project manager's
// dialog keeps names and paths unique, the list enforces nothing.
//
// Load reads the file into the list (project_file.h gives the form and
// what counts as damage). A missing file gives an empty list; a damaged
// one, one of another kind or one larger than kFileCap gives the pairs
// read whole before the damage, one line on standard error, and a copy
// prjmdata.dat.damaged made by the next save. A name or path holding a
// lone surrogate loads with U+FFFD in its place.
//
// Save writes the whole list through the safe replacement: a crash or a
// full disk leaves the old file whole. A list whose file would be larger
// than kFileCap is not written (the old file stays). Failures are silent.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "app/shell/per_user_file.h"

class CQVProjectManagerFrame;
class wxListCtrl;

class ProjectList {
 public:
  // The largest prjmdata.dat that is read or written.
  static constexpr std::size_t kFileCap = 8 << 20;

  // The file GetAppDataFolder() + "prjmdata.dat".
  ProjectList();
  explicit ProjectList(const wxString& path);

  void Load();
  // True when the file was replaced.
  bool Save();

  // Replaces the projects by the rows of the project manager's list (column
  // 0 the name, column 1 the path, first row first), then saves.
  void TakeFromListView(wxListCtrl* list);
  // The same from pairs of name and path.
  void TakeProjects(std::vector<std::pair<wxString, wxString>> rows);

  // Copies of the name and the path of the project at index; no range
  // check (callers iterate from 0 to the count minus one).
  wxString GetName(int index) const { return projects[static_cast<std::size_t>(index)].first; }
  wxString GetPath(int index) const { return projects[static_cast<std::size_t>(index)].second; }
  // The path of the first project named exactly name; empty when none.
  wxString FindPath(const wxString& name) const;

  const PerUserFile& GetFile() const { return file_; }

  // The open project manager window, null when none is open (set when it
  // opens, cleared by its destructor).
  CQVProjectManagerFrame* projectManager = nullptr;
  // {name, path} in the order the project manager shows them; callers read
  // the count from here.
  std::vector<std::pair<wxString, wxString>> projects;

 private:
  PerUserFile file_;
};
