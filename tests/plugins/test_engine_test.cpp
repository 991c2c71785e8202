// The test engine library through its exported entry points, as a host
// would use it (no display: CreateBrowser gets no embedder).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plugin_api/plugin_description.h"
#include "plugin_api/plugin_interface.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

using namespace std::chrono_literals;

using qv_test::narrow;

// Records reports; waits for a number of them with a generous bound.
class recorder {
 public:
  void add(const std::string& line) {
    // The lock lets reports arrive on another thread while the test reads or waits.
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(line);
    changed_.notify_all();
  }
  // Gives back all lines recorded so far, which may be more than count. After 10 seconds it
  // returns what there is instead of failing, so callers must check the size or the contents
  // themselves.
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, 10s, [&] { return lines_.size() >= count; });
    return lines_;
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// One object takes both roles, so create() passes it twice. The numbered and unnumbered callbacks
// record different texts, "navigate 1 address" against "navigate address", which lets a test see
// which kind the plugin used. The recorder is held by reference and must outlive the listener.
class listener : public plugin_api::IPluginListenerApi, public plugin_api::IBrowserIdListener {
 public:
  explicit listener(recorder& r) : r_(r) {}
  void OnNavigate(const char16_t* url) override { r_.add("navigate " + narrow(url)); }
  void OnDocumentComplete() override { r_.add("complete"); }
  void OnNavigateOfLoad(const char16_t* url, unsigned load) override {
    r_.add("navigate " + std::to_string(load) + " " + narrow(url));
  }
  void OnDocumentCompleteOfLoad(unsigned load) override { r_.add("complete " + std::to_string(load)); }
  void OnMouseButton(int b, int a, int x, int y) override {
    r_.add("button " + std::to_string(b) + std::to_string(a) + std::to_string(x) + std::to_string(y));
  }
  void OnBrowserReady(int window) override { r_.add("ready " + std::to_string(window)); }
  void OnBrowserDestroyed() override { r_.add("destroyed"); }
  void OnConsoleMessage(const char16_t* text) override { r_.add("console " + narrow(text)); }
  void set_instance_id(int handle) override { this->handle = handle; }
  // Stays -1 until the plugin hands over the browser's id, so a test can tell that none was given.
  int handle = -1;

 private:
  recorder& r_;
};

// An answer object as the host makes one: records the answer, or "released
// unanswered" when the last copy goes without one.
class script_sink : public plugin_api::script_answer_sink {
 public:
  explicit script_sink(recorder& r) : r_(r) {}
  void add_ref() noexcept override { ++refs_; }
  void release() noexcept override {
    if (--refs_ == 0 && !answered_) r_.add("released unanswered");
  }
  void answer(const char16_t* text) noexcept override {
    // The exchange sets the flag and reads its old value in one step, so only the first of
    // answer() and fail() is recorded, even if two threads call at once.
    if (answered_.exchange(true)) return;
    r_.add("answer " + narrow(text));
  }
  void fail(const char16_t* message) noexcept override {
    if (answered_.exchange(true)) return;
    r_.add("fail " + narrow(message));
  }

 private:
  recorder& r_;
  // Starts at 1 for the reference of the callback object that is built around the sink; copies
  // kept by the plugin add theirs. The count reaches zero only when the test and the plugin have
  // both let go.
  std::atomic<int> refs_{1};
  std::atomic<bool> answered_{false};
};

class size_sink : public plugin_api::page_size_sink {
 public:
  explicit size_sink(recorder& r) : r_(r) {}
  void add_ref() noexcept override { ++refs_; }
  void release() noexcept override {
    if (--refs_ == 0 && !answered_) r_.add("size released unanswered");
  }
  // Records each call, unlike script_sink, so a second answer would show up as an extra line.
  void answer(int w, int h) noexcept override {
    answered_ = true;
    r_.add("size " + std::to_string(w) + "," + std::to_string(h));
  }

 private:
  recorder& r_;
  std::atomic<int> refs_{1};
  std::atomic<bool> answered_{false};
};

