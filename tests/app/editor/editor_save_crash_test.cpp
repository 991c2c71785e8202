// A process saving through the editor's save, killed at random moments,
// leaves the old version of the file or the new one whole, never a torn
// file. The same test against a writer that writes straight into the file
// finds a torn one, which shows that the test sees it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/editor_save_versions.h"
#include "tests/support/save_writer_process.h"
#include "tests/support/temp_dir.h"

namespace {

class EditorSaveCrashTest : public ::testing::Test {
 protected:
  long Round(int round, bool direct, long& finished) {
    if (!qv_test::kill_writer_round({QV_TEST_EDITOR_SAVE_WRITER, file}, round, direct, finished, random,
                                    1000))
      return -1;
    std::ifstream in(file, std::ios::binary);
    return editor_save_versions::VersionOf(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }

  qv_test::temp_dir dir;
  const std::string file = dir.file("page.html");
  std::mt19937 random{4321};
};

TEST_F(EditorSaveCrashTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  qv_test::expect_whole_after_kills(
      [this](int round, bool direct, long& finished) { return Round(round, direct, finished); });
}

TEST_F(EditorSaveCrashTest, TheTestCatchesAWriterThatWritesStraightIntoTheFile) {
  qv_test::expect_torn_file_caught(
      [this](int round, bool direct, long& finished) { return Round(round, direct, finished); });
}

}  // namespace
