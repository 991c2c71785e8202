#pragma once

// The value a browser view holds for one embedded engine browser. Copies
// share the browser's content; the engine browser ends when the last copy
// goes. Every call on a facade that is not valid does nothing and returns a
// neutral value.
//
//   qvengine::Browser browser;
//   provider->create_browser(view_container, rect, view_listener, browser);
//   browser.LoadUri(u"http://example.test/");
//   browser.SetZoomLevel(1.5f);
//   browser.UpdateCss(package);              // once the page script answered
//   browser.DestroyBrowser();                // this copy lets go
//
// Texts inserted into page-script statements (routes, style-sheet
// addresses, CSS) are escaped as JavaScript string bodies.
//
// Threads: the user-interface thread.

#include <memory>

#include "engine/engine_export.h"
#include "engine/plugin_listener.h"
#include "plugin_api/plugin_types.h"
#include "tools/module_string.h"

namespace halcyne {
class HalcyneBrowser;
}
namespace css {
struct css_package;
}

namespace qvengine {

class PluginProvider;

namespace detail2 {
class BrowserContent;
}

class QVENGINE_API Browser {
 public:
  Browser() = default;
  explicit Browser(std::shared_ptr<detail2::BrowserContent> content);

  bool IsValid() const;
  // Whether loading url runs it in the page shown instead of going to a new
  // page (a "javascript:" address): no engine reports a navigation or a
  // completion for it, and LoadUri leaves the page's load state, loading or
  // complete, as it was.
  static bool RunsInShownPage(const tools::module_wstring& url);
  void SetHalcyneBrowser(halcyne::HalcyneBrowser document);
  void LoadUri(const tools::module_wstring& url);
  void SetPositionAndSize(const plugin_api::browser_rect& rect, bool repaint);
  void SetDocumentSizeLimits(int width, int height);
  void SetBaseBrowserOffset(int x, int y);
  void Reload(bool flag);
  void Stop();
  void SetZoomLevel(float zoom);
  void UpdateCss(css::css_package package);
  void MarkHtmlElement(const html::HtmlNode* node, bool flag);
  void HideInspectorMark();
  void StartElementMarkingListening();
  void StopElementMarkingListening();
  void SelectElementAt(int x, int y) const;
  void RequestPageDimensions() const;
  // Throws std::invalid_argument "null HtmlNode pointer not allowed" for a
  // null node on a valid facade.
  void RequestLayoutInfo(const html::HtmlNode* node) const;
  PluginListener* getListener();
  void DestroyBrowser();
  int GetLoadProgress() const;
  bool browserIsInternetExplorer() const;
  bool IsJsReady() const;
  // Whether the page's focus takes the scrolling keys itself, as the page
  // script last reported it; never asks the page.
  bool FocusTakesKeys() const;
  detail2::BrowserContent* GetContent();
  PluginProvider* GetBrowserPlugin() const;
  void ClipboardAction(plugin_api::clipboard_action::E action);
  void Set2dScrollingState(bool on);
  bool EnablePluginScript(bool enable);
  void SetFocus();
  void ForceRepaint();
  tools::module_wstring DebugGetUniqueIdentifier() const { return tools::module_wstring(); }

  // The browser id; -1 when not valid.
  int browser_id() const;

 private:
  void ensure_valid() const { (void)IsValid(); }
  std::shared_ptr<detail2::BrowserContent> content;
};

}  // namespace qvengine
