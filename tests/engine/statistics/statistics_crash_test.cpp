// A process killed while it writes the statistics store leaves a store that
// loads: the version it last finished or the one it was writing, never a
// torn one.

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "engine/statistics/statistics_manager_impl.h"
#include "tests/support/save_writer_process.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(StatisticsCrashTest, KilledWriterLeavesALoadableStore) {
  qv_test::temp_dir dir;
  std::mt19937 random(12345);
  long finished = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    qv_test::save_writer_process writer({QV_TEST_STATISTICS_WRITER, dir.path().string()});
    const int saves = 1 + round % 3;
    long seen = finished;
    for (int i = 0; i < saves; ++i) {
      seen = writer.NextSave();
      ASSERT_GT(seen, finished);
    }
    // Lands the kill at varying points of the next save.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    finished = writer.KillAndDrain(seen);

    qvengine::statistics_manager::impl state{qvengine::statistics_environment()};
    state.folder = tools::module_wstring(dir.path().string().begin(), dir.path().string().end());
    ASSERT_TRUE(state.load());
    std::int32_t counter = 0;
    ASSERT_TRUE(qvengine::detail::read_leading_int32(state.values[u"counter_n"], counter));
    EXPECT_TRUE(counter == finished || counter == finished + 1) << counter << " after " << finished;
    const tools::module_wstring& padding = state.values[u"padding_t"];
    ASSERT_EQ(padding.size(), 20000u);
    EXPECT_EQ(padding.find_first_not_of(static_cast<char16_t>(u'a' + counter % 26)),
              tools::module_wstring::npos);
    finished = counter;
  }
}

}  // namespace
