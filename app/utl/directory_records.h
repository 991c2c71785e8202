#pragma once

// Turning change records into reports: the action table and the rule that a
// batch of changes yields one report, its first record's.
//
// A record is what the system tells of one change: an action and the name
// of the file relative to the watched folder. Actions: 1 added, 2 removed,
// 3 modified, 4 renamed (old name), 5 renamed (new name). Pure functions,
// any thread.

#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/utl/directory_listener.h"

namespace utl {

constexpr std::uint32_t kActionAdded = 1;
constexpr std::uint32_t kActionRemoved = 2;
constexpr std::uint32_t kActionModified = 3;
constexpr std::uint32_t kActionRenamedOldName = 4;
constexpr std::uint32_t kActionRenamedNewName = 5;

struct DirectoryRecord {
  std::uint32_t action;
  wxString name;  // relative to the watched folder, "/" between its parts
};

struct DirectoryReport {
  DirectoryEvent kind;
  wxString path;
};

// The report kind of an action: 1 FileAdded, 2 FileRemoved, 3 FileModified,
// 4 FileRenamed; any other action (the new name of a rename) none.
std::optional<DirectoryEvent> ReportKindOfAction(std::uint32_t action);

// The watched folder, "/" unless it is empty or ends with one, the name
// (taken whole).
wxString FullPathOfRecord(const wxString& folder, const wxString& name);

// The report of a batch: its first record's, when that action reports;
// none for an empty batch. Later records are dropped.
std::optional<DirectoryReport> ReportOfBatch(const wxString& folder,
                                             const std::vector<DirectoryRecord>& batch);

}  // namespace utl