// Loads the library once for the whole suite and initialises it anew in the tests that need it.
// Since the module stays loaded, state inside it could pass from one test to the next; TearDown()
// therefore deinitialises whatever init() started.
class TestEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // RTLD_NOW resolves the library's symbols at once, so an unresolved function fails here and
    // not in the middle of a test. RTLD_LOCAL keeps its symbols from being used by libraries
    // loaded later.
    module_ = dlopen(QV_TESTENGINE_DIR "/testengine.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    // The table of entry points is filled as an array of pointers. This works only while PluginApi
    // holds nothing but function pointers, in the same order as plugin_entry_names; an entry added
    // to one must be added at the same place in the other.
    auto** slots = reinterpret_cast<void**>(&api_);
    for (int i = 0; i < plugin_api::plugin_entry_count; ++i) {
      slots[i] = dlsym(module_, plugin_api::plugin_entry_names[i]);
      ASSERT_NE(slots[i], nullptr) << plugin_api::plugin_entry_names[i];
    }
  }

  // A test's listener is a local variable and is gone by now, so tests that create a browser
  // destroy it before they end; otherwise the plugin could still report to a dead listener.
  void TearDown() override {
    if (initialized_) api_.DeinitializePlugin();
  }

  // The parameters are key=value lines. The flag follows the plugin's answer, so a failed
  // initialisation is not deinitialised later, and a test may call init() again.
  bool init(const std::string& parameters, std::string* error = nullptr) {
    std::istringstream stream(parameters);
    tools::module_wstring text;
    initialized_ = api_.InitializePlugin(stream, text);
    if (error) *error = narrow(std::u16string(text.begin(), text.end()));
    return initialized_;
  }

  int create(listener& l) {
    // The handle arrives through the listener's set_instance_id(), not as a result. It is read
    // right after the call, so the plugin must set it before CreateBrowser returns.
    EXPECT_TRUE(api_.CreateBrowser(nullptr, {1, 2, 300, 200}, &l, &l));
    return l.handle;
  }

  std::u16string journal() {
    bool ok = false;
    // String 9001 is the journal of calls; writing to the same number clears it.
    tools::module_wstring text = api_.QGetString(9001, &ok);
    return std::u16string(text.begin(), text.end());
  }

  static void* module_;
  static plugin_api::PluginApi api_;
  bool initialized_ = false;
  recorder recorder_;
};

void* TestEngineTest::module_ = nullptr;
plugin_api::PluginApi TestEngineTest::api_{};

TEST_F(TestEngineTest, BrowserReportsInFixedOrder) {
  ASSERT_TRUE(init(""));
  listener l(recorder_);
  int handle = create(l);
  EXPECT_GE(handle, 1);
  api_.LoadUri(handle, u"http://a.test/");
  // A new browser and its first load make four reports: one for ready and three for the load. The
  // reload adds three more, hence 7 below, and the destruction makes 8.
  EXPECT_EQ(recorder_.wait_for(4),
            (std::vector<std::string>{"ready 0", "navigate 1 http://a.test/",
                                      "console testengine: loaded http://a.test/", "complete 1"}));
  EXPECT_EQ(api_.GetLoadProgress(handle), 100);
  api_.Reload(handle, true);
  EXPECT_EQ(recorder_.wait_for(7).back(), "complete 2") << "a reload is a load of its own";
  api_.DestroyBrowser(handle);
  // Read without waiting: "destroyed" must have been reported by the time DestroyBrowser returns.
  EXPECT_EQ(recorder_.lines().back(), "destroyed");
  EXPECT_EQ(recorder_.lines().size(), 8u);
  // Calls for a browser that is gone do nothing.
  api_.LoadUri(handle, u"http://b.test/");
  api_.DestroyBrowser(handle);
  EXPECT_EQ(recorder_.lines().size(), 8u);
}

