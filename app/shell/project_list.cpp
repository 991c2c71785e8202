/*
 * Keeps the projects in memory and moves them between the list control and the per-user file.
 * Loading decodes the file's bytes and converts UTF-16 to wxString; saving goes the other way and
 * replaces the whole file.
 */
#include "app/shell/project_list.h"

#include <wx/listctrl.h>

#include <string>

#include "app/shell/project_file.h"
#include "app/utl/module_text.h"
#include "app/utl/shell_folders.h"

ProjectList::ProjectList() : ProjectList(GetAppDataFolder() + "prjmdata.dat") {}

ProjectList::ProjectList(const wxString& path) : file_(path, kFileCap) {}

void ProjectList::Load() {
  std::string bytes, problem;
  switch (file_.Read(bytes, problem)) {
    case PerUserFile::kMissing:
      return;
    case PerUserFile::kUnreadable:
      file_.MarkDamaged(problem, "no project");
      return;
    case PerUserFile::kRead:
      break;
  }
  const project_file::Contents contents = project_file::Read(bytes);
  // Pairs are appended to what projects already holds, so Load expects an empty list.
  for (const auto& pair : contents.pairs)
    projects.emplace_back(utl::ToWxString(pair.first), utl::ToWxString(pair.second));
  // Comes after the pairs are taken, because damage does not discard what was read whole.
  if (!contents.damage.empty())
    file_.MarkDamaged(contents.damage, std::to_string(contents.pairs.size()) + " projects");
}

bool ProjectList::Save() {
  project_file::Pairs pairs;
  pairs.reserve(projects.size());
  for (const auto& project : projects)
    pairs.emplace_back(utl::ToUtf16(project.first), utl::ToUtf16(project.second));
  return file_.Replace(project_file::Write(pairs));
}

void ProjectList::TakeFromListView(wxListCtrl* list) {
  std::vector<std::pair<wxString, wxString>> rows;
  const int count = list->GetItemCount();
  for (int row = 0; row < count; ++row)
    rows.emplace_back(list->GetItemText(row, 0), list->GetItemText(row, 1));
  TakeProjects(std::move(rows));
}

void ProjectList::TakeProjects(std::vector<std::pair<wxString, wxString>> rows) {
  projects = std::move(rows);
  // The new list stays in memory even when the file could not be replaced.
  Save();
}

wxString ProjectList::FindPath(const wxString& name) const {
  // With duplicate names the earliest row wins.
  for (const auto& project : projects) {
    if (project.first == name) return project.second;
  }
  return wxString();
}
