// Listener defaults and the forwarding proxy: every call reaches the target
// unchanged until the proxy detaches, detaching waits for calls in flight,
// and nothing reaches the target afterwards.
#include "engine/proxy_plugin_listener.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>

#include "tests/support/text.h"

namespace {

using qvengine::PluginListener;
using qvengine::ProxyPluginListener;

using qv_test::narrow;

// Writes one line per call it receives. Hooks let a test run code inside a
// call.
class recorder : public PluginListener {
 public:
  // Hands back a copy made under the lock, so a test can look at the calls so far while another
  // thread is still inside one.
  std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // Runs inside OnNavigate on the calling thread, without mutex_ held, so it may block or cause
  // further calls to this recorder. The member itself is not guarded: set it before another thread
  // can call OnNavigate.
  std::function<void()> on_navigate_hook;

  void OnNavigate(const char16_t* url, bool same) override {
    // The line goes in before the hook runs, so a call blocked in its hook already shows in
    // calls(), and calls made by the hook come after it. An empty url leaves two spaces, as in
    // "OnNavigate  new".
    add("OnNavigate " + narrow(url) + (same ? " same" : " new"));
    if (on_navigate_hook) on_navigate_hook();
  }
  void OnDocumentComplete() override { add("OnDocumentComplete"); }
  void OnLoadStarted() override { add("OnLoadStarted"); }
  void OnMouseButton(int b, int a, int x, int y) override {
    add("OnMouseButton " + n(b) + " " + n(a) + " " + n(x) + " " + n(y));
  }
  void OnBrowserReady() override { add("OnBrowserReady"); }
  void OnBrowserDestroyed() override { add("OnBrowserDestroyed"); }
  void OnConsoleMessage(const char16_t* text) override { add("OnConsoleMessage " + narrow(text)); }
  // The node is compared with null and not dereferenced, which is what lets fake_node pass a
  // made-up address.
  void OnElementSelected(const html::HtmlNode* node, int source) override {
    add(std::string("OnElementSelected ") + (node != nullptr ? "node " : "null ") + n(source));
  }
  void OnPageSize(int w, int h) override { add("OnPageSize " + n(w) + " " + n(h)); }
  // Picks values from separate places in the struct: the layout in forwarded_calls gives "1 12
  // 16", from its first group, its third group and its last number. The pointer is dereferenced,
  // so it must not be null.
  void OnLayoutInfo(const qvengine::box_model* l) override {
    add("OnLayoutInfo " + n(l->margin.top) + " " + n(l->padding.right) + " " + n(l->offset_top));
  }
  void OnMouseWheel(int notches) override { add("OnMouseWheel " + n(notches)); }
  void OnPan(int x, int y) override { add("OnPan " + n(x) + " " + n(y)); }
  // Uses std::to_string directly because n takes an int: 0xffffffff must come out as 4294967295,
  // not -1.
  void OnKeyEvent(std::uint32_t key, std::uint32_t flags) override {
    add("OnKeyEvent " + std::to_string(key) + " " + std::to_string(flags));
  }
  void OnListenerDetach() override { add("OnListenerDetach"); }

