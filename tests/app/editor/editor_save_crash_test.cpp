// A process saving through the editor's save, killed at random moments,
// leaves the old version of the file or the new one whole, never a torn
// file. The same test against a writer that writes straight into the file
// finds a torn one, which shows that the test sees it.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/editor_save_versions.h"
#include "tests/support/save_writer_process.h"
#include "tests/support/temp_dir.h"

namespace {

class EditorSaveCrashTest : public ::testing::Test {
 protected:
  long Round(int round, bool direct, long& finished) {
    std::vector<std::string> args = {QV_TEST_EDITOR_SAVE_WRITER, file, std::to_string(finished + 1)};
    if (direct) args.push_back("direct");
    qv_test::save_writer_process writer(args);
    long seen = finished;
    for (int i = 0; i < 1 + round % 3; ++i) {
      seen = writer.NextSave();
      if (seen <= finished) {
        ADD_FAILURE() << "the writer reported " << seen << " after " << finished;
        return -1;
      }
    }
    if (!writer.NextStart()) {
      ADD_FAILURE() << "the writer stopped";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 1000));
    finished = writer.KillAndDrain(seen);
    std::ifstream in(file, std::ios::binary);
    return editor_save_versions::VersionOf(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }

  qv_test::temp_dir dir;
  const std::string file = dir.file("page.html");
  std::mt19937 random{4321};
};

TEST_F(EditorSaveCrashTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  long finished = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    const long version = Round(round, false, finished);
    ASSERT_TRUE(version == finished || version == finished + 1) << version << " after " << finished;
    finished = version;
  }
}

TEST_F(EditorSaveCrashTest, TheTestCatchesAWriterThatWritesStraightIntoTheFile) {
  long finished = 0;
  int caught = 0;
  for (int round = 0; round < 25 && caught == 0; ++round) {
    const long version = Round(round, true, finished);
    if (version != finished && version != finished + 1) ++caught;
    finished = std::max(version, finished);
  }
  EXPECT_GT(caught, 0) << "25 kills never left a torn file";
}

}  // namespace
