// Documents: loading file and http(s) addresses, the events of a load and
// their order, failures, superseded and stopped loads, limits, listener
// lifetime, readers on other threads, and the engine's start and stop.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <thread>

#include "halcyne/core.h"
#include "halcyne/document.h"
#include "halcyne/halcyne_browser.h"
#include "halcyne/html/html_utils.h"
#include "halcyne/resource_loader.h"
#include "halcyne/settings.h"
#include "halcyne_test_support.h"
#include "test_http_server.h"
#include "tests/support/temp_dir.h"

using halcyne_test::FakeTarget;
using halcyne_test::find_by_id;
using halcyne_test::fixture_path;
using halcyne_test::TestHttpServer;
using halcyne_test::wide;
using qv_test::narrow;

namespace {

// Each test issues loads on a HalcyneBrowser, which works on threads other than the test's, and
// judges them by the event strings a RecordingListener collects. The test blocks until the
// listener has counted enough ended loads, then compares events, trees, charset or progress.
// Events and the end count pile up over a listener's life, so a second load in one test waits for
// 2 ends, a third for 3. DocumentLoadTest starts the engine before a test and stops it afterwards,
// checking that the thread sink is empty; the EngineTest cases do this themselves. The bound makes
// a lost event fail a test instead of hanging it.
constexpr auto kBound = std::chrono::seconds(20);

// The document's event thread writes here while the test thread reads, so one mutex guards all the
// state. Events and thread ids are appended together: entry i of one list belongs to entry i of
// the other.
class RecordingListener : public halcyne::HalcyneEventListener {
 public:
  void on_load_started(const tools::module_wstring& uri) override { add("started " + narrow(uri)); }
  void on_response_received() override { add("response"); }
  void on_content_loaded() override { add("content"); }
  void on_trees_ready() override { add("trees"); }
  void on_load_finished() override { add("finished"); }
  void on_load_failed(const tools::module_wstring& reason) override { add("failed " + narrow(reason)); }
  void on_css_changed() override { add("css"); }

  // Waits until count loads have ended.
  bool wait_for_ends(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before sleeping, so loads that ended before this call count too.
    // False means the bound ran out first.
    return changed_.wait_for(lock, kBound, [&] { return ends_ >= count; });
  }
  bool wait_for_event(const std::string& event) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Searches the whole history, so an event that came before the call is found as well. The text
    // must match in full: a failure needs its reason included.
    return changed_.wait_for(lock, kBound, [&] {
      for (const auto& e : events_)
        if (e == event) return true;
      return false;
    });
  }
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy made under the lock, so the caller can examine it while further events arrive.
    return events_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

 private:
  void add(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
    threads_.push_back(std::this_thread::get_id());
    // A load ends with "finished" or with "failed" plus a reason, hence the prefix test: rfind
    // with position 0 matches at the start and nowhere else. The count rises under the same lock
    // as the append, so a waiter woken by it finds the ending event already in the list.
    if (event == "finished" || event.rfind("failed", 0) == 0) ++ends_;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::vector<std::thread::id> threads_;
  std::size_t ends_ = 0;
};

std::string file_url(const std::string& fixture) {
  return halcyne::detail::file_uri_from_path(fixture_path(fixture));
}

std::vector<std::string> good_load(const std::string& uri) {
  // The complete sequence of a successful load, five events. Tests compare whole lists with it, so
  // a doubled or misplaced event fails them.
  return {"started " + uri, "response", "content", "trees", "finished"};
}

void set_debug_number(const char* name, std::int64_t number) {
  for (auto& entry : settings::get_debug_settings())
    if (narrow(entry.name) == name) {
      entry.value.number = number;
      // Assigning the number does not run the setting's change handler, so it is called here,
      // after the new value is in place.
      entry.on_change(entry);
      return;
    }
  // FAIL returns from this helper and not from the test that called it, which carries on with the
  // setting unchanged.
  FAIL() << "no debug setting " << name;
}

}  // namespace

class DocumentLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    halcyne::core::initialize_engine({wide(temp_.path().string()), wide(temp_.path().string())});
    listener_ = boost::make_shared<RecordingListener>();
    document_.register_event_listener(listener_);
  }
  void TearDown() override {
    // This has to come before the engine stops: stopping joins the threads the sink holds at that
    // moment, and the check below expects none left. Handles that a test copied are locals of its
    // body and are gone by now.
    document_ = halcyne::HalcyneBrowser();  // the document's threads go to the sink
    halcyne::core::deinitialize_engine();
    EXPECT_EQ(halcyne::core::halcyne_thread_sink().size(), 0u);
  }

  // Returns while the load may still be running; wait on the listener before looking at its
  // results.
  void load(const std::string& uri) { document_.load_uri(wide(uri)); }

  qv_test::temp_dir temp_;
  std::string temp_dir_file_;
  boost::shared_ptr<RecordingListener> listener_;
  halcyne::HalcyneBrowser document_;
};

TEST_F(DocumentLoadTest, FileLoadReportsEveryStepInOrderOnTheEventThread) {
  EXPECT_FALSE(document_.is_valid());
  EXPECT_EQ(document_.get_html_tree(html::UniversalConditionTarget), nullptr);
  std::string url = file_url("all_kinds.html");
  load(url);
  // A document counts as valid once a load has been asked for, without waiting for its end. Its
  // tree must not be read until the wait below has succeeded.
  EXPECT_TRUE(document_.is_valid());
  ASSERT_TRUE(listener_->wait_for_ends(1));
  EXPECT_EQ(listener_->events(), good_load(url));
  for (auto id : listener_->threads()) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_EQ(document_.load_progress(), 100);
  EXPECT_EQ(narrow(document_.charset()), "UTF-8");
  const html::HtmlNode* root = document_.get_html_tree(html::UniversalConditionTarget);
  ASSERT_NE(root, nullptr);
  EXPECT_NE(find_by_id(root, "first"), nullptr);
  EXPECT_TRUE(document_.get_meta_tree(html::UniversalConditionTarget) == root->meta_tree());
  // A style sheet rebuilt from text is reported on the same thread.
  document_.core()->notify_css_changed();
  // A style change does not end a load, so the end count stays at 1 and the wait has to be for the
  // event itself.
  ASSERT_TRUE(listener_->wait_for_event("css"));
  EXPECT_EQ(listener_->events().back(), "css");
}

TEST_F(DocumentLoadTest, PathsAndBlankPagesLoad) {
  load("about:blank");
  ASSERT_TRUE(listener_->wait_for_ends(1));
  EXPECT_EQ(listener_->events(), good_load("about:blank"));
  const html::HtmlNode* root = document_.get_html_tree(html::UniversalConditionTarget);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(narrow(html::utils::get_text_route(halcyne_test::find_by_name(root, "body"), false)),
            "/html:0/body:1");
  EXPECT_TRUE(halcyne_test::find_by_name(root, "body")->children().empty());

  std::string path = fixture_path("cyrillic_1251.html");
  load(path);  // an absolute path is a file address
  ASSERT_TRUE(listener_->wait_for_ends(2));
  // The list now holds the events of both loads, so the last entry is what tells about this one.
  EXPECT_EQ(listener_->events().back(), "finished");
  EXPECT_EQ(narrow(document_.charset()), "windows-1251");
  const html::HtmlNode* p = find_by_id(document_.get_html_tree(html::UniversalConditionTarget), "t");
  ASSERT_NE(p, nullptr);
  // Three Cyrillic letters: the bytes were really decoded as windows-1251, and the charset was not
  // merely reported.
  EXPECT_EQ(p->children()[0]->text(), u"\u041c\u0438\u0440");
}

