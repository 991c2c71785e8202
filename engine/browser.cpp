/*
 * Forwards a view's calls to the engine plugin that hosts its browser, addressed by browser id,
 * and to the script running inside the page. Apart from the address test and DestroyBrowser, the
 * methods first take the shared content data and return a neutral value when it or its provider is
 * missing. Load state is shared with the service listener and the content's worker thread, which
 * record navigations and completions, so loads are announced to that listener before the provider
 * starts them. Nodes from the caller's tree are translated to this engine's tree and sent to the
 * page as text routes; replies come back later through handlers that hold the data weakly.
 */
#include "engine/browser.h"

#include <gtk/gtk.h>

#include <stdexcept>

#include "engine/browser_content.h"
#include "engine/css_package.h"
#include "engine/embedding_window.h"
#include "engine/gtk_thread.h"
#include "engine/page_script.h"
#include "engine/plugin_provider.h"
#include "halcyne/halcyne_browser.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"
#include "halcyne/html/html_utils.h"

namespace qvengine {

namespace {

using data_ptr = std::shared_ptr<detail2::BrowserContentData>;
using guard = boost::lock_guard<boost::recursive_mutex>;

// The node's counterpart in the page's tree as this engine sees it, or null.
const html::HtmlNode* engine_counterpart(const html::HtmlNode* node, const PluginProvider* provider) {
  // A null provider is allowed here: engine_tree_target then falls back to the universal target.
  return node != nullptr ? node->counterpart(detail2::engine_tree_target(provider)) : nullptr;
}

// The route, in this engine's tree, of the first element at or below the
// node's counterpart; empty when there is none.
tools::module_wstring route_of(const html::HtmlNode* node, const PluginProvider* provider) {
  const html::HtmlNode* tag = html::utils::get_first_tag(engine_counterpart(node, provider));
  if (tag == nullptr) return tools::module_wstring();
  return html::utils::get_text_route(tag, false);
}

}  // namespace

Browser::Browser(std::shared_ptr<detail2::BrowserContent> c) : content(std::move(c)) {}

// Declares d as a strong reference, so the data outlives the rest of the call even if the content
// is released meanwhile. In void methods the argument is empty and the macro expands to a plain
// return. It takes no lock; methods that need one create the guard right after it.
#define QV_DATA_OR(neutral)                         \
  data_ptr d = content ? content->data() : nullptr; \
  if (!d || d->provider == nullptr) return neutral;

bool Browser::IsValid() const {
  QV_DATA_OR(false);
  return true;
}

int Browser::browser_id() const {
  QV_DATA_OR(-1);
  return d->browser_id;
}

void Browser::SetHalcyneBrowser(halcyne::HalcyneBrowser document) {
  QV_DATA_OR();
  guard g(d->lock);
  // Puts a new object in place instead of changing the old one, so a reply handler or the worker
  // that already copied the pointer keeps working on its own document.
  d->document = std::make_shared<halcyne::HalcyneBrowser>(std::move(document));
}

// Compares without regard to ASCII case. For "  JavaScript:x" start becomes 2, the 12 characters
// left cover the 11 of the scheme, and each capital is lowered before the comparison, so the
// result is true.
bool Browser::RunsInShownPage(const tools::module_wstring& url) {
  // Spaces and control characters before the scheme are no part of it.
  std::size_t start = 0;
  while (start < url.size() && url[start] <= u' ') ++start;
  static constexpr char16_t kScheme[] = u"javascript:";
  // The array's size counts the terminating zero, hence the minus one.
  const std::size_t length = sizeof kScheme / sizeof kScheme[0] - 1;
  // start never exceeds the size, so this unsigned subtraction cannot wrap.
  if (url.size() - start < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char16_t c = url[start + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

// OnLoadAsked has to come before load_uri. It clears the load state and marks a load as pending;
// run afterwards, it could wipe out the state of a navigation the engine had already reported.
void Browser::LoadUri(const tools::module_wstring& url) {
  QV_DATA_OR();
  guard g(d->lock);
  // A script address leaves the page and its load as they are.
  if (!RunsInShownPage(url)) d->service_listener->OnLoadAsked();
  d->provider->load_uri(url.c_str(), d->browser_id);
}

void Browser::SetPositionAndSize(const plugin_api::browser_rect& rect, bool repaint) {
  QV_DATA_OR();
  guard g(d->lock);
  d->provider->set_position_and_size(rect, repaint, d->browser_id);
}

void Browser::SetDocumentSizeLimits(int width, int height) {
  QV_DATA_OR();
  guard g(d->lock);
  d->provider->set_document_size_limits(width, height, d->browser_id);
}

void Browser::SetBaseBrowserOffset(int x, int y) {
  QV_DATA_OR();
  guard g(d->lock);
  d->provider->set_base_browser_offset(x, y, d->browser_id);
}

void Browser::Reload(bool flag) {
  QV_DATA_OR();
  guard g(d->lock);
  // Announced before the refresh for the same reason as in LoadUri: the page's next navigation
  // must find the load pending, not be erased by it.
  d->service_listener->OnLoadAsked();
  d->provider->refresh(flag, d->browser_id);
}

void Browser::Stop() {
  QV_DATA_OR();
  guard g(d->lock);
  d->provider->stop(d->browser_id);
  // A load state exists once a navigation was reported. Setting its progress to 100 reaches
  // GetLoadProgress when the worker next copies the value into progress_percent.
  if (auto state = d->current_load_state()) {
    state->progress.set_finished(true);
    state->progress.set_value(100.0f);
  } else {
    // Asked for and not yet under way: the engine keeps its page.
    d->service_listener->OnLoadStopped();
  }
}

void Browser::SetZoomLevel(float zoom) {
  QV_DATA_OR();
  guard g(d->lock);
  d->provider->set_zoom_level(zoom, d->browser_id);
}

// Changes are not queued: if the page script is not ready, the whole package is dropped. An entry
// without a node changes a style sheet, picked by index for an inline style block and by address
// otherwise; an entry with a node changes that element's inline style.
void Browser::UpdateCss(css::css_package package) {
  QV_DATA_OR();
  guard g(d->lock);
  if (!content->CanUseScript()) return;
  for (unsigned i = 0; i < package.size(); ++i) {
    const css::css_package::entry& e = package[i];
    tools::module_wstring statement;
    if (e.first.node == nullptr) {
      statement = e.first.sheet.is_inline_page_style()
                      ? page_script::change_style_block(
                            static_cast<unsigned>(e.first.sheet.inline_page_style_index()), e.second)
                      : page_script::change_style_sheet(e.first.sheet.stylesheet_uri(), e.second);
    } else {
      const html::HtmlNode* counterpart = engine_counterpart(e.first.node, d->provider);
      // A node unknown to this engine's tree skips only its own entry; the rest of the package is
      // still applied.
      if (counterpart == nullptr) continue;
      const tools::module_wstring route = html::utils::get_text_route(counterpart, false);
      statement = page_script::change_inline(route, e.second);
    }
    content->run_script(statement);
  }
}

// Does nothing when flag is true. A null node hides the outline, while a node that yields no route
// leaves the present outline untouched.
void Browser::MarkHtmlElement(const html::HtmlNode* node, bool flag) {
  QV_DATA_OR();
  guard g(d->lock);
  if (flag) return;
  if (node == nullptr) {
    if (content->CanUseScript()) content->run_script(page_script::kHideOutline);
    return;
  }
  const tools::module_wstring route = route_of(node, d->provider);
  if (route.empty()) return;
  if (content->CanUseScript()) content->run_script(page_script::draw_outline(route));
}

void Browser::HideInspectorMark() {
  QV_DATA_OR();
  guard g(d->lock);
  if (content->CanUseScript()) content->run_script(page_script::kHideInspectorMark);
}

void Browser::StartElementMarkingListening() {
  QV_DATA_OR();
  guard g(d->lock);
  // Takes d->lock a second time on this thread, which works only because the mutex is recursive.
  MarkHtmlElement(nullptr, false);
  // The worker's selection poll runs only while this is set, and reports the element picked in the
  // page to the listener.
  d->element_marking = true;
  if (content->CanUseScript()) content->run_script(page_script::kInspectorStart);
}

void Browser::StopElementMarkingListening() {
  QV_DATA_OR();
  guard g(d->lock);
  d->element_marking = false;
  if (content->CanUseScript()) content->run_script(page_script::kInspectorStop);
}

void Browser::SelectElementAt(int x, int y) const {
  QV_DATA_OR();
  if (!content->CanUseScript()) return;
  // The reply may arrive after the browser is gone. A strong reference in the handler would keep
  // the data alive until then; with a weak one a late answer is simply dropped.
  std::weak_ptr<detail2::BrowserContentData> weak = d;
  auto answer = [weak](const tools::module_wstring& route) {
    auto data = weak.lock();
    if (!data) return;
    std::shared_ptr<halcyne::HalcyneBrowser> document;
    {
      // The lock covers just the copy of the pointer, so the listener is called without it.
      guard g(data->lock);
      document = data->document;
    }
    if (!document) return;
    // Held through the call: a newer load may replace the page meanwhile.
    const html::MetaTree tree = document->get_meta_tree(detail2::engine_tree_target(data->provider));
    const html::HtmlNode* root = tree.root();
    if (root == nullptr) return;
    const html::HtmlNode* node = html::utils::get_node_from_path(root, route, false);
    if (node != nullptr) data->listener->OnElementSelected(node, 2);
  };
  answer(tools::module_wstring());
  d->provider->run_javascript(
      page_script::find_element_on_point(x, y),
      tools::ipc::make_cancellable_response_handler([answer](tools::ipc::imessage reply) {
        tools::module_wstring text;
        reply.read_wstring(text);
        answer(text);
      }),
      d->browser_id, false);
}

void Browser::RequestPageDimensions() const {
  // Passing false lets a plugin that supports it measure the page itself; if it answers 0 by 0,
  // the page script is asked instead.
  QV_DATA_OR();
  content->request_page_size(false);
}

void Browser::RequestLayoutInfo(const html::HtmlNode* node) const {
  QV_DATA_OR();
  guard g(d->lock);
  if (node == nullptr) throw std::invalid_argument("null HtmlNode pointer not allowed");
  const tools::module_wstring route = route_of(node, d->provider);
  // Without a route nothing is asked and the listener gets no call for this request.
  if (route.empty()) return;
  std::weak_ptr<detail2::BrowserContentData> weak = d;
  auto answer = [weak](const tools::module_wstring& text) {
    auto data = weak.lock();
    if (!data) return;
    box_model layout;
    // Text that does not parse as a box model is not reported. The listener receives a pointer to
    // a local variable, so it must copy what it wants to keep.
    if (page_script::read_box_model(text, layout)) data->listener->OnLayoutInfo(&layout);
  };
  answer(tools::module_wstring());
  d->provider->run_javascript(
      page_script::box_model_of(route),
      tools::ipc::make_cancellable_response_handler([answer](tools::ipc::imessage reply) {
        tools::module_wstring text;
        reply.read_wstring(text);
        answer(text);
      }),
      d->browser_id, false);
}

PluginListener* Browser::getListener() {
  QV_DATA_OR(nullptr);
  guard g(d->lock);
  // The pointer stays owned by the content data; it must not be deleted or kept beyond the
  // browser's life.
  return d->service_listener.get();
}

void Browser::DestroyBrowser() {
  // If this was the last reference, the content's destructor runs here: it waits for the repaint
  // fiber and joins the worker before the engine browser is destroyed. The call can therefore
  // block, and must not be made from the worker's own listener calls.
  content.reset();
}

int Browser::GetLoadProgress() const {
  QV_DATA_OR(0);
  guard g(d->lock);
  auto state = d->current_load_state();
  // Yields 0 between asking for a load and its navigation, since no load state exists then.
  // Otherwise it is the value the worker last stored, which may trail the real progress by a
  // cycle.
  return state ? state->progress_percent.load() : 0;
}

bool Browser::browserIsInternetExplorer() const {
  QV_DATA_OR(false);
  guard g(d->lock);
  return d->provider->flags().ie_version != 0.0f;
}

bool Browser::IsJsReady() const {
  QV_DATA_OR(false);
  return content->CanUseScript();
}

bool Browser::FocusTakesKeys() const {
  QV_DATA_OR(false);
  return content->FocusTakesKeys();
}

detail2::BrowserContent* Browser::GetContent() {
  QV_DATA_OR(nullptr);
  guard g(d->lock);
  return content.get();
}

PluginProvider* Browser::GetBrowserPlugin() const {
  QV_DATA_OR(nullptr);
  guard g(d->lock);
  return d->provider;
}

void Browser::ClipboardAction(plugin_api::clipboard_action::E action) {
  QV_DATA_OR();
  guard g(d->lock);
  d->provider->clipboard_action(action, d->browser_id);
}

void Browser::Set2dScrollingState(bool on) {
  QV_DATA_OR();
  guard g(d->lock);
  d->provider->set_2d_scrolling_state(on, d->browser_id);
}

bool Browser::EnablePluginScript(bool enable) {
  QV_DATA_OR(false);
  // Returns the previous setting. The worker reads it when it is about to inject the page script,
  // so switching it off does not remove a script that a page already has.
  return d->script_enabled.exchange(enable);
}

void Browser::SetFocus() {
  QV_DATA_OR();
  guard g(d->lock);
  // The plugin's window lives in the host: focus goes to the socket that
  // holds it, which passes it on over XEMBED. A socket takes the focus only
  // while it may (it is no stop of the owner's Tab chain), the way it claims
  // the focus itself when the plug asks for it.
  std::shared_ptr<IpEmbeddingWindow> window = d->provider->embedding_window_of(d->browser_id);
  // plugin_window is filled in when the plugin reports its browser ready; until then a focus
  // request is dropped. The task captures the shared window, which keeps it alive if the task is
  // posted to run later.
  if (window && d->plugin_window != 0)
    gtk_thread::run_or_post([window] {
      GtkWidget* socket = window->widget();
      if (socket == nullptr) return;
      const gboolean focusable = gtk_widget_get_can_focus(socket);
      gtk_widget_set_can_focus(socket, TRUE);
      gtk_widget_grab_focus(socket);
      gtk_widget_set_can_focus(socket, focusable);
    });
}

void Browser::ForceRepaint() {
  QV_DATA_OR();
  guard g(d->lock);
  d->provider->force_repaint(d->browser_id);
}

#undef QV_DATA_OR

}  // namespace qvengine