// A script address runs in the page shown: nothing is reported for it. A
// pageless load reports only its completion; a later load is reported as
// any, so nothing else came of the two.
TEST_F(TestEngineTest, AScriptAddressReportsNothingAndAPagelessLoadOnlyItsCompletion) {
  ASSERT_TRUE(init("pageless=gone\n"));
  listener l(recorder_);
  int handle = create(l);
  api_.LoadUri(handle, u"http://a.test/");
  ASSERT_EQ(recorder_.wait_for(4).size(), 4u);
  // The scheme is recognised whatever its case. The address takes no load number either: the
  // pageless load after it is number 2 and the last one number 3.
  api_.LoadUri(handle, u"JavaScript:void(0)");
  api_.LoadUri(handle, u"http://gone.test/");
  api_.LoadUri(handle, u"http://b.test/");
  EXPECT_EQ(recorder_.wait_for(8),
            (std::vector<std::string>{"ready 0", "navigate 1 http://a.test/",
                                      "console testengine: loaded http://a.test/", "complete 1", "complete 2",
                                      "navigate 3 http://b.test/",
                                      "console testengine: loaded http://b.test/", "complete 3"}));
  const std::string id = std::to_string(handle);
  std::u16string line = u"LoadUri ";
  line.append(id.begin(), id.end());
  line += u" JavaScript:void(0)";
  // The call is still journalled although it reports nothing. The test searches for its line,
  // because the journal also holds the other calls.
  EXPECT_NE(journal().find(line), std::u16string::npos);
  api_.DestroyBrowser(handle);
}

// While the hold file exists nothing is reported, not even after the
// delay; once it is gone the held reports come in their order.
TEST_F(TestEngineTest, ReportsWaitWhileTheHoldFileExists) {
  qv_test::temp_dir dir;
  const std::string hold = dir.file("hold");
  // The temporary stream closes at the end of this statement, so the file exists before the plugin
  // starts.
  std::ofstream(hold).put('1');
  ASSERT_TRUE(init("delay_ms=20\nhold_file=" + hold + "\n"));
  listener l(recorder_);
  int handle = create(l);
  api_.LoadUri(handle, u"http://held.test/");
  // Nothing to wait for here: the check is that nothing comes meanwhile.
  std::this_thread::sleep_for(300ms);
  // The 300 ms waited are far longer than the 20 ms delay, so only the hold file can be keeping
  // the reports back.
  EXPECT_TRUE(recorder_.lines().empty()) << "a report came while the hold file existed";
  std::remove(hold.c_str());
  EXPECT_EQ(recorder_.wait_for(4),
            (std::vector<std::string>{"ready 0", "navigate 1 http://held.test/",
                                      "console testengine: loaded http://held.test/", "complete 1"}));
  api_.DestroyBrowser(handle);
}

// A load named by late_completion ends only after the next load's
// navigation, with its own number; the progress is the page's own.
TEST_F(TestEngineTest, ALateCompletionComesAfterTheNextNavigationWithItsOwnNumber) {
  ASSERT_TRUE(init("late_completion=slow\n"));
  listener l(recorder_);
  int handle = create(l);
  api_.LoadUri(handle, u"http://slow.test/");
  // Only three reports are due, since the completion of this load is withheld. Waiting for them
  // makes sure the page is shown before the next load starts.
  ASSERT_EQ(recorder_.wait_for(3).size(), 3u);
  api_.LoadUri(handle, u"http://b.test/");
  // The late completion comes between the second load's navigation and its console line, so a host
  // that ignored the number would take it for the end of load 2.
  EXPECT_EQ(
      recorder_.wait_for(7),
      (std::vector<std::string>{"ready 0", "navigate 1 http://slow.test/",
                                "console testengine: loaded http://slow.test/", "navigate 2 http://b.test/",
                                "complete 1", "console testengine: loaded http://b.test/", "complete 2"}));
  EXPECT_EQ(api_.GetLoadProgress(handle), 100);
  api_.DestroyBrowser(handle);
}