TEST_F(DocumentLoadTest, RefusedAndBadAddressesStartThenFail) {
  temp_dir_file_ = temp_.file("dir");
  boost::filesystem::create_directory(temp_dir_file_);
  // Schemes that are not loaded, an empty and a malformed address, a missing file, a file on
  // another host, a directory, and http addresses with no host or a broken one. All must end the
  // same way.
  const std::string addresses[] = {"ftp://127.0.0.1/page.html",
                                   "javascript:alert(1)",
                                   "",
                                   "not an address",
                                   "data:text/html,<p>x",
                                   "file:///no/such/file.html",
                                   "file://otherhost/etc/hostname",
                                   "file://" + temp_dir_file_,
                                   "http://",
                                   "http://[bad"};
  std::size_t ends = 0;
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    load(address);
    // One document and one listener serve all ten addresses, so the expected count grows from 1 to
    // 10.
    ASSERT_TRUE(listener_->wait_for_ends(++ends));
    auto events = listener_->events();
    ASSERT_GE(events.size(), 2u);
    // The last two events belong to the current address. Even one that is refused outright reports
    // its start before its failure.
    EXPECT_EQ(events[events.size() - 2].rfind("started", 0), 0u);
    EXPECT_EQ(events.back().rfind("failed ", 0), 0u);
    EXPECT_EQ(document_.get_html_tree(html::UniversalConditionTarget), nullptr);
    // Progress reaches 100 when a load ends, whether or not it succeeded.
    EXPECT_EQ(document_.load_progress(), 100);
  }
}

TEST_F(DocumentLoadTest, HttpLoadUsesTheServersCharsetOverThePagesOwn) {
  TestHttpServer server;
  TestHttpServer::Response page;
  page.body = halcyne_test::read_fixture("cyrillic_1251.html");
  page.content_type = "text/html; charset=KOI8-R";
  server.set("/koi8", page);
  // The same bytes as for /koi8, but with no charset in the header, so the page's own charset
  // decides.
  page.content_type = "text/html";
  server.set("/declared", page);
  TestHttpServer::Response moved;
  moved.status = 302;
  moved.extra_headers = "Location: /declared\r\n";
  server.set("/moved", moved);

  load(server.url("/koi8"));
  ASSERT_TRUE(listener_->wait_for_ends(1));
  EXPECT_EQ(listener_->events(), good_load(server.url("/koi8")));
  EXPECT_EQ(narrow(document_.charset()), "KOI8-R");

  load(server.url("/moved"));  // a redirect within http
  ASSERT_TRUE(listener_->wait_for_ends(2));
  EXPECT_EQ(listener_->events().back(), "finished");
  EXPECT_EQ(narrow(document_.charset()), "windows-1251");
  // The redirect led to the target, and it was fetched once, not probed first and then loaded.
  EXPECT_EQ(server.requests("/declared"), 1);
}

TEST_F(DocumentLoadTest, ClosedPortFails) {
  std::string url = "http://127.0.0.1:" + std::to_string(TestHttpServer::closed_port()) + "/";
  load(url);
  ASSERT_TRUE(listener_->wait_for_ends(1));
  auto events = listener_->events();
  // Exactly two events: with no connection there is no "response" between start and failure.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "started " + url);
  EXPECT_EQ(events[1].rfind("failed ", 0), 0u);
}

TEST_F(DocumentLoadTest, RedirectToAFileIsRefused) {
  TestHttpServer server;
  TestHttpServer::Response redirect;
  redirect.status = 302;
  // The target is an existing fixture that loads well when addressed directly, so the failure
  // comes from the redirect leaving http for a file.
  redirect.extra_headers = "Location: " + file_url("all_kinds.html") + "\r\n";
  server.set("/to-file", redirect);
  load(server.url("/to-file"));
  ASSERT_TRUE(listener_->wait_for_ends(1));
  EXPECT_EQ(listener_->events().back().rfind("failed ", 0), 0u);
  EXPECT_EQ(document_.get_html_tree(html::UniversalConditionTarget), nullptr);
}

