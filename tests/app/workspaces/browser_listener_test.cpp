// The browser listener: each engine callback becomes its private message,
// with its number, delivery and record, handled on the user-interface
// thread whichever thread made the call; events for a window that has gone
// are dropped.
#include "app/workspaces/browser_listener.h"

#include <gtest/gtest.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/wx_app.h"

namespace {

using namespace std::chrono_literals;

// What a recording window saw of one message.
struct Seen {
  unsigned int message = 0;
  // Check compares this with the listener's address, so a window served by several listeners can
  // tell which one made the call.
  utl::WParam wParam = 0;
  bool onUiThread = false;
  // The record, read in the handler (its meaning depends on the message).
  std::vector<long long> values;
  // Filled for the navigate and console messages alone; it stays empty for the others, which
  // matches the default text of Expect.
  wxString text;
};

// A window stand-in that records every engine event it handles.
class Recorder : public wxEvtHandler {
 public:
  Recorder() { Bind(utl::EVT_PRIVATE_MESSAGE, &Recorder::OnMessage, this); }

  std::vector<Seen> seen;
  std::function<void()> during;  // runs inside each handler

 private:
  // Runs on the thread that delivers the event and copies the needed fields out of the record, so
  // that no pointer into the record is kept in seen after the handler returns. Each message number
  // must be read as its own record type, since LParamAs is told the type here and the number is
  // the only guide to it.
  void OnMessage(utl::PrivateMessageEvent& message) {
    Seen s;
    s.message = message.GetMessage();
    s.wParam = message.GetWParam();
    s.onUiThread = wxIsMainThread();
    switch (s.message) {
      case WM_QV_ENGINE_NAVIGATE: {
        const auto* r = message.LParamAs<CQVNavigateRecord>();
        s.values = {r->urlChanged};
        s.text = r->url;
        break;
      }
      case WM_QV_ENGINE_CONSOLEMESSAGE:
        s.text = message.LParamAs<CQVConsoleText>()->text;
        break;
      case WM_QV_ENGINE_PAGESIZE: {
        const auto* r = message.LParamAs<CQVPageSize>();
        s.values = {r->width, r->height};
        break;
      }
      case WM_QV_ENGINE_LAYOUTINFO: {
        // One side is taken from each box, a different side each time, so that exchanged boxes or
        // sides give other numbers than the expected ones.
        const auto* r = message.LParamAs<qvengine::box_model>();
        s.values = {r->margin.top,     r->border.left, r->padding.right, r->content_width,
                    r->content_height, r->offset_left, r->offset_top};
        break;
      }
      case WM_QV_ENGINE_CONTEXTMENU:
      case WM_QV_ENGINE_PAN: {
        const auto* r = message.LParamAs<CQVEnginePoint>();
        s.values = {r->x, r->y};
        break;
      }
      case WM_QV_ENGINE_ELEMENTSELECTED: {
        const auto* r = message.LParamAs<CQVElementSelection>();
        // The node is reduced to present or absent, because its address means nothing to a table
        // of expected values.
        s.values = {r->node == nullptr ? 0 : 1, r->source};
        break;
      }
      case WM_QV_ENGINE_MOUSEWHEEL:
        s.values = {message.LParamAs<CQVWheelValue>()->value};
        break;
      case WM_QV_ENGINE_KEYEVENT: {
        const auto* r = message.LParamAs<CQVKeyEvent>();
        s.values = {r->virtualKey, r->flags};
        break;
      }
      default:
        // A message without a record is expected as {0}, so a record attached to it by mistake
        // would show up as a nonzero value.
        s.values = {message.GetLParam()};  // no record: lParam 0
    }
    seen.push_back(s);
    // The message is already in seen but has no result yet. A hook that blocks here therefore
    // keeps the handler running, which is how a slow window is imitated.
    if (during) during();
    message.SetResult(0);
  }
};

// One callback and what it must produce. The order in expected is the one seen when the call comes
// from a worker thread; on the user-interface thread a sent message runs ahead of a posted one.
struct Case {
  const char* name;
  std::function<void(qvengine::PluginListener&)> call;
  // The messages expected, in order, each with its record's values.
  std::vector<Seen> expected;
};

// Leaves wParam and onUiThread at their defaults: Check compares those two with the listener and
// with true, not with the expected entry.
Seen Expect(unsigned int message, std::vector<long long> values, const wxString& text = wxString()) {
  Seen s;
  s.message = message;
  s.values = std::move(values);
  s.text = text;
  return s;
}

// The flag given to OnNavigate comes out inverted: false gives urlChanged 1, true gives 0. A wheel
// step of -1 is expected as 65535, its low 16 bits, whereas the coordinates of a pan or a context
// menu keep their sign. An empty expected list, as for the middle release, means that the call
// must produce no message at all.
std::vector<Case> Cases() {
  // The numbers all differ, so each expected value names one field: margin.top is 1, border.left
  // is 7, the third of its box, and padding.right is 12, the fourth. The layout case captures this
  // object by value because its lambda runs after this function has returned.
  qvengine::box_model layout{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, 300, 200, -15, 16};
  return {
      {"navigate to a new address",
       [](auto& l) { l.OnNavigate(u"http://127.0.0.1/a.html", false); },
       {Expect(WM_QV_ENGINE_NAVIGATE, {1}, "http://127.0.0.1/a.html")}},
      {"navigate to the shown address",
       [](auto& l) { l.OnNavigate(u"http://x.test/\u00e9", true); },
       {Expect(WM_QV_ENGINE_NAVIGATE, {0}, wxString::FromUTF8("http://x.test/\xc3\xa9"))}},
      {"navigate with a null address",
       [](auto& l) { l.OnNavigate(nullptr, false); },
       {Expect(WM_QV_ENGINE_NAVIGATE, {1}, "")}},
      {"document complete",
       [](auto& l) { l.OnDocumentComplete(); },
       {Expect(WM_QV_ENGINE_DOCUMENTCOMPLETE, {0})}},
      {"load started", [](auto& l) { l.OnLoadStarted(); }, {Expect(WM_QV_ENGINE_LOADSTARTED, {0})}},
      {"left press", [](auto& l) { l.OnMouseButton(0, 0, 5, 6); }, {Expect(WM_QV_ENGINE_ENDMENU, {0})}},
      {"middle press", [](auto& l) { l.OnMouseButton(2, 0, 5, 6); }, {Expect(WM_QV_ENGINE_ENDMENU, {0})}},
      {"left release", [](auto& l) { l.OnMouseButton(0, 1, 5, 6); }, {Expect(WM_QV_ENGINE_LEFTCLICK, {0})}},
      {"right release",
       [](auto& l) { l.OnMouseButton(1, 1, 40, -3); },
       {Expect(WM_QV_ENGINE_CONTEXTMENU, {40, -3})}},
      {"middle release", [](auto& l) { l.OnMouseButton(2, 1, 5, 6); }, {}},
      {"browser ready", [](auto& l) { l.OnBrowserReady(); }, {Expect(WM_QV_ENGINE_BROWSERREADY, {0})}},
      {"failed creation",
       [](auto& l) { l.XOnBrowserReady(nullptr); },
       {Expect(WM_QV_ENGINE_BROWSERREADY, {0})}},
      {"browser destroyed",
       [](auto& l) { l.OnBrowserDestroyed(); },
       {Expect(WM_QV_ENGINE_BROWSERDESTROYED, {0})}},
      {"console line",
       [](auto& l) { l.OnConsoleMessage(u"hello \u4e16"); },
       {Expect(WM_QV_ENGINE_CONSOLEMESSAGE, {}, wxString::FromUTF8("hello \xe4\xb8\x96"))}},
      {"null console line",
       [](auto& l) { l.OnConsoleMessage(nullptr); },
       {Expect(WM_QV_ENGINE_CONSOLEMESSAGE, {}, "")}},
      {"no element selected",
       [](auto& l) { l.OnElementSelected(nullptr, 3); },
       {Expect(WM_QV_ENGINE_ELEMENTSELECTED, {0, 3})}},
      {"page size", [](auto& l) { l.OnPageSize(1024, 3000); }, {Expect(WM_QV_ENGINE_PAGESIZE, {1024, 3000})}},
      {"layout",
       [layout](auto& l) { l.OnLayoutInfo(&layout); },
       {Expect(WM_QV_ENGINE_LAYOUTINFO, {1, 7, 12, 300, 200, -15, 16})}},
      {"wheel towards the user",
       [](auto& l) { l.OnMouseWheel(-1); },
       {Expect(WM_QV_ENGINE_MOUSEWHEEL, {65535})}},
      {"wheel away", [](auto& l) { l.OnMouseWheel(3); }, {Expect(WM_QV_ENGINE_MOUSEWHEEL, {3})}},
      {"pan", [](auto& l) { l.OnPan(-7, 9); }, {Expect(WM_QV_ENGINE_PAN, {-7, 9})}},
      {"Alt+F4",
       [](auto& l) { l.OnKeyEvent(0x73, 4 | 256); },
       {Expect(WM_QV_ENGINE_ENDMENU, {0}), Expect(WM_QV_ENGINE_KEYEVENT, {0x73, 4 | 256})}},
  };
}

class BrowserListenerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_wx_app()); }
  // Delivers what a test left in the queue, so that it cannot run in the middle of the next test.
  void TearDown() override { qv_test::wx_pump_pending(); }

  // Runs call on its own thread while the user-interface thread delivers
  // events, until the thread ended and count messages were handled.
  static bool RunOnWorker(const std::function<void()>& call, const Recorder& recorder, std::size_t count) {
    // Written by the worker and read by the pumping thread, hence atomic.
    std::atomic<bool> done{false};
    std::thread worker([&] {
      call();
      done = true;
    });
    // Pumping has to go on while the call runs: a sent message waits for its handler on this
    // thread, and joining first would hold it until its bound. For a count of 0 the end of the
    // worker alone decides. More messages than count also pass here; the exact number is left to
    // Check.
    const bool ok = qv_test::wx_pump_until([&] { return done && recorder.seen.size() >= count; });
    // Joined even when the pump gave up, since destroying a joinable std::thread ends the process.
    worker.join();
    return ok;
  }

  static void Check(const Case& c, const Recorder& recorder, const qvengine::PluginListener* listener) {
    // Has to stop the function on a mismatch, because the loop below indexes seen by the size of
    // expected.
    ASSERT_EQ(recorder.seen.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const Seen& got = recorder.seen[i];
      const Seen& want = c.expected[i];
      EXPECT_EQ(got.message, want.message) << c.name;
      EXPECT_EQ(got.wParam, reinterpret_cast<utl::WParam>(listener)) << c.name;
      EXPECT_TRUE(got.onUiThread) << c.name;
      EXPECT_EQ(got.values, want.values) << c.name;
      EXPECT_EQ(got.text, want.text) << c.name;
    }
  }
};