// unnumbered: the reports of a plugin built before load numbers.
TEST_F(TestEngineTest, UnnumberedReportsCarryNoLoadNumbers) {
  ASSERT_TRUE(init("unnumbered=1\npageless=gone\n"));
  listener l(recorder_);
  int handle = create(l);
  api_.LoadUri(handle, u"http://a.test/");
  api_.LoadUri(handle, u"http://gone.test/");
  // Five reports: ready, three for the first load and the bare completion of the pageless one.
  // Without numbers the two completions cannot be told apart.
  EXPECT_EQ(recorder_.wait_for(5),
            (std::vector<std::string>{"ready 0", "navigate http://a.test/",
                                      "console testengine: loaded http://a.test/", "complete", "complete"}));
  api_.DestroyBrowser(handle);
}

TEST_F(TestEngineTest, ScriptAnswersGoThroughKeptCallbacksExactlyOnce) {
  ASSERT_TRUE(init(""));
  listener l(recorder_);
  int handle = create(l);
  api_.LoadUri(handle, u"http://a.test/");
  // Waits for the load's four reports, so that the answers start at index 4.
  recorder_.wait_for(4);
  {
    // The callback leaves its block right after the call, perhaps before the answer is made, so
    // the plugin must hold a copy of its own.
    plugin_api::ScriptResultCallback inject(new script_sink(recorder_));
    api_.RunJavaScript(handle, u"var _QV = {};", &inject);
  }
  {
    plugin_api::ScriptResultCallback size(new script_sink(recorder_));
    api_.RunJavaScript(handle, u"return _QV.env.documentSizeStr();", &size);
  }
  {
    plugin_api::ScriptResultCallback none;  // no answer wanted: nothing comes back
    api_.RunJavaScript(handle, u"return _QV.env.documentSizeStr();", &none);
  }
  {
    plugin_api::PageSizeCallback size(new size_sink(recorder_));
    api_.QueryPageSize(handle, &size);
  }
  {
    // A statement that throws fails with the error's message.
    plugin_api::ScriptResultCallback thrown(new script_sink(recorder_));
    api_.RunJavaScript(handle, u"throw new Error(\"boom\");", &thrown);
  }
  // Four reports and four answers. The empty callback adds no line; if it did, the size at index 6
  // would be pushed back by one. The answers come in the order of the calls, which the size script
  // needs, since it works only after the injection.
  auto lines = recorder_.wait_for(8);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "answer OK");
  EXPECT_EQ(lines[5], "answer 1024,2048");
  EXPECT_EQ(lines[6], "size 1024,2048");
  EXPECT_EQ(lines[7], "fail Error: boom");
  api_.DestroyBrowser(handle);
}

TEST_F(TestEngineTest, UnansweredCallbacksAreReleasedWhenTheBrowserEnds) {
  // never_ready holds back the report of the new browser, so the record stays empty until the
  // destruction.
  ASSERT_TRUE(init("no_answer=1\nnever_ready=1\n"));
  listener l(recorder_);
  int handle = create(l);
  {
    plugin_api::ScriptResultCallback script(new script_sink(recorder_));
    api_.RunJavaScript(handle, u"x", &script);
    plugin_api::PageSizeCallback size(new size_sink(recorder_));
    api_.QueryPageSize(handle, &size);
  }
  EXPECT_TRUE(recorder_.lines().empty());  // kept by the plugin, not answered
  api_.DestroyBrowser(handle);
  // Callbacks the plugin has kept are let go after "destroyed" is reported, in the order they were
  // given, and all of it before DestroyBrowser returns.
  EXPECT_EQ(recorder_.lines(),
            (std::vector<std::string>{"destroyed", "released unanswered", "size released unanswered"}));
}

