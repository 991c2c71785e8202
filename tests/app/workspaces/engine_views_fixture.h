#pragma once
// What the tests of the lists' broadcasts to real engines share, without a
// display: fake browser views holding real facades of test engines, opened
// all at once with a page loaded in each until its page script answers, and
// a document of the document engine loaded from a fixture file for the
// node calls. Each engine's journal tells its browsers apart by the width
// they were created with.

#include <boost/make_shared.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/workspaces/context.h"
#include "engine/plugin_provider.h"
#include "halcyne/halcyne_browser.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/engine/browser_test_support.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace qv_test {

// Waits for the end of a document's load.
class document_load_waiter : public halcyne::HalcyneEventListener {
 public:
  void on_load_finished() override { end("finished"); }
  void on_load_failed(const tools::module_wstring& reason) override { end("failed " + narrow(reason)); }
  // "finished", "failed <reason>", or empty when nothing came within 20 s.
  std::string wait() {
    std::unique_lock<std::mutex> g(lock_);
    changed_.wait_for(g, std::chrono::seconds(20), [this] { return !outcome_.empty(); });
    return outcome_;
  }

 private:
  void end(const std::string& outcome) {
    std::lock_guard<std::mutex> g(lock_);
    outcome_ = outcome;
    changed_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::string outcome_;
};

// Loads the file at path into document; the outcome as the waiter tells it.
inline std::string load_document(halcyne::HalcyneBrowser& document, const std::string& path) {
  auto waiter = boost::make_shared<document_load_waiter>();
  document.register_event_listener(waiter);
  document.load_uri(wide(path));
  return waiter->wait();
}

// A fake browser view, the browser of one engine it may hold, and the
// handle that engine's journal names it by.
struct engine_view {
  engine_view(const std::string& name, call_log& log, CQVWorkspaceKey key) : view(name, log, key) {}
  fake_browser_view view;
  std::shared_ptr<recording_listener> listener = std::make_shared<recording_listener>();
  qvengine::PluginProvider* provider = nullptr;
  std::string handle;
};

// Creates the views' engine browsers (each view named after its engine) and
// loads address in each until its page script answers, all at once. Each
// creation has a width of its own, by which the engine's journal tells its
// handle. Call it through ASSERT_NO_FATAL_FAILURE.
inline void open_engine_views(const std::vector<std::pair<engine_view*, qvengine::PluginProvider*>>& views,
                              const char16_t* address = u"http://a.test/") {
  int width = 640;
  for (const auto& [v, engine] : views) {
    v->provider = engine;
    v->view.engineName = wxString::FromUTF8(narrow(engine->browser_name()));
    engine->create_browser(nullptr, {0, 0, width++, 480}, v->listener, v->view.browser);
    ASSERT_TRUE(v->view.browser.IsValid());
  }
  width = 640;
  for (const auto& [v, engine] : views) {
    ASSERT_TRUE(v->listener->wait_for("ready null"));
    const std::string size = " 0 0 " + std::to_string(width++) + " 480";
    for (const std::string& line : journal(*engine, "CreateBrowser ")) {
      if (line.size() > size.size() && line.compare(line.size() - size.size(), size.size(), size) == 0)
        v->handle = line.substr(14, line.find(' ', 14) - 14);
    }
    ASSERT_FALSE(v->handle.empty());
    v->view.browser.LoadUri(address);
  }
  for (const auto& [v, engine] : views) {
    ASSERT_TRUE(v->listener->wait_for("complete"));
    ASSERT_TRUE(eventually([&] { return v->view.browser.IsJsReady(); }));
    ASSERT_TRUE(eventually([&] { return v->view.browser.GetLoadProgress() == 100; }));
  }
}

}  // namespace qv_test
