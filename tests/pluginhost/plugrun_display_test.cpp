// plugrun with a display: its main loop runs GTK's main context beside the
// channel, the hook library's filter sits in front of GTK, and the test
// engine gets its view inside the host's widget once embedding exists.

#include <gtest/gtest.h>

#include "tests/support/host_driver.h"

namespace {

using qv_test::as_message;
using qv_test::host_driver;
namespace kind = qvengine::plugin_event;

TEST(PlugrunDisplayTest, ServesRequestsAndEndsCleanlyWithGtkRunning) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  host_driver host("direct", true);
  ASSERT_TRUE(host.wait_event(kind::host_started));

  ASSERT_TRUE(qv_test::load(host, qv_test::testengine_path, "").ok);

  for (int i = 0; i < 20; ++i) ASSERT_TRUE(host.request(qvengine::make_message(qvengine::ping_request())));
  host.send(qvengine::make_message(qvengine::shutdown_request()));
  EXPECT_TRUE(host.wait_event(kind::host_exiting));
  EXPECT_EQ(host.wait_exit(), 0);
}

}  // namespace
