// The process-wide statistics manager behind get_statistics_value: made on
// first use, started and stopped by the engine, stopped by its exit
// destruction when the engine was not shut down, and refused after it was
// destroyed at process exit.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/statistics/statistics_manager.h"
#include "engine/statistics/statistics_manager_impl.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

using qvengine::statistics_manager;

using qv_test::narrow;

// The folder of a run left started at exit (made with mkdtemp, never freed).
std::string* left_running_folder = nullptr;

// Runs after the manager's exit destruction, because it was registered
// before the manager was made. Ends the process with a failure status when
// the destroyed manager can still be reached, or when the run left started
// was not saved by that destruction. Uses nothing of boost.date_time: its
// statics may be gone by now.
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
  if (left_running_folder != nullptr) {
    const std::string store = *left_running_folder + "/stats.dat";
    const bool saved = ::access(store.c_str(), F_OK) == 0;
    ::unlink(store.c_str());
    ::rmdir(left_running_folder->c_str());
    if (!saved) {
      std::fputs("the run left started was not saved at exit\n", stderr);
      ::_exit(4);
    }
  }
}

ino_t inode_of(const std::string& file) {
  struct stat info;
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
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

  // A stop after the stop does nothing: no save.
  boost::filesystem::remove(dir.file("stats.dat"));
  manager.stop();
  EXPECT_FALSE(boost::filesystem::exists(dir.file("stats.dat")));

  // A run the program leaves started (no engine shut-down) is stopped and
  // saved by the exit destruction, after boost.date_time's tables that this
  // test used (the load above) are gone. The store is removed once the
  // thread's own first save is over, so only that stop can make it again.
  std::string exit_folder = (boost::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
  ASSERT_NE(::mkdtemp(&exit_folder[0]), nullptr);
  left_running_folder = new std::string(exit_folder);
  const std::string exit_store = exit_folder + "/stats.dat";
  manager.start(tools::module_wstring(exit_folder.begin(), exit_folder.end()), u"");
  const ino_t first_save = inode_of(exit_store);
  ASSERT_NE(first_save, 0u);
  ASSERT_TRUE(qv_test::eventually([&] {
    const ino_t now = inode_of(exit_store);
    return now != 0 && now != first_save;
  }));
  ASSERT_EQ(::unlink(exit_store.c_str()), 0);
}

}  // namespace
