#pragma once

// An engine-browser listener that does nothing with any event: tests and
// benchmarks derive from it and override only the events they look at.
//
//   struct ready_listener : qv_test::quiet_listener {
//     void OnBrowserReady() override { ready = true; }
//     bool ready = false;
//   };

#include <cstdint>

#include "engine/plugin_listener.h"

namespace qv_test {

struct quiet_listener : qvengine::PluginListener {
  void OnNavigate(const char16_t*, bool) override {}
  void OnDocumentComplete() override {}
  void OnLoadStarted() override {}
  void OnMouseButton(int, int, int, int) override {}
  void OnBrowserReady() override {}
  void OnBrowserDestroyed() override {}
  void OnConsoleMessage(const char16_t*) override {}
  void OnElementSelected(const html::HtmlNode*, int) override {}
  void OnPageSize(int, int) override {}
  void OnLayoutInfo(const qvengine::box_model*) override {}
  void OnMouseWheel(int) override {}
  void OnPan(int, int) override {}
  void OnKeyEvent(std::uint32_t, std::uint32_t) override {}
};

}  // namespace qv_test