TEST_F(BrowserListenerTest, EachCallbackFromAnEngineThreadArrivesAsItsMessage) {
  for (const Case& c : Cases()) {
    Recorder recorder;
    // Declared after the recorder and so destroyed before it: the target never outlives the window
    // it points to.
    CQVEngineEventTarget target(&recorder);
    auto listener = std::make_shared<CQVBrowserListener>(target.id());
    ASSERT_TRUE(RunOnWorker([&] { c.call(*listener); }, recorder, c.expected.size())) << c.name;
    qv_test::wx_pump_pending();  // nothing more comes
    Check(c, recorder, listener.get());
  }
}

TEST_F(BrowserListenerTest, EachCallbackOnTheUserInterfaceThreadArrivesAndSendsRunAtOnce) {
  for (const Case& c : Cases()) {
    Recorder recorder;
    CQVEngineEventTarget target(&recorder);
    auto listener = std::make_shared<CQVBrowserListener>(target.id());
    c.call(*listener);
    // A send is handled before the call returns; posts wait for the loop.
    for (const Seen& s : recorder.seen) {
      // Nothing has been pumped since the call, so whatever is in seen was handled inside it. Only
      // the five sent messages may appear here; a posted one would mean that it ran too early.
      EXPECT_TRUE(s.message == WM_QV_ENGINE_CONTEXTMENU || s.message == WM_QV_ENGINE_ELEMENTSELECTED ||
                  s.message == WM_QV_ENGINE_MOUSEWHEEL || s.message == WM_QV_ENGINE_PAN ||
                  s.message == WM_QV_ENGINE_KEYEVENT)
          << c.name;
    }
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return recorder.seen.size() >= c.expected.size(); })) << c.name;
    qv_test::wx_pump_pending();
    // Alt+F4 on this thread: the send runs before the queued 0x735.
    if (c.expected.size() == 2) {
      ASSERT_EQ(recorder.seen.size(), 2u);
      EXPECT_EQ(recorder.seen[0].message, WM_QV_ENGINE_KEYEVENT);
      EXPECT_EQ(recorder.seen[1].message, WM_QV_ENGINE_ENDMENU);
      // Check expects the worker's order, ENDMENU and then KEYEVENT, which is reversed on this
      // thread, so this case skips it.
      continue;
    }
    Check(c, recorder, listener.get());
  }
}

