// The embedding window's choice of the status text (no display: nothing is
// drawn, the choice is the same).

#include <signal.h>

#include <atomic>

#include <gtest/gtest.h>

#include "engine/embedding_window.h"
#include "engine/gtk_thread.h"
#include "tests/support/engine_host_fixture.h"

namespace {

using qvengine::IpEmbeddingWindow;
namespace status = qvengine::process_status;

// Each row makes two choices on one window, with the status changed from first to later in
// between. The "crashed" row goes back to running and still expects the crashed text, and "hung
// terminated" is not replaced by a later crash. "running, then crashed" shows the other side: an
// empty choice is not final, so a later crash still gets its text.
TEST(EmbeddingWindowTest, StatusTextFollowsTheFirstCrashStatusAndThenStays) {
  struct text_case {
    const char* name;
    status::E first;
    status::E later;
    const char16_t* expected;
  };
  const text_case cases[] = {
      {"running", status::running, status::running, u""},
      {"starting", status::starting, status::starting, u""},
      {"not responding", status::not_responding, status::not_responding, u""},
      {"crashed", status::crashed, status::running, IpEmbeddingWindow::kCrashedText},
      {"hung terminated", status::hung_terminated, status::crashed, IpEmbeddingWindow::kHungTerminatedText},
      {"running, then crashed", status::running, status::crashed, IpEmbeddingWindow::kCrashedText},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<status::E> current{c.first};
    // The callback reads the atomic anew at each call, so the window sees the change made between
    // the two choices. The atomic is declared first and so outlives the window that refers to it.
    IpEmbeddingWindow window(1, [&current] { return current.load(); });
    window.choose_status_text();
    current = c.later;
    EXPECT_EQ(window.choose_status_text(), tools::module_wstring(c.expected));
    EXPECT_EQ(window.status_text(), tools::module_wstring(c.expected));
  }
}

// The wording is spelled out here because the other tests compare against the constants themselves
// and would not notice a changed text.
TEST(EmbeddingWindowTest, TextsAreTheSystemsOwn) {
  EXPECT_EQ(tools::module_wstring(IpEmbeddingWindow::kCrashedText),
            u"Plugin process has crashed. Please restart the application.");
  EXPECT_EQ(
      tools::module_wstring(IpEmbeddingWindow::kHungTerminatedText),
      u"Plugin process has stopped responding and has been terminated. Please restart the application.");
}

TEST(EmbeddingWindowTest, WithoutADisplayWindowWorkDoesNothing) {
  qvengine::gtk_thread::adopt_current_thread();
  // A precondition for the rest: the checks below hold only where no display can be opened.
  ASSERT_FALSE(qvengine::gtk_thread::windows_available());
  IpEmbeddingWindow window(3, [] { return status::running; });
  EXPECT_FALSE(window.create(nullptr));
  EXPECT_EQ(window.socket_id(), 0u);
  bool ran = false;
  // Work handed over either way is dropped, not run later or inline, even though this thread was
  // adopted just above.
  qvengine::gtk_thread::post([&ran] { ran = true; });
  qvengine::gtk_thread::run_or_post([&ran] { ran = true; });
  EXPECT_FALSE(ran);
  // A second registration has to be harmless; the test only needs both calls to return.
  qvengine::register_embedding_window_class();
  qvengine::register_embedding_window_class();
}

TEST(EmbeddingWindowTest, AProvidersKilledHostShowsTheCrashedText) {
  qv_test::install_folder install;
  qv_test::install_folder::set_entries({""});
  qvengine::IpPluginManager manager(qv_test::install_folder::environment());
  manager.LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
  ASSERT_EQ(manager.browser_plugins().size(), 1u);
  auto provider = manager.browser_plugins().at(0);
  IpEmbeddingWindow window(1, provider.get());
  // An empty choice while the host still runs proves that the text found at the end comes from the
  // kill.
  EXPECT_TRUE(window.choose_status_text().empty());
  ::kill(provider->host_pid(), SIGKILL);
  // The provider learns of the death some time after the signal, so the status is polled; choosing
  // earlier could still give the empty text.
  ASSERT_TRUE(qv_test::eventually([&] { return provider->process_status() == status::crashed; }));
  EXPECT_EQ(window.choose_status_text(), tools::module_wstring(IpEmbeddingWindow::kCrashedText));
}

}  // namespace