TEST_F(DocumentLoadTest, NewerLoadSupersedesOneInProgress) {
  TestHttpServer server;
  TestHttpServer::Response slow;
  slow.body = "<p id=old>old</p>";
  // The server keeps this answer back until release() is called.
  slow.hold = true;
  server.set("/slow", slow);
  load(server.url("/slow"));
  // Makes sure the first transfer is under way before the next load replaces it; otherwise the
  // test could pass without a transfer being superseded.
  ASSERT_TRUE(server.wait_for_request("/slow"));
  std::string url = file_url("all_kinds.html");
  load(url);
  // Two ends: the failure of the replaced load and the finish of the new one.
  ASSERT_TRUE(listener_->wait_for_ends(2));
  server.release();  // the old transfer may now answer: nothing of it may arrive
  // A further load after the release gives a late answer the chance to show up in the list or in
  // the tree.
  load("about:blank");
  ASSERT_TRUE(listener_->wait_for_ends(3));
  // In all 2 + 5 + 5 = 12 events. The old load's failure must be reported before the newer load's
  // start.
  std::vector<std::string> expected{"started " + server.url("/slow"), "failed Superseded by a newer load"};
  for (const auto& e : good_load(url)) expected.push_back(e);
  for (const auto& e : good_load("about:blank")) expected.push_back(e);
  EXPECT_EQ(listener_->events(), expected);
  EXPECT_EQ(find_by_id(document_.get_html_tree(html::UniversalConditionTarget), "old"), nullptr);
}

TEST_F(DocumentLoadTest, StopEndsTheLoadInProgress) {
  TestHttpServer server;
  TestHttpServer::Response slow;
  slow.stall = true;
  server.set("/stall", slow);
  load(server.url("/stall"));
  // Without this wait the stop could come before the transfer had begun.
  ASSERT_TRUE(server.wait_for_request("/stall"));
  EXPECT_LT(document_.load_progress(), 100);
  document_.stop(true);
  ASSERT_TRUE(listener_->wait_for_ends(1));
  EXPECT_EQ(listener_->events(),
            (std::vector<std::string>{"started " + server.url("/stall"), "failed Stopped"}));
  EXPECT_EQ(document_.load_progress(), 100);
  document_.stop(false);  // nothing runs: nothing more is reported
  load("about:blank");
  ASSERT_TRUE(listener_->wait_for_ends(2));
  // The stopped load gave 2 events and the blank page 5. An event from the idle stop would make 8.
  EXPECT_EQ(listener_->events().size(), 7u);
}

TEST_F(DocumentLoadTest, SizeAndTimeLimits) {
  TestHttpServer server;
  TestHttpServer::Response big;
  // 3 << 20 is 3145728 characters and the tags add 7, well over the 2097152 bytes (2 << 20) set as
  // the limit below.
  big.body = "<p>" + std::string(3 << 20, 'x') + "</p>";
  server.set("/big", big);
  TestHttpServer::Response stall;
  stall.stall = true;
  server.set("/stall", stall);
  std::string big_file = temp_.file("big.html");
  {
    // The inner block closes the stream, so the whole file is written out before it is loaded.
    std::ofstream out(big_file);
    out << big.body;
  }

  set_debug_number("Download size limit", 2 << 20);
  load(server.url("/big"));
  ASSERT_TRUE(listener_->wait_for_ends(1));
  EXPECT_NE(listener_->events().back().find("size limit"), std::string::npos) << listener_->events().back();
  // The limit holds for local files as well as for transfers.
  load(big_file);
  ASSERT_TRUE(listener_->wait_for_ends(2));
  EXPECT_NE(listener_->events().back().find("size limit"), std::string::npos) << listener_->events().back();

  // The server does not finish this answer, so the limit has to end the load, and it must do so
  // within the 20 seconds of the wait.
  set_debug_number("Download time limit", 300);
  load(server.url("/stall"));
  ASSERT_TRUE(listener_->wait_for_ends(3));
  EXPECT_EQ(listener_->events().back().rfind("failed ", 0), 0u);
}

