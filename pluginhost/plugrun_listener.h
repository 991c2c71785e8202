#pragma once

// PlugRunListener: the listener the host hands to CreateBrowser for one
// browser. It turns the plugin's reports into events on the host's channel
// (browser_ready, browser_destroyed, navigate, document_complete,
// console_message, mouse_button), always with the engine's browser id, and
// keeps the record's handle and state. Navigations and completions carry
// the plugin's load number, 0 from a plugin that numbers none.
//
// Threads: the plugin may call it from any thread until its DestroyBrowser
// of the browser returned; it takes no lock of the host. Navigation,
// completion and console lines of a closing browser are dropped.

#include "plugin_api/plugin_listener.h"

namespace pluginhost {

struct PluginBrowser;

class PlugRunListener final : public plugin_api::IPluginListenerApi, public plugin_api::IBrowserIdListener {
 public:
  explicit PlugRunListener(PluginBrowser& browser) : browser_(browser) {}

  void OnNavigate(const char16_t* url) override;
  void OnDocumentComplete() override;
  void OnMouseButton(int button, int action, int x, int y) override;
  void OnBrowserReady(int windowHandle) override;
  void OnBrowserDestroyed() override;
  void OnConsoleMessage(const char16_t* text) override;
  void OnNavigateOfLoad(const char16_t* url, unsigned load) override;
  void OnDocumentCompleteOfLoad(unsigned load) override;
  void set_instance_id(int handle) override;

 private:
  PluginBrowser& browser_;
};

}  // namespace pluginhost