TEST_F(BrowserListenerTest, EventsOfOneThreadKeepTheirOrder) {
  Recorder recorder;
  CQVEngineEventTarget target(&recorder);
  auto listener = std::make_shared<CQVBrowserListener>(target.id());
  // Four calls make five messages, as the Alt key press gives both ENDMENU and KEYEVENT. KEYEVENT
  // is sent and the others are posted, so a send that overtook the queue would move forward in the
  // recorded order.
  ASSERT_TRUE(RunOnWorker(
      [&] {
        listener->OnNavigate(u"http://127.0.0.1/", false);
        listener->OnLoadStarted();
        listener->OnKeyEvent(0x73, 4 | 256);
        listener->OnDocumentComplete();
      },
      recorder, 5));
  std::vector<unsigned int> order;
  for (const Seen& s : recorder.seen) order.push_back(s.message);
  EXPECT_EQ(order,
            (std::vector<unsigned int>{WM_QV_ENGINE_NAVIGATE, WM_QV_ENGINE_LOADSTARTED, WM_QV_ENGINE_ENDMENU,
                                       WM_QV_ENGINE_KEYEVENT, WM_QV_ENGINE_DOCUMENTCOMPLETE}));
}

TEST_F(BrowserListenerTest, SendWithASlowHandlerReturnsAtItsBoundAndIsHandledOnce) {
  Recorder recorder;
  CQVEngineEventTarget target(&recorder);
  auto listener = std::make_shared<CQVBrowserListener>(target.id());
  // Set only once OnPan has returned, while the handler waits for it. If the send waited without a
  // bound, each side would wait for the other and the test would never end.
  std::atomic<bool> returned{false};
  std::atomic<bool> release{false};
  // The handler waits until the sender has given up.
  recorder.during = [&] {
    while (!returned) std::this_thread::yield();
    release = true;
  };
  std::thread worker([&] {
    listener->OnPan(1, 2);
    returned = true;
  });
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return release.load(); }));
  worker.join();
  // A second delivery of the message whose sender gave up would arrive now and make the count 2.
  qv_test::wx_pump_pending();
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].message, WM_QV_ENGINE_PAN);
  EXPECT_EQ(recorder.seen[0].values, (std::vector<long long>{1, 2}));
}