TEST_F(TestEngineTest, DestroyDropsDelayedReportsAndAnswers) {
  // The delay is long enough that the browser is destroyed while its reports and the script are
  // still pending.
  ASSERT_TRUE(init("delay_ms=200\n"));
  listener l(recorder_);
  int handle = create(l);
  api_.LoadUri(handle, u"http://slow/");
  {
    plugin_api::ScriptResultCallback script(new script_sink(recorder_));
    api_.RunJavaScript(handle, u"x", &script);
  }
  api_.DestroyBrowser(handle);
  auto lines = recorder_.lines();
  // Work that is still delayed is dropped before "destroyed" is reported, the reverse of the order
  // for callbacks already kept. Neither ready nor any report of the load appears.
  EXPECT_EQ(lines, (std::vector<std::string>{"released unanswered", "destroyed"}));
}

TEST_F(TestEngineTest, CallsAreJournalledWithTheirArguments) {
  ASSERT_TRUE(init(""));
  bool ok = false;
  tools::module_wstring clear;
  // Clears the journal before the browser is created, so the comparison below can be exact and
  // start at CreateBrowser.
  api_.QSetString(9001, clear, &ok);
  listener l(recorder_);
  int handle = create(l);
  const std::string h = std::to_string(handle);
  api_.SetPositionAndSize(handle, {5, 6, 70, 80}, 0);
  api_.SetZoomLevel(handle, 1.5f);
  api_.ClipboardAction(handle, 2);
  api_.Stop(handle);
  api_.Redraw(handle);
  api_.EnableBrowserFocus(handle, true);
  api_.EnableBrowserFocus(handle, true);  // no change: not journalled
  // A line holds the call's name, the handle and the arguments, separated by spaces, with true
  // written as 1. Lines are joined by line breaks, with none after the last.
  EXPECT_EQ(narrow(journal()), "CreateBrowser " + h + " 1 2 300 200\nSetPositionAndSize " + h +
                                   " 5 6 70 80 0\nSetZoomLevel " + h + " 1.5\nClipboardAction " + h +
                                   " 2\nStop " + h + "\nRedraw " + h + "\nEnableBrowserFocus " + h + " 1");
  api_.DestroyBrowser(handle);
}

