#pragma once

// The host's listener interfaces that a plugin calls for one browser.
//
// plugrun hands one object implementing both interfaces to CreateBrowser. The
// plugin may call it from any of its threads until DestroyBrowser of that
// browser has returned; after that the object may be gone. Texts are
// zero-terminated UTF-16 and only read during the call.
//
// Loads and their numbers: a plugin numbers the loads of each browser from
// 1 up, in the order they begin (those asked of it by LoadUri and Reload and
// those the page begins itself), and reports a load's navigation (its
// document exists) and its end (finished, failed or stopped, with or without
// a document of its own) with the load's number, through OnNavigateOfLoad
// and OnDocumentCompleteOfLoad: so a late end of a load that another one
// replaced is never taken for the end of that other. A plugin built before
// the numbers reports through OnNavigate and OnDocumentComplete, which
// carry none.
//
// New operations go at the end of the table only, so that a plugin built
// against an earlier table still finds every slot it calls where it was.

namespace plugin_api {

class IPluginListenerApi {
 public:
  // Slot order is part of the interface.
  virtual void OnNavigate(const char16_t* url) = 0;
  virtual void OnDocumentComplete() = 0;
  // button: 0 left, 1 right, 2 middle; action: 0 down, 1 up.
  virtual void OnMouseButton(int button, int action, int x, int y) = 0;
  // windowHandle: the X11 window id of the browser's window (it goes on the
  // wire in event browser_ready); 0 when there is no display.
  virtual void OnBrowserReady(int windowHandle) = 0;
  virtual void OnBrowserDestroyed() = 0;
  virtual void OnConsoleMessage(const char16_t* text) = 0;
  virtual ~IPluginListenerApi() = default;
  // load: the load's number, never 0.
  virtual void OnNavigateOfLoad(const char16_t* url, unsigned load) = 0;
  virtual void OnDocumentCompleteOfLoad(unsigned load) = 0;
};

class IBrowserIdListener {
 public:
  // The plugin's own handle of the browser; the host passes it back to every
  // entry point for that browser. Call it before any other report.
  virtual void set_instance_id(int handle) = 0;

 protected:
  ~IBrowserIdListener() = default;
};

}  // namespace plugin_api