TEST_F(DocumentLoadTest, ResourcesOfANetworkPageNeverComeFromFiles) {
  struct Case {
    const char* resource;
    const char* page;
    bool allowed;
  };
  // An http or https resource is allowed for a file page too, while a file resource needs a page
  // that is itself a file. Other schemes are refused, and so is a relative address such as a.css:
  // it has to be resolved before it is asked about.
  const Case cases[] = {
      {"http://h/a.css", "http://h/", true},     {"https://h/a.css", "file:///p.html", true},
      {"file:///a.css", "file:///p.html", true}, {"file:///etc/passwd", "http://h/", false},
      {"FILE:///a.css", "https://h/", false},    {"ftp://h/a.css", "file:///p.html", false},
      {"data:text/css,p{}", "http://h/", false}, {"a.css", "file:///p.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    EXPECT_EQ(halcyne::detail::may_load_resource(c.resource, c.page), c.allowed);
  }
  halcyne::detail::FetchCancel cancel;
  // The same file is fetched twice and just the page's address differs, so this refusal comes from
  // the rule and not from an unreadable file.
  auto refused = halcyne::detail::fetch_resource(file_url("all_kinds.html"), "http://h/", {}, cancel);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.refused);
  auto allowed =
      halcyne::detail::fetch_resource(file_url("all_kinds.html"), file_url("conditional.html"), {}, cancel);
  EXPECT_TRUE(allowed.ok);
}

TEST_F(DocumentLoadTest, ListenerGoesWithTheHandleItWasRegisteredWith) {
  TestHttpServer server;
  TestHttpServer::Response slow;
  slow.body = "<p>late</p>";
  slow.hold = true;
  server.set("/slow", slow);
  auto holder = std::make_unique<halcyne::HalcyneBrowser>();
  auto gone = boost::make_shared<RecordingListener>();
  boost::weak_ptr<RecordingListener> watch = gone;
  holder->register_event_listener(gone);
  // Drops the test's own reference, so that the weak pointer shows whether the holder's
  // registration still keeps the listener alive.
  gone.reset();
  // The copy shares the document: its listener hears of the load that is started through the
  // holder.
  halcyne::HalcyneBrowser engine_copy = *holder;  // an engine browser keeps a copy
  auto copy_listener = boost::make_shared<RecordingListener>();
  engine_copy.register_event_listener(copy_listener);
  holder->load_uri(wide(server.url("/slow")));
  // The load must have begun before the holder goes; the server holds the answer, so it cannot end
  // until the release below.
  ASSERT_TRUE(copy_listener->wait_for_event("started " + server.url("/slow")));
  holder.reset();
  // The holder's listener is released with the holder, although the document lives on.
  EXPECT_TRUE(watch.expired());
  server.release();
  ASSERT_TRUE(copy_listener->wait_for_ends(1));
  EXPECT_EQ(copy_listener->events().back(), "finished");
  EXPECT_TRUE(engine_copy.is_valid());
  EXPECT_NE(engine_copy.get_html_tree(html::UniversalConditionTarget), nullptr);
}

TEST_F(DocumentLoadTest, ListenerMayDropTheLastHandleFromItsOwnCall) {
  // The holder is destroyed by its own listener on the event thread: the
  // listener must outlive its call, and the engine's stop must still join
  // the document's threads.
  struct Dropper : RecordingListener {
    // The listener owns the handle and is registered with it, so the two keep each other alive
    // until the callback drops the handle.
    std::unique_ptr<halcyne::HalcyneBrowser> document;
    void on_load_finished() override {
      // Dropped before the event is recorded: the test thread wakes on that event and must find
      // the handle already gone.
      document.reset();
      RecordingListener::on_load_finished();
    }
  };
  auto dropper = boost::make_shared<Dropper>();
  dropper->document = std::make_unique<halcyne::HalcyneBrowser>();
  dropper->document->register_event_listener(dropper);
  dropper->document->load_uri(u"about:blank");
  ASSERT_TRUE(dropper->wait_for_ends(1));
  EXPECT_EQ(dropper->events(), good_load("about:blank"));
  halcyne::core::deinitialize_engine();
  EXPECT_EQ(halcyne::core::halcyne_thread_sink().size(), 0u);
  // With the document's threads joined, nothing but the test's own pointer may still refer to the
  // listener.
  EXPECT_EQ(dropper.use_count(), 1);
  // The fixture's teardown stops the engine again, so it has to be running by then.
  halcyne::core::initialize_engine({});
}

