/*
 * Reduces a batch of change records to at most one report: the front record's action picks the
 * kind, and its name is joined to the folder.
 */
#include "app/utl/directory_records.h"

namespace utl {

std::optional<DirectoryEvent> ReportKindOfAction(std::uint32_t action) {
  switch (action) {
    case kActionAdded:
      return FileAdded;
    case kActionRemoved:
      return FileRemoved;
    case kActionModified:
      return FileModified;
    case kActionRenamedOldName:
      return FileRenamed;
    default:
      return std::nullopt;
  }
}

wxString FullPathOfRecord(const wxString& folder, const wxString& name) {
  wxString path = folder;
  // "/a" with "b.txt" gives "/a/b.txt", and "/" gives "/b.txt".
  if (!path.empty() && path.Last() != '/') path += '/';
  return path + name;
}

std::optional<DirectoryReport> ReportOfBatch(const wxString& folder,
                                             const std::vector<DirectoryRecord>& batch) {
  if (batch.empty()) return std::nullopt;
  const std::optional<DirectoryEvent> kind = ReportKindOfAction(batch.front().action);
  // A front record with action 5 silences the whole batch.
  if (!kind) return std::nullopt;
  return DirectoryReport{*kind, FullPathOfRecord(folder, batch.front().name)};
}

}  // namespace utl