 private:
  static std::string n(int v) { return std::to_string(v); }
  // Holds the lock just for the append, since calls may come from a worker thread while the test
  // thread reads.
  void add(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(line));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Overrides XOnBrowserReady to see the handle.
class handle_recorder : public recorder {
 public:
  // Does not call the base version, so OnBrowserReady is not triggered and no line is recorded for
  // this call.
  void XOnBrowserReady(void* handle) override { handle_seen = handle; }
  void* handle_seen = nullptr;
};

// Any non-null address will do here, as the pointer is passed along and tested for null but not
// read through.
const html::HtmlNode* fake_node() {
  return reinterpret_cast<const html::HtmlNode*>(0x1000);
}

// One call on a listener, paired with the single line it must leave in a recorder.
struct call_case {
  const char* expected;
  std::function<void(PluginListener&)> call;
};

// OnBrowserDestroyed and OnListenerDetach are left out on purpose: the first detaches the proxy
// and the second is not forwarded, so neither fits the pattern of one call giving one line.
std::vector<call_case> forwarded_calls() {
  // Static, so the captureless lambda below can name it and its address stays valid after this
  // function has returned.
  static const qvengine::box_model layout = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, 13, 14, 15, 16};
  return {
      {"OnNavigate http://a.test/ä same", [](PluginListener& l) { l.OnNavigate(u"http://a.test/ä", true); }},
      {"OnNavigate  new", [](PluginListener& l) { l.OnNavigate(u"", false); }},
      {"OnDocumentComplete", [](PluginListener& l) { l.OnDocumentComplete(); }},
      {"OnLoadStarted", [](PluginListener& l) { l.OnLoadStarted(); }},
      {"OnMouseButton 2 1 -5 700", [](PluginListener& l) { l.OnMouseButton(2, 1, -5, 700); }},
      {"OnBrowserReady", [](PluginListener& l) { l.OnBrowserReady(); }},
      {"OnConsoleMessage line 1", [](PluginListener& l) { l.OnConsoleMessage(u"line 1"); }},
      {"OnElementSelected node 2", [](PluginListener& l) { l.OnElementSelected(fake_node(), 2); }},
      {"OnElementSelected null 3", [](PluginListener& l) { l.OnElementSelected(nullptr, 3); }},
      {"OnPageSize 1024 4000", [](PluginListener& l) { l.OnPageSize(1024, 4000); }},
      {"OnLayoutInfo 1 12 16", [](PluginListener& l) { l.OnLayoutInfo(&layout); }},
      {"OnMouseWheel -3", [](PluginListener& l) { l.OnMouseWheel(-3); }},
      {"OnPan 10 -20", [](PluginListener& l) { l.OnPan(10, -20); }},
      {"OnKeyEvent 65 4294967295", [](PluginListener& l) { l.OnKeyEvent(65, 0xffffffffu); }},
      {"OnKeyEvent 13 1283", [](PluginListener& l) { l.OnKeyEvent(13, 1 | 2 | 256 | 1024); }},
      // The proxy forwards XOnBrowserReady itself; the target's default turns
      // it into OnBrowserReady.
      {"OnBrowserReady", [](PluginListener& l) { l.XOnBrowserReady(reinterpret_cast<void*>(0x42)); }},
  };
}

// recorder does not override XOnBrowserReady, so this exercises the default in PluginListener.
TEST(PluginListenerTest, XOnBrowserReadyCallsOnBrowserReadyWithOrWithoutAHandle) {
  recorder listener;
  listener.XOnBrowserReady(nullptr);
  listener.XOnBrowserReady(reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(listener.calls(), (std::vector<std::string>{"OnBrowserReady", "OnBrowserReady"}));
}

TEST(ProxyPluginListenerTest, ForwardsEveryCallWithItsArguments) {
  for (const call_case& c : forwarded_calls()) {
    SCOPED_TRACE(c.expected);
    // A new target and proxy for each case, so the comparison also catches a call that is
    // forwarded twice or leaves an extra line.
    auto target = std::make_shared<recorder>();
    ProxyPluginListener proxy(target);
    c.call(proxy);
    EXPECT_EQ(target->calls(), std::vector<std::string>{c.expected});
  }
}

TEST(ProxyPluginListenerTest, ForwardsTheHandleToATargetThatWantsIt) {
  auto target = std::make_shared<handle_recorder>();
  ProxyPluginListener proxy(target);
  proxy.XOnBrowserReady(reinterpret_cast<void*>(0x77));
  EXPECT_EQ(target->handle_seen, reinterpret_cast<void*>(0x77));
  EXPECT_TRUE(target->calls().empty());
}

TEST(ProxyPluginListenerTest, DetachingCallsDestroyedThenDetachAndNothingMore) {
  auto target = std::make_shared<recorder>();
  ProxyPluginListener proxy(target);
  proxy.OnListenerDetach();  // not forwarded
  // Detaches: the target gets OnBrowserDestroyed and then OnListenerDetach. The forwarded calls
  // and the second OnBrowserDestroyed that follow must add nothing to those two lines.
  proxy.OnBrowserDestroyed();
  for (const call_case& c : forwarded_calls()) c.call(proxy);
  proxy.OnBrowserDestroyed();
  EXPECT_EQ(target->calls(), (std::vector<std::string>{"OnBrowserDestroyed", "OnListenerDetach"}));
}

TEST(ProxyPluginListenerTest, DetachingDropsTheProxysReference) {
  auto target = std::make_shared<recorder>();
  std::weak_ptr<recorder> watch = target;
  // Moved in, so the proxy holds the sole strong reference. The weak pointer can then expire while
  // the proxy is still alive only if detaching lets go of the target.
  ProxyPluginListener proxy(std::move(target));
  proxy.OnBrowserDestroyed();
  EXPECT_TRUE(watch.expired());
}

TEST(ProxyPluginListenerTest, AnEmptyTargetTakesEveryCall) {
  ProxyPluginListener proxy(nullptr);
  for (const call_case& c : forwarded_calls()) {
    SCOPED_TRACE(c.expected);
    EXPECT_NO_THROW(c.call(proxy));
  }
  EXPECT_NO_THROW(proxy.OnBrowserDestroyed());
  EXPECT_NO_THROW(proxy.OnListenerDetach());
}

TEST(ProxyPluginListenerTest, DestroyingAnAttachedProxyDoesNotCallTheTarget) {
  auto target = std::make_shared<recorder>();
  { ProxyPluginListener proxy(target); }
  EXPECT_TRUE(target->calls().empty());
  // Back to the test's own reference: the destroyed proxy gave up its share even though it was
  // never detached.
  EXPECT_EQ(target.use_count(), 1);
}

// The hook calls the proxy again on the same thread while the outer OnNavigate is still being
// forwarded. If the proxy could not be entered twice by one thread, this test would hang rather
// than fail.
TEST(ProxyPluginListenerTest, AForwardedCallMayReenterTheProxy) {
  auto target = std::make_shared<recorder>();
  auto proxy = std::make_shared<ProxyPluginListener>(target);
  target->on_navigate_hook = [&] {
    target->on_navigate_hook = nullptr;
    proxy->OnConsoleMessage(u"from inside");
  };
  proxy->OnNavigate(u"x", false);
  EXPECT_EQ(target->calls(), (std::vector<std::string>{"OnNavigate x new", "OnConsoleMessage from inside"}));
}

TEST(ProxyPluginListenerTest, DetachingWaitsForACallInFlight) {
  auto target = std::make_shared<recorder>();
  auto proxy = std::make_shared<ProxyPluginListener>(target);
  // entered tells the test that the call has reached the target; release keeps it there until the
  // test lets go. A promise can be set only once, so the hook must run a single time, which holds
  // because the later "late" call comes after the detach.
  std::promise<void> entered, release;
  std::shared_future<void> release_future = release.get_future().share();
  target->on_navigate_hook = [&] {
    entered.set_value();
    release_future.wait();
  };

  auto in_flight = std::async(std::launch::async, [&] { proxy->OnNavigate(u"slow", false); });
  ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

  auto detach = std::async(std::launch::async, [&] { proxy->OnBrowserDestroyed(); });
  // Still waiting after 100 ms, as OnNavigate has not returned. A slow start of the detaching
  // thread also ends in a timeout, so load on the machine cannot make this check fail.
  EXPECT_EQ(detach.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  EXPECT_EQ(target->calls(), std::vector<std::string>{"OnNavigate slow new"});

  // Ends the hook, so OnNavigate returns and the waiting detach can go on. Both results are
  // awaited with a bound before the late call, which must therefore find the proxy detached.
  release.set_value();
  ASSERT_EQ(in_flight.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_EQ(detach.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  proxy->OnNavigate(u"late", false);
  EXPECT_EQ(target->calls(),
            (std::vector<std::string>{"OnNavigate slow new", "OnBrowserDestroyed", "OnListenerDetach"}));
}

TEST(ProxyPluginListenerTest, AnInterruptedThreadLeavesBeforeTheTargetAndGivesTheLockBack) {
  auto target = std::make_shared<recorder>();
  auto proxy = std::make_shared<ProxyPluginListener>(target);
  std::promise<void> go;
  std::shared_future<void> go_future = go.get_future().share();
  bool interrupted = false;
  boost::thread worker([&] {
    // Waiting on a std future is not a Boost interruption point, so an interruption requested
    // meanwhile stays pending until the worker is inside the proxy.
    go_future.wait();
    try {
      proxy->OnNavigate(u"never", false);
    } catch (const boost::thread_interrupted&) {
      interrupted = true;
    }
  });
  // Requested before go is set, so the order is fixed: the worker cannot enter OnNavigate without
  // the interruption already pending.
  worker.interrupt();
  go.set_value();
  worker.join();
  // A plain bool is enough, because join makes the worker's write visible here.
  EXPECT_TRUE(interrupted);
  EXPECT_TRUE(target->calls().empty());
  proxy->OnBrowserDestroyed();  // would wait for ever if the lock were still held
  EXPECT_EQ(target->calls(), (std::vector<std::string>{"OnBrowserDestroyed", "OnListenerDetach"}));
}

}  // namespace
