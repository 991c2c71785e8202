// Saves numbered versions of one per-user file of the shell in a loop
// until it is killed. On standard output it writes a line "+" when a save
// starts (its content is ready and the file is about to be written) and a
// line with the version's number once that save finished.
//
//   qv_test_per_user_files_writer config|history|projects FOLDER FIRST [direct]
//
// The file is config.ini, history.dat or prjmdata.dat in FOLDER; versions
// count up from FIRST (per_user_file_versions.h says what each holds).
// Saves go through the shell's classes (the safe replacement); with
// "direct" the same bytes are written straight into the file instead,
// truncated first and then written in blocks of 4096 bytes, as a plain
// writer would, so the crash test can show that it catches torn files.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/config_store.h"
#include "app/shell/history_file.h"
#include "app/shell/main_address_bar_history.h"
#include "app/shell/project_file.h"
#include "app/shell/project_list.h"
#include "app/utl/module_text.h"
#include "tests/support/direct_write.h"
#include "tests/support/per_user_file_versions.h"

namespace {

// The history's entries are protected: this writer fills them whole.
class WrittenHistory : public CQVMainAddressBarHistory {
 public:
  using CQVMainAddressBarHistory::CQVMainAddressBarHistory;
  void Fill(const std::vector<wxString>& entries) { entries_.assign(entries.begin(), entries.end()); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  const std::string kind = argv[1];
  const std::string folder = argv[2];
  const bool direct = argc == 5 && std::string(argv[4]) == "direct";
  const auto starting = [] { return ::write(1, "+\n", 2) == 2; };
  for (long n = std::atol(argv[3]);; ++n) {
    bool saved = false;
    if (kind == "config") {
      ConfigStore store;
      per_user_file_versions::Config(n, store);
      const std::string path = folder + "/config.ini";
      if (direct) {
        const std::string bytes = store.Serialize();
        saved = starting() && qv_test::write_directly(path, bytes, 0600);
      } else {
        saved = starting() && store.Save(wxString::FromUTF8(path));
      }
    } else if (kind == "history") {
      const std::string path = folder + "/history.dat";
      const std::vector<wxString> entries = per_user_file_versions::History(n);
      if (direct) {
        std::vector<std::u16string> lines;
        for (const wxString& entry : entries) lines.push_back(utl::ToUtf16(entry));
        const std::string bytes = history_file::Write(lines);
        saved = starting() && qv_test::write_directly(path, bytes, 0600);
      } else {
        WrittenHistory history(wxString::FromUTF8(path));
        history.Fill(entries);
        saved = starting() && history.Save();
      }
    } else if (kind == "projects") {
      const std::string path = folder + "/prjmdata.dat";
      ProjectList list(wxString::FromUTF8(path));
      list.projects = per_user_file_versions::Projects(n);
      if (direct) {
        project_file::Pairs pairs;
        for (const auto& project : list.projects)
          pairs.emplace_back(utl::ToUtf16(project.first), utl::ToUtf16(project.second));
        const std::string bytes = project_file::Write(pairs);
        saved = starting() && qv_test::write_directly(path, bytes, 0600);
      } else {
        saved = starting() && list.Save();
      }
    } else {
      return 2;
    }
    if (!saved) return 1;
    const std::string line = std::to_string(n) + "\n";
    if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