TEST_F(BrowserListenerTest, EventsForAWindowThatWentAreDroppedWithTheirRecords) {
  // Both objects are held by pointer so that the test can end the target first and the window
  // later, at chosen points between the calls.
  auto recorder = std::make_unique<Recorder>();
  auto target = std::make_unique<CQVEngineEventTarget>(recorder.get());
  auto listener = std::make_shared<CQVBrowserListener>(target->id());
  // Posted from another thread and still queued when the window goes.
  std::thread worker([&] {
    // These four callbacks are posted and do not wait for a handler, so the worker can be joined
    // without pumping. Their events are then still in the queue when the target goes.
    listener->OnNavigate(u"http://127.0.0.1/gone", false);
    listener->OnConsoleMessage(u"line");
    listener->OnPageSize(1, 2);
    qvengine::box_model layout{};
    listener->OnLayoutInfo(&layout);
  });
  worker.join();
  // Must come before any pumping, or the queued events would reach the recorder. The recorder
  // itself stays alive so that its empty list can be checked.
  target.reset();
  // A send from another thread now gives up at once or at its bound and is
  // dropped as well.
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    listener->OnMouseWheel(1);
    sent = true;
  });
  // Pumps while the sender runs, so that its message would have every chance to be delivered if
  // the target's id still led to the window.
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return sent.load(); }));
  sender.join();
  qv_test::wx_pump_pending();
  EXPECT_TRUE(recorder->seen.empty());
  recorder.reset();
  // On the user-interface thread: nothing runs either.
  listener->OnPan(3, 4);
  // Posted, unlike the pan before it, so it needs the pump below to be dealt with. With the
  // recorder gone there is no list to check: a delivery would call into a destroyed handler.
  listener->OnBrowserReady();
  qv_test::wx_pump_pending();
}

TEST_F(BrowserListenerTest, EachListenerReachesOnlyItsOwnWindow) {
  Recorder first;
  Recorder second;
  CQVEngineEventTarget firstTarget(&first);
  CQVEngineEventTarget secondTarget(&second);
  auto toFirst = std::make_shared<CQVBrowserListener>(firstTarget.id());
  auto toSecond = std::make_shared<CQVBrowserListener>(secondTarget.id());
  // A second listener on the first window's id: both deliver to the same recorder, and wParam
  // alone tells them apart.
  auto alsoFirst = std::make_shared<CQVBrowserListener>(firstTarget.id());
  toFirst->OnDocumentComplete();
  toSecond->OnLoadStarted();
  alsoFirst->OnNavigate(u"http://127.0.0.1/", false);
  // The counts are compared for equality, so a message that reached the wrong window keeps the
  // condition false and fails the test.
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return first.seen.size() == 2 && second.seen.size() == 1; }));
  EXPECT_EQ(first.seen[0].wParam, reinterpret_cast<utl::WParam>(toFirst.get()));
  EXPECT_EQ(first.seen[1].wParam, reinterpret_cast<utl::WParam>(alsoFirst.get()));
  EXPECT_EQ(second.seen[0].message, WM_QV_ENGINE_LOADSTARTED);
}

}  // namespace
