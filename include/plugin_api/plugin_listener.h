#pragma once

// The host's listener interfaces that a plugin calls for one browser.
//
// plugrun hands one object implementing both interfaces to CreateBrowser. The
// plugin may call it from any of its threads until DestroyBrowser of that
// browser has returned; after that the object may be gone. Texts are
// zero-terminated UTF-16 and only read during the call.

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
