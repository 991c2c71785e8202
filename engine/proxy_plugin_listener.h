#pragma once

// A listener that forwards every call to a target listener until it is
// detached; detaching is safe while other threads are forwarding.
//
//   auto proxy = std::make_shared<qvengine::ProxyPluginListener>(view_listener);
//   proxy->OnNavigate(u"http://example.test/", false);   // reaches view_listener
//   proxy->OnBrowserDestroyed();   // forwarded, then OnListenerDetach; detached
//   proxy->OnNavigate(u"http://example.test/", false);   // reaches nothing
//
// Forwarding holds the proxy's lock shared, so several threads forward at
// once and a forwarded call may re-enter the proxy on its own thread.
// OnBrowserDestroyed detaches: it takes the lock exclusively, which waits for
// every forward in progress, takes the target out, and then calls the
// target's OnBrowserDestroyed and OnListenerDetach outside the lock (so the
// target may call back into the engine). It must not be called on a thread
// that is inside a forwarded call of the same proxy (the lock refuses to turn
// shared ownership into exclusive ownership and throws std::logic_error).
//
// Starting a forward is a thread interruption point: a thread asked to stop
// leaves with boost::thread_interrupted before the target is called.
//
// OnListenerDetach called on a proxy is not forwarded. Destroying a proxy
// drops its reference to the target without calling it.

#include <memory>

#include "engine/engine_export.h"
#include "engine/plugin_listener.h"
#include "tools/recursive_shared_mutex.h"

namespace qvengine {

class QVENGINE_API ProxyPluginListener : public PluginListener {
 public:
  // An empty target is allowed; such a proxy forwards nothing.
  explicit ProxyPluginListener(std::shared_ptr<PluginListener> target);
  ~ProxyPluginListener() override;

  void OnNavigate(const char16_t* url, bool sameUrl) override;
  void OnDocumentComplete() override;
  void OnLoadStarted() override;
  void OnMouseButton(int button, int action, int x, int y) override;
  void OnBrowserReady() override;
  void OnBrowserDestroyed() override;
  void OnConsoleMessage(const char16_t* text) override;
  void OnElementSelected(const html::HtmlNode* node, int source) override;
  void OnPageSize(int width, int height) override;
  void OnLayoutInfo(const box_model* layout) override;
  void OnMouseWheel(int notches) override;
  void OnPan(int x, int y) override;
  void OnKeyEvent(std::uint32_t virtualKey, std::uint32_t flags) override;
  void XOnBrowserReady(void* handle) override;

 private:
  // Calls call(target) under shared ownership of lock_ when attached.
  template <class Call>
  void forward(Call&& call);

  std::shared_ptr<PluginListener> target_;
  tools::recursive_shared_mutex lock_;
};

}  // namespace qvengine
