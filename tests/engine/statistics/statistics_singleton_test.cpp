// The process-wide statistics manager behind get_statistics_value: made on
// first use, started and stopped by the engine, and refused after it was
// destroyed at process exit.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/statistics/statistics_manager.h"
#include "engine/statistics/statistics_manager_impl.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

using qvengine::statistics_manager;

using qv_test::narrow;

// Runs after the manager's exit destruction, because it was registered
// before the manager was made. Ends the process with a failure status when
// the destroyed manager can still be reached.
void expect_dead_reference() {
  bool refused = false;
  try {
    qvengine::get_statistics_value(u"zoom_n");
  } catch (const std::logic_error& error) {
    refused = std::string(error.what()) == "Dead Reference Detected";
  }
  if (!refused) {
    std::fputs("the statistics manager was reachable after its destruction\n", stderr);
    ::_exit(3);
  }
}

TEST(StatisticsSingletonTest, ValuesThroughTheProcessWideManager) {
  ASSERT_EQ(std::atexit(expect_dead_reference), 0);
  qv_test::temp_dir dir;
  const std::string folder = dir.path().string();
  statistics_manager& manager = statistics_manager::instance();
  EXPECT_EQ(&manager, &statistics_manager::instance());
  EXPECT_THROW(qvengine::get_statistics_value(u"zoom_n"), std::logic_error);

  manager.start(tools::module_wstring(folder.begin(), folder.end()), u"");
  qvengine::get_statistics_value(u"zoom_n")++;
  qvengine::get_statistics_value(u"zoom_n")++;
  qvengine::get_statistics_value(u"country_s") = u"CZ";
  EXPECT_EQ(narrow(qvengine::get_statistics_value(u"zoom_n")), "2");
  manager.stop();

  statistics_manager::impl stored{qvengine::statistics_environment()};
  stored.folder = tools::module_wstring(folder.begin(), folder.end());
  ASSERT_TRUE(stored.load());
  EXPECT_EQ(narrow(stored.values[u"zoom_n"]), "2");
  EXPECT_EQ(narrow(stored.values[u"country_s"]), "CZ");
}

}  // namespace