TEST_F(DocumentLoadTest, TargetsAreAskedOnTheLoadThreadWithoutBlockingReaders) {
  auto fake = boost::make_shared<FakeTarget>(true, 7.0f);
  auto target = html::ConditionTarget::make(fake);
  std::mutex gate_mutex;
  std::condition_variable gate;
  // Both flags are guarded by the gate's mutex: the hook sets waiting once the load has reached
  // the target, and the test sets open to let it go on.
  bool open = false, waiting = false;
  std::thread::id asked_on;
  // Holds the load at its first question to the target, so the checks below run while it is surely
  // unfinished. The bounded wait lets the load go on even if the test gives up early.
  fake->set_before_answer([&] {
    std::unique_lock<std::mutex> lock(gate_mutex);
    asked_on = std::this_thread::get_id();
    waiting = true;
    gate.notify_all();
    gate.wait_for(lock, kBound, [&] { return open; });
  });
  // Added before the load starts, so that a tree is built for this target as well.
  settings::add_html_tree_target(target);
  load(file_url("conditional.html"));
  {
    std::unique_lock<std::mutex> lock(gate_mutex);
    ASSERT_TRUE(gate.wait_for(lock, kBound, [&] { return waiting; }));
  }
  // While the target takes its time, the document answers at once.
  EXPECT_EQ(document_.get_html_tree(target), nullptr);
  EXPECT_TRUE(document_.is_valid());
  EXPECT_LT(document_.load_progress(), 100);
  {
    std::lock_guard<std::mutex> lock(gate_mutex);
    open = true;
  }
  gate.notify_all();
  ASSERT_TRUE(listener_->wait_for_ends(1));
  settings::remove_html_tree_target(target);
  EXPECT_NE(asked_on, std::this_thread::get_id());
  // Each question was put once for the whole load; the hook would not mind being asked again, so
  // this count is what proves it.
  EXPECT_EQ(fake->asked(), (std::map<std::string, int>{{"supports_ie_conditional_comments", 1}, {"IE", 1}}));
  // The tree built for the target can still be read after the target's removal.
  const html::HtmlNode* seven = document_.get_html_tree(target);
  ASSERT_NE(seven, nullptr);
  // The target answers as version 7, so its tree has the content of that conditional comment,
  // which the universal tree lacks.
  EXPECT_NE(find_by_id(seven, "ie7or8"), nullptr);
  EXPECT_EQ(find_by_id(document_.get_html_tree(html::UniversalConditionTarget), "ie7or8"), nullptr);
}

