// WebKit's helper processes end with their plugin host: when the host shuts
// down on request and when it is killed.

#include <signal.h>

#include <gtest/gtest.h>

#include "tests/plugins/webkit/page_server.h"
#include "tests/plugins/webkit/webkit_host.h"
#include "tests/support/eventually.h"

namespace {

using qv_test::webkit_host;
using namespace std::chrono_literals;
namespace event = qvengine::plugin_event;

// The WebKit processes below the host, after a page has loaded.
std::vector<pid_t> webkit_helpers(webkit_host& host, qv_test::page_server& server) {
  host.load(server.url("/page"));
  std::vector<pid_t> helpers;
  for (const auto& [pid, name] : qv_test::descendants(host.driver().child())) {
    if (name.rfind("WebKit", 0) == 0) helpers.push_back(pid);
  }
  return helpers;
}

bool all_ended(const std::vector<pid_t>& pids, std::chrono::milliseconds bound) {
  return qv_test::eventually(
      [&] {
        for (pid_t pid : pids) {
          if (!qv_test::process_ended(pid)) return false;
        }
        return true;
      },
      bound, [] { std::this_thread::sleep_for(20ms); });
}

class WebKitHostEndTest : public ::testing::Test {
 protected:
  // "/slow" is held back for longer than any test runs.
  qv_test::page_server server_{{{"/page", "<!DOCTYPE html><p>page</p>"}, {"/slow", "slow"}},
                               std::chrono::minutes(10)};
};

TEST_F(WebKitHostEndTest, OwedAnswersAreGivenEmptyOnceWhenTheBrowserEnds) {
  webkit_host host;
  host.load(server_.url("/page"));
  // The page's script waits for a request the server holds back while the
  // test runs; the script queued behind it still owes its answer when the
  // browser is destroyed, and only the destruction can give it.
  host.driver().send(
      host.script_message(u"var r = new XMLHttpRequest(); r.open('GET', '/slow', false); r.send(); "
                          u"document.title = r.responseText;"));
  ASSERT_TRUE(qv_test::eventually([&] { return server_.count("/slow") == 1; }));
  auto owed = host.driver().request_later(host.script_message(u"return 'late';"));
  qvengine::destroy_browser_request destroy;
  destroy.browser_id = webkit_host::browser_id;
  auto destroyed = host.driver().request_later(qvengine::make_message(destroy));
  ASSERT_TRUE(owed->wait(60s));
  EXPECT_EQ(webkit_host::answer_text(owed->payload), u"");
  EXPECT_TRUE(destroyed->wait(10s));
  EXPECT_TRUE(host.driver().wait_event(event::browser_destroyed, nullptr, 10s));
  // The old page's late answer never becomes a second one.
  host.driver().request(qvengine::make_message(qvengine::ping_request()), 10s);
  EXPECT_EQ(owed->count, 1);
}

TEST_F(WebKitHostEndTest, HelpersEndWhenTheHostShutsDown) {
  webkit_host host;
  const std::vector<pid_t> helpers = webkit_helpers(host, server_);
  ASSERT_FALSE(helpers.empty());
  host.send(qvengine::shutdown_request());
  EXPECT_TRUE(host.driver().wait_event(event::browser_destroyed, nullptr, 20s));
  EXPECT_TRUE(host.driver().wait_event(event::host_exiting, nullptr, 20s));
  EXPECT_EQ(host.driver().wait_exit(20s), 0);
  EXPECT_TRUE(all_ended(helpers, 10s));
}

TEST_F(WebKitHostEndTest, HelpersEndWhenTheHostIsKilled) {
  webkit_host host;
  const std::vector<pid_t> helpers = webkit_helpers(host, server_);
  ASSERT_FALSE(helpers.empty());
  kill(host.driver().child(), SIGKILL);
  EXPECT_EQ(host.driver().wait_exit(10s), 128 + SIGKILL);
  EXPECT_TRUE(all_ended(helpers, 10s));
}

}  // namespace
