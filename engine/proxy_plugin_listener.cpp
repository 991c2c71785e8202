/*
 * Passes listener calls to one target by wrapping each in a small callable that forward runs while
 * it holds the accessor on target_. OnBrowserDestroyed works differently: it empties target_ under
 * the exclusive level of the same lock_ and makes its own calls afterwards. The null check in
 * forward is what turns later calls into no-ops.
 */
#include "engine/proxy_plugin_listener.h"

#include <utility>

#include <boost/thread/thread.hpp>

#include "tools/lock_sentries.h"
#include "tools/shared_resource.h"

namespace qvengine {

ProxyPluginListener::ProxyPluginListener(std::shared_ptr<PluginListener> target)
    : target_(std::move(target)) {}

ProxyPluginListener::~ProxyPluginListener() = default;

// The template body can live in this .cpp because the member is private and its uses are all
// below. The callables capture by reference, which holds because call runs before forward returns.
template <class Call>
void ProxyPluginListener::forward(Call&& call) {
  auto sentry = tools::detail::make_universal_sentry(
      tools::detail::shared_sentry<tools::recursive_shared_mutex>(lock_));
  tools::exclusive_accessor<std::shared_ptr<PluginListener>> access(std::move(sentry), &target_);
  // The accessor gives the lock back when this leaves, also by interruption
  // or by an exception of the target.
  boost::this_thread::interruption_point();
  // The target runs while access still exists, so OnBrowserDestroyed cannot take target_ away in
  // the middle of a call.
  if (*access) call(**access);
}

void ProxyPluginListener::OnNavigate(const char16_t* url, bool sameUrl) {
  forward([&](PluginListener& t) { t.OnNavigate(url, sameUrl); });
}
void ProxyPluginListener::OnDocumentComplete() {
  forward([](PluginListener& t) { t.OnDocumentComplete(); });
}
void ProxyPluginListener::OnLoadStarted() {
  forward([](PluginListener& t) { t.OnLoadStarted(); });
}
void ProxyPluginListener::OnMouseButton(int button, int action, int x, int y) {
  forward([&](PluginListener& t) { t.OnMouseButton(button, action, x, y); });
}
void ProxyPluginListener::OnBrowserReady() {
  forward([](PluginListener& t) { t.OnBrowserReady(); });
}
void ProxyPluginListener::OnConsoleMessage(const char16_t* text) {
  forward([&](PluginListener& t) { t.OnConsoleMessage(text); });
}
void ProxyPluginListener::OnElementSelected(const html::HtmlNode* node, int source) {
  forward([&](PluginListener& t) { t.OnElementSelected(node, source); });
}
void ProxyPluginListener::OnPageSize(int width, int height) {
  forward([&](PluginListener& t) { t.OnPageSize(width, height); });
}
void ProxyPluginListener::OnLayoutInfo(const box_model* layout) {
  forward([&](PluginListener& t) { t.OnLayoutInfo(layout); });
}
void ProxyPluginListener::OnMouseWheel(int notches) {
  forward([&](PluginListener& t) { t.OnMouseWheel(notches); });
}
void ProxyPluginListener::OnPan(int x, int y) {
  forward([&](PluginListener& t) { t.OnPan(x, y); });
}
void ProxyPluginListener::OnKeyEvent(std::uint32_t virtualKey, std::uint32_t flags) {
  forward([&](PluginListener& t) { t.OnKeyEvent(virtualKey, flags); });
}
void ProxyPluginListener::XOnBrowserReady(void* handle) {
  forward([&](PluginListener& t) { t.XOnBrowserReady(handle); });
}

void ProxyPluginListener::OnBrowserDestroyed() {
  std::shared_ptr<PluginListener> detached;
  lock_.lock();
  // Swapping leaves target_ null, so of several calls to OnBrowserDestroyed just one gets the
  // target and notifies it. The local reference also keeps the target alive through both calls
  // below.
  detached.swap(target_);
  lock_.unlock(tools::recursive_shared_mutex::exclusive_level);
  if (detached) {
    detached->OnBrowserDestroyed();
    detached->OnListenerDetach();
  }
}

}  // namespace qvengine