TEST_F(TestEngineTest, QueriesAnswerFromParametersAndStore) {
  ASSERT_TRUE(init("hook_click=0\nping_miss_limit=9\npage_size_query=0\n"));
  bool ok = false;
  // A value of false with ok set is a real answer. With hook_click=none, at the end of this test,
  // the same query leaves ok false, which means there is no answer at all.
  EXPECT_FALSE(api_.QGetBool(1007, &ok));
  EXPECT_TRUE(ok);
  EXPECT_FALSE(api_.QGetBool(1006, &ok));
  EXPECT_EQ(api_.QGetInt(1008, &ok), 9);
  EXPECT_EQ(api_.QGetFloat(1001, &ok), 0.0f);
  EXPECT_TRUE(ok);
  // The call before left ok true, so the false checked next comes from this query for an unknown
  // number.
  api_.QGetBool(4242, &ok);
  EXPECT_FALSE(ok);
  api_.QSetInt(4242, 1, &ok);
  EXPECT_FALSE(ok);
  // Numbers 10001 and 10002 act as a store: what is set is read back, while setting the unknown
  // 4242 is refused.
  api_.QSetString(10001, tools::module_wstring(u"kept"), &ok);
  EXPECT_TRUE(ok);
  tools::module_wstring back = api_.QGetString(10001, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(narrow(std::u16string(back.begin(), back.end())), "kept");
  api_.QSetFloat(10002, 2.5f, &ok);
  EXPECT_EQ(api_.QGetFloat(10002, &ok), 2.5f);
  // Parameters are read at initialisation, so trying another hook_click needs a fresh start;
  // TearDown() then ends the second one.
  api_.DeinitializePlugin();
  ASSERT_TRUE(init("hook_click=none\n"));
  api_.QGetBool(1007, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(TestEngineTest, PageSizeWithoutMeasuringAnswersZeros) {
  ASSERT_TRUE(init("page_size_query=0\n"));
  listener l(recorder_);
  int handle = create(l);
  {
    plugin_api::PageSizeCallback size(new size_sink(recorder_));
    api_.QueryPageSize(handle, &size);
  }
  auto lines = recorder_.wait_for(2);
  // Switching the measuring off does not leave the callback unanswered: zeros come back, so the
  // caller is not kept waiting.
  EXPECT_EQ(lines.back(), "size 0,0");
  api_.DestroyBrowser(handle);
}

TEST_F(TestEngineTest, VersionSummaryAndFailedInitialisation) {
  std::string error;
  EXPECT_FALSE(init("fail_init=no engine here\n", &error));
  EXPECT_EQ(error, "no engine here");
  // The key alone makes initialisation fail, even with no text after it. The plugin can be
  // initialised again in the same process after either failure.
  EXPECT_FALSE(init("fail_init=\n", &error));
  EXPECT_EQ(error, "");
  ASSERT_TRUE(init("name=Alpha\nshort_name=A\nmobile=1\n"));
  plugin_api::PluginVersionSummary summary;
  api_.LoadPluginVersionSummary(&summary);
  EXPECT_EQ(narrow(std::u16string(summary.browser_name.begin(), summary.browser_name.end())), "Alpha");
  EXPECT_EQ(narrow(std::u16string(summary.short_browser_name.begin(), summary.short_browser_name.end())),
            "A");
  EXPECT_TRUE(summary.mobile);
  EXPECT_EQ(summary.icon_id_16, 16);
  EXPECT_EQ(summary.icon_id_32, 32);
}

TEST_F(TestEngineTest, FailureModesOfEntryPoints) {
  ASSERT_TRUE(init("throw=LoadUri\n"));
  listener l(recorder_);
  int handle = create(l);
  // The exception has to cross the library's boundary with its type intact, so that the caller can
  // catch it as a runtime_error.
  EXPECT_THROW(api_.LoadUri(handle, u"x"), std::runtime_error);
  api_.DestroyBrowser(handle);
  // The block runs in a child process, so the crash ends only the child. It initialises the plugin
  // itself with the crash parameter, leaving the parent's state as it was. No browser is created
  // there, so the crash must not depend on the handle being known.
  EXPECT_DEATH(
      {
        std::istringstream stream("crash=Stop\n");
        tools::module_wstring text;
        api_.InitializePlugin(stream, text);
        api_.Stop(1);
      },
      "");
}

TEST_F(TestEngineTest, DescriptionListsOneEntryPerParameterBlock) {
  // This entry point is not part of the PluginApi table and is looked up by its own name. It is
  // called without initialising the plugin first.
  auto load = reinterpret_cast<plugin_api::LoadPluginIpcInfo_fn>(
      dlsym(module_, plugin_api::load_plugin_ipc_info_name));
  ASSERT_NE(load, nullptr);
  // A value inherited from the surrounding environment would change the number of entries expected
  // below.
  unsetenv("QV_TESTENGINE_PARAMETERS");
  plugin_api::plugin_ipc_info single;
  load(&single);
  EXPECT_EQ(narrow(std::u16string(single.name.begin(), single.name.end())), "Test Engine");
  // Without the variable the library still describes one browser, with no parameters of its own.
  ASSERT_EQ(single.browsers.size(), 1u);
  EXPECT_TRUE(single.browsers[0].init_parameters.empty());

  // A line of "---" separates the blocks and belongs to neither. Each line of a block ends in a
  // line break in the result, even the last one, which has none here.
  setenv("QV_TESTENGINE_PARAMETERS", "mobile=1\n---\ndelay_ms=5\nname=B", 1);
  plugin_api::plugin_ipc_info two;
  load(&two);
  unsetenv("QV_TESTENGINE_PARAMETERS");
  ASSERT_EQ(two.browsers.size(), 2u);
  EXPECT_EQ(std::string(two.browsers[0].init_parameters.c_str()), "mobile=1\n");
  EXPECT_EQ(std::string(two.browsers[1].init_parameters.c_str()), "delay_ms=5\nname=B\n");
}

}  // namespace
