#pragma once
// What the tests of the lists' broadcasts to real engines share, without a
// display: fake browser views holding real facades of test engines, opened
// all at once with a page loaded in each until its page script answers.
// Each engine's journal tells its browsers apart by the width they were
// created with. The document for the node calls is loaded with
// tests/halcyne/document_load_waiter.h.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/workspaces/context.h"
#include "engine/plugin_provider.h"
#include "halcyne/halcyne_browser.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/engine/browser_test_support.h"
#include "tests/halcyne/document_load_waiter.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace qv_test {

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
  for (const auto& entry : views) {
    // A lambda captures the view's pointer, not a structured binding (which
    // C++17 does not let it capture).
    engine_view* v = entry.first;
    ASSERT_TRUE(v->listener->wait_for("complete"));
    ASSERT_TRUE(eventually([&] { return v->view.browser.IsJsReady(); }));
    ASSERT_TRUE(eventually([&] { return v->view.browser.GetLoadProgress() == 100; }));
  }
}

}  // namespace qv_test
