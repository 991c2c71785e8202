// A start that hands its address to a running instance still tears down what
// it made: the program's main, run here against a running instance that is
// this test itself, ends with the program's teardown list run, its instance
// checker torn down and every later getter refused. The list is the
// process's, so this program holds this one test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/app_singletons.h"
#include "app/shell/quenvar_main.h"
#include "app/utl/instance_checker.h"
#include "app/utl/module_text.h"
#include "app/utl/teardown_list.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

TEST(HandOverExitTest, AStartThatHandsOverTearsDownItsInstanceChecker) {
  qv_test::scoped_env no_display("DISPLAY", nullptr);
  ASSERT_TRUE(qv_test::start_wx_app());
  qv_test::temp_dir dir;
  qv_test::scoped_env runtime("XDG_RUNTIME_DIR", dir.path().c_str());
  qv_test::scoped_env config("XDG_CONFIG_HOME", dir.path().c_str());

  // The running instance: published without a window, answering on this
  // thread while it pumps.
  utl::InstanceChecker running(dir.file("Quenvar"));
  running.PublishMainWindow(nullptr);

  // The second start, as main runs it (on another thread: this one answers).
  std::string program = "Quenvar";
  std::string address = "http://a.test/page.html";
  std::vector<char*> argv{&program[0], &address[0], nullptr};
  std::future<int> second = std::async(std::launch::async, [&] { return QuenvarMain(2, argv.data()); });
  ASSERT_TRUE(qv_test::wx_pump_until(
      [&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(second.get(), 0);

  // The address arrived in the running instance's field.
  utl::CommandLineBuffer field{};
  running.ReadCommandLine(field);
  EXPECT_EQ(utl::CommandLineText(field), "http://a.test/page.html");

  // What the start made was torn down, in order, and nothing is made again.
  utl::TeardownList& list = utl::TeardownList::Process();
  EXPECT_TRUE(list.HasRun());
  EXPECT_EQ(list.RunNames(), std::vector<std::string>{"instance checker"});
  try {
    GetInstanceChecker();
    ADD_FAILURE() << "the instance checker was made after the teardown";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), utl::kUsedAfterTeardown);
  }
  EXPECT_THROW(GetEditorFrameHolder(), std::logic_error);
}

}  // namespace
