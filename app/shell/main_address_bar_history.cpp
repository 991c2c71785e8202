/*
 * Keeps the address history on disk in step with the list in memory. Load fills the list from the
 * file; Add writes the file at once, while AddThenSave sets a flag and posts the write to the
 * event loop. The posted call and the destructor both go through SavePending, which writes only
 * while the flag is set, so whichever comes first does the work.
 */
#include "app/shell/main_address_bar_history.h"

#include <wx/app.h>

#include <string>
#include <vector>

#include "app/shell/history_file.h"
#include "app/utl/module_text.h"
#include "app/utl/shell_folders.h"

CQVMainAddressBarHistory::CQVMainAddressBarHistory()
    : CQVMainAddressBarHistory(GetAppDataFolder() + "history.dat") {}

CQVMainAddressBarHistory::CQVMainAddressBarHistory(const wxString& path) : file_(path, kFileCap) {}

CQVMainAddressBarHistory::~CQVMainAddressBarHistory() {
  SavePending();
}

void CQVMainAddressBarHistory::Add(const wxString& url) {
  CQVAddressBarHistory::Add(url);
  Save();
}

void CQVMainAddressBarHistory::AddThenSave(const wxString& url) {
  CQVAddressBarHistory::Add(url);
  if (savePending_) return;
  wxAppConsole* app = wxAppConsole::GetInstance();
  if (app == nullptr) {
    Save();
    return;
  }
  savePending_ = true;
  std::weak_ptr<char> alive = alive_;
  // The weak pointer is tested before any member is touched, since the event loop may run this
  // after the history is destroyed.
  app->CallAfter([this, alive] {
    if (alive.lock()) SavePending();
  });
}

void CQVMainAddressBarHistory::SavePending() {
  if (!savePending_) return;
  savePending_ = false;
  Save();
}

void CQVMainAddressBarHistory::Load() {
  std::string bytes, problem;
  switch (file_.Read(bytes, problem)) {
    case PerUserFile::kMissing:
      return;
    case PerUserFile::kUnreadable:
      file_.MarkDamaged(problem, "no address");
      return;
    case PerUserFile::kRead:
      break;
  }
  const history_file::Contents contents = history_file::Read(bytes);
  // Nothing is cleared first, so a second Load would double the list.
  for (const std::u16string& line : contents.lines) entries_.push_back(utl::ToWxString(line));
  if (!contents.damage.empty())
    file_.MarkDamaged(contents.damage, std::to_string(contents.lines.size()) + " addresses");
}

bool CQVMainAddressBarHistory::Save() {
  std::vector<std::u16string> lines;
  std::size_t size = history_file::kHeaderSize;
  for (const wxString& entry : entries_) {
    std::u16string line = utl::ToUtf16(entry);
    const std::size_t lineSize = history_file::LineSize(line);
    // A line feed would split the entry in two lines and the count would no
    // longer match them: such an address (no valid one holds it) is left
    // out, as one too large for the file.
    if (line.find(u'\n') != std::u16string::npos || lineSize > file_.GetCap() - size) continue;
    // Only accepted lines are counted, so size stays within the cap and the subtraction above
    // cannot wrap. A shorter entry may still fit after a longer one was skipped.
    size += lineSize;
    lines.push_back(std::move(line));
  }
  return file_.Replace(history_file::Write(lines));
}
