// A process killed while it saves one of the shell's per-user files leaves
// a file that loads as exactly the version it last finished or the one it
// was writing: never empty, torn or a mix. The same test against a writer
// that writes straight into the file, as a plain save would, finds a torn
// file, which shows that the test sees one.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/shell/config_store.h"
#include "app/shell/main_address_bar_history.h"
#include "app/shell/per_user_file.h"
#include "app/shell/project_list.h"
#include "tests/support/per_user_file_versions.h"
#include "tests/support/save_writer_process.h"
#include "tests/support/temp_dir.h"

namespace {

struct FileKind {
  const char* name;
  // The writer's first argument.
  const char* kind;
  // Loads the folder's file as the program does: its version, or -1 when
  // it is not one whole version (damaged, empty, torn, a mix).
  std::function<long(const std::string& folder)> load;
};

long LoadConfig(const std::string& folder) {
  PerUserFile file(wxString::FromUTF8(folder + "/config.ini"), ConfigStore::kFileCap);
  ConfigStore store;
  if (!store.Load(file) || file.IsDamaged()) return -1;
  return per_user_file_versions::ConfigVersion(store);
}

long LoadHistory(const std::string& folder) {
  CQVMainAddressBarHistory history(wxString::FromUTF8(folder + "/history.dat"));
  history.Load();
  if (history.GetFile().IsDamaged()) return -1;
  return per_user_file_versions::HistoryVersion(history.GetEntries());
}

long LoadProjects(const std::string& folder) {
  ProjectList list(wxString::FromUTF8(folder + "/prjmdata.dat"));
  list.Load();
  if (list.GetFile().IsDamaged()) return -1;
  return per_user_file_versions::ProjectsVersion(list.projects);
}

class PerUserFilesCrashTest : public ::testing::TestWithParam<FileKind> {
 protected:
  // One round: a writer that starts after finished, saves a few versions
  // and is killed at a random moment of the next. Returns the version the
  // file loads as (-1: none), and sets finished to the last one the writer
  // reported.
  long Round(int round, bool direct, long& finished) {
    if (!qv_test::kill_writer_round({QV_TEST_PER_USER_FILES_WRITER, GetParam().kind, dir.path().string()},
                                    round, direct, finished, random, 1500))
      return -1;
    // A damaged file says so on standard error; that is expected here.
    testing::internal::CaptureStderr();
    const long version = GetParam().load(dir.path().string());
    testing::internal::GetCapturedStderr();
    return version;
  }

  qv_test::temp_dir dir;
  std::mt19937 random{12345};
};

TEST_P(PerUserFilesCrashTest, KilledWriterLeavesTheLastOrTheNextVersionWhole) {
  qv_test::expect_whole_after_kills(
      [this](int round, bool direct, long& finished) { return Round(round, direct, finished); });
}

TEST_P(PerUserFilesCrashTest, TheTestCatchesAWriterThatWritesStraightIntoTheFile) {
  qv_test::expect_torn_file_caught(
      [this](int round, bool direct, long& finished) { return Round(round, direct, finished); });
}

const FileKind kKinds[] = {
    {"Config", "config", LoadConfig},
    {"History", "history", LoadHistory},
    {"Projects", "projects", LoadProjects},
};

INSTANTIATE_TEST_SUITE_P(Files, PerUserFilesCrashTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<FileKind>& info) { return info.param.name; });

}  // namespace