TEST_F(DocumentLoadTest, ReadersOnOtherThreadsWhileLoadsPublish) {
  std::string url = file_url("all_kinds.html");
  load(url);
  ASSERT_TRUE(listener_->wait_for_ends(1));
  std::atomic<bool> stop{false};
  std::atomic<int> found{0};
  std::atomic<int> wrong{0};
  // The readers go through a copy of the handle, while this thread keeps loading through the
  // original.
  halcyne::HalcyneBrowser shared = document_;
  auto reader = [&] {
    while (!stop) {
      const html::HtmlNode* root = shared.get_html_tree(html::UniversalConditionTarget);
      // A reader that finds no tree, or no paragraph below, tries again; this counts neither as
      // found nor as wrong.
      if (root == nullptr) continue;
      const html::HtmlNode* p = html::utils::get_node_from_path(root, u"/html:0/body:1/p:0", false);
      if (p == nullptr) continue;
      html::MetaTree keep = p->meta_tree();
      // The node must belong to the very tree it was looked up in, even if a newer one was
      // published in between.
      if (narrow(p->name()) == "p" && narrow(*p->attribute(u"id")) == "first" && keep.root() == root)
        ++found;
      else
        ++wrong;
    }
  };
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) readers.emplace_back(reader);
  // The counter is the number of ends to expect: the first load made 1, and eleven more bring it
  // to 12.
  for (std::size_t i = 2; i <= 12; ++i) {
    load(url);
    ASSERT_TRUE(listener_->wait_for_ends(i));
  }
  stop = true;
  for (auto& r : readers) r.join();
  // Guards against an empty success, where the readers saw no tree at all and so found nothing
  // wrong.
  EXPECT_GT(found.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(DocumentLoadTest, StepAfterTheTreesRunsBeforeTheLoadEnds) {
  std::string seen_address;
  std::size_t seen_source = 0;
  // The step is set for the class, not for one document, and captures locals of this test, so it
  // must be cleared before the test returns.
  halcyne::detail::DocumentCore::set_after_trees_step(
      [&](const std::shared_ptr<halcyne::detail::DocumentCore>& document, std::uint64_t load,
          const std::shared_ptr<const html::detail::TreeSet>& trees, halcyne::detail::FetchCancel&) {
        EXPECT_TRUE(document->is_current(load));
        seen_address = trees->address;
        seen_source = trees->source.size();
        // An exception from the step must fail the load with its text as the reason, not end the
        // thread.
        if (trees->address == "about:blank") throw std::runtime_error("sheets failed");
      });
  std::string url = file_url("all_kinds.html");
  load(url);
  ASSERT_TRUE(listener_->wait_for_ends(1));
  EXPECT_EQ(listener_->events(), good_load(url));
  // Can be compared now because the step runs before "finished" is reported, and the wait has seen
  // that.
  EXPECT_EQ(seen_address, url);
  EXPECT_EQ(seen_source, halcyne_test::read_fixture("all_kinds.html").size());
  load("about:blank");
  ASSERT_TRUE(listener_->wait_for_ends(2));
  halcyne::detail::DocumentCore::set_after_trees_step(nullptr);
  auto events = listener_->events();
  ASSERT_GE(events.size(), 2u);
  // The trees had already been announced when the step failed, so a listener can get "trees" and
  // then a failure.
  EXPECT_EQ(events[events.size() - 2], "trees");
  EXPECT_EQ(events.back(), "failed sheets failed");
}

TEST_F(DocumentLoadTest, ReplacedTreesStayReadableForAWhile) {
  // Read by the document's event thread as well.
  std::atomic<std::chrono::steady_clock::time_point> now{std::chrono::steady_clock::now()};
  // The document takes its time from this variable, so the test decides when replaced trees grow
  // old.
  document_.core()->set_clock_for_testing([&] { return now.load(); });
  std::string url = file_url("all_kinds.html");
  load(url);
  ASSERT_TRUE(listener_->wait_for_ends(1));
  const html::HtmlNode* old_first =
      find_by_id(document_.get_html_tree(html::UniversalConditionTarget), "first");
  ASSERT_NE(old_first, nullptr);
  load(url);
  ASSERT_TRUE(listener_->wait_for_ends(2));
  // The set replaced by the second load is counted; the one now published is not.
  EXPECT_EQ(document_.core()->retired_count_for_testing(), 1u);
  EXPECT_EQ(narrow(*old_first->attribute(u"id")), "first");  // still alive
  now = now.load() + std::chrono::seconds(2);
  load(url);
  ASSERT_TRUE(listener_->wait_for_ends(3));
  // Without the removal this would be 2: the first load's trees and those of the second, replaced
  // just now.
  EXPECT_EQ(document_.core()->retired_count_for_testing(), 1u);  // the oldest is gone
}

// Replaced trees go by themselves once their second is up, with no newer
// load to sweep them: a page the user has left is not kept (a round trip to
// a large page took six more MiB each while they stayed half a minute).
TEST_F(DocumentLoadTest, ReplacedTreesGoOnceTheirTimeIsUpWithoutANewerLoad) {
  std::atomic<std::chrono::steady_clock::time_point> now{std::chrono::steady_clock::now()};
  document_.core()->set_clock_for_testing([&] { return now.load(); });
  const std::string url = file_url("all_kinds.html");
  load(url);
  ASSERT_TRUE(listener_->wait_for_ends(1));
  // A weak pointer watches the first trees without keeping them alive.
  const std::weak_ptr<const html::detail::TreeSet> first = document_.core()->published();
  ASSERT_FALSE(first.expired());
  load(url);
  ASSERT_TRUE(listener_->wait_for_ends(2));
  // The clock stands still: the replaced trees are still readable.
  EXPECT_EQ(document_.core()->retired_count_for_testing(), 1u);
  EXPECT_FALSE(first.expired());
  // One second exactly is enough: the time limit includes its last moment.
  now = now.load() + std::chrono::seconds(1);
  // The deadline uses the real clock, since the document's own stands still between the test's
  // changes.
  const auto until = std::chrono::steady_clock::now() + kBound;
  while (!first.expired() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(first.expired()) << "the replaced trees are still kept";
  EXPECT_EQ(document_.core()->retired_count_for_testing(), 0u);
  // The current page stays.
  EXPECT_NE(find_by_id(document_.get_html_tree(html::UniversalConditionTarget), "first"), nullptr);
}

TEST(EngineTest, StopJoinsTheThreadsOfTheSink) {
  halcyne::core::initialize_engine({});
  EXPECT_TRUE(halcyne::core::engine_running());
  ASSERT_EQ(halcyne::core::halcyne_thread_sink().size(), 0u);
  std::atomic<bool> ended_plain{false};
  std::atomic<bool> ended_interrupted{false};
  std::atomic<bool> release{false};
  // Ends only when told to: yielding is no interruption point, so an interrupt would not stop this
  // loop.
  auto plain = std::make_shared<boost::thread>([&] {
    while (!release) boost::this_thread::yield();
    ended_plain = true;
  });
  auto interrupted = std::make_shared<boost::thread>([&] {
    try {
      // Far longer than the test should take. Sleeping is an interruption point, so the stop can
      // cut it short.
      boost::this_thread::sleep_for(boost::chrono::seconds(60));
    } catch (const boost::thread_interrupted&) {
    }
    // Set after the catch, so it shows that the thread ran to its end and not just that it was
    // interrupted.
    ended_interrupted = true;
  });
  halcyne::core::halcyne_thread_sink().add(false, plain);
  halcyne::core::halcyne_thread_sink().add(true, interrupted);
  EXPECT_EQ(halcyne::core::halcyne_thread_sink().size(), 2u);
  // Must come before the stop, which waits for the plain thread and would otherwise hang on its
  // loop.
  release = true;
  halcyne::core::deinitialize_engine();
  EXPECT_TRUE(ended_plain);
  EXPECT_TRUE(ended_interrupted);
  EXPECT_EQ(halcyne::core::halcyne_thread_sink().size(), 0u);
  EXPECT_FALSE(halcyne::core::engine_running());
}

TEST(EngineTest, DocumentsGoneWhileLoadingLeaveNoThreadBehind) {
  halcyne::core::initialize_engine({});
  TestHttpServer server;
  TestHttpServer::Response stall;
  stall.stall = true;
  server.set("/stall", stall);
  {
    halcyne::HalcyneBrowser document;
    document.register_event_listener(boost::make_shared<RecordingListener>());
    document.load_uri(wide(server.url("/stall")));
    // Ensures the document is destroyed in the middle of a transfer and not before its thread has
    // got that far.
    ASSERT_TRUE(server.wait_for_request("/stall"));
  }
  // Destroying the document hands its unfinished threads to the sink instead of waiting for them.
  EXPECT_GE(halcyne::core::halcyne_thread_sink().size(), 1u);
  // The server does not complete its answer, so the load has to be cut off for the join to return.
  halcyne::core::deinitialize_engine();
  EXPECT_EQ(halcyne::core::halcyne_thread_sink().size(), 0u);
}
