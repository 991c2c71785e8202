#pragma once

// Runs the committed fixture pages through the real WebKit engine (the
// plugin manager with only webkit.so, the real plugrun, a 1280 x 1024
// browser embedded in a window of this process) and through a
// halcyne::HalcyneBrowser, and collects for each page what both make of it:
//   - every complex selector of every sheet: the elements
//     document.querySelectorAll returns against the elements the engine's
//     selector matching finds;
//   - for every element (paired in document order) and every longhand of the
//     property table: getComputedStyle's text against the engine's computed
//     value under "screen";
//   - for every element, the custom properties getComputedStyle enumerates
//     (after the longhands) with their values, against the engine's.
// Shared by the agreement test (which fails on a claimed property's
// disagreement) and the agreement report of `make bench`.
//
// This thread must be the GTK thread: every wait pumps the default main
// context. Pages come from a server on 127.0.0.1 that serves the fixture
// folder with the right content types.

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

// Before the windows helpers, whose detail namespace hides the task queue's.
#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/browser_content.h"
#include "engine/engine_initialization.h"
#include "engine/page_script.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "halcyne/core.h"
#include "halcyne/css/css_document_styles.h"
#include "halcyne/css/css_style_engine.h"
#include "halcyne/halcyne_browser.h"
#include "halcyne/html/html_utils.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/halcyne/test_http_server.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/gtk_pump.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

#include <gtk/gtk.h>

namespace qv_css_agreement {

using namespace std::chrono_literals;

// The pages, below tests/halcyne/css/fixtures/.
inline const std::vector<std::string>& fixture_pages() {
  static const std::vector<std::string> pages = {"pages/bootstrap_components.html",
                                                 "pages/jquery_ui_widgets.html",
                                                 "pages/selectors.html",
                                                 "pages/selectors_quirks.html",
                                                 "pages/cascade.html",
                                                 "pages/media.html",
                                                 "pages/computed.html",
                                                 "pages/attributes.html",
                                                 "pages/attributes_body.html",
                                                 "pages/declarations.html",
                                                 "pages/supports.html",
                                                 "pages/recovery.html",
                                                 "pages/quirks_values.html",
                                                 "pages/custom_properties.html",
                                                 "pages/modern_colors.html",
                                                 "pages/logical_properties.html",
                                                 "pages/nesting.html",
                                                 "pages/scope_container.html"};
  return pages;
}

struct SelectorCase {
  std::string text;
  bool our_valid = false;
  bool their_valid = false;
  std::vector<int> ours;
  std::vector<int> theirs;
};

struct ElementRow {
  std::string route;
  std::string our_tag;
  std::string their_tag;
  std::vector<std::string> ours;    // by property, as `properties`
  std::vector<std::string> theirs;  // by property
  std::vector<bool> compared;       // the property is claimed for this element's value
  // The custom properties getComputedStyle enumerates, in name order, as
  // "--name: value" joined by U+0001: always claimed.
  std::string our_custom;
  std::string their_custom;
};

struct PageResult {
  std::string page;
  std::string error;  // why the page could not be compared, empty when it was
  std::vector<SelectorCase> selectors;
  std::vector<std::string> properties;
  std::vector<ElementRow> elements;
};

inline std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (c == separator) {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  out.push_back(current);
  return out;
}

// Every element of a tree in document order.
inline std::vector<const html::HtmlNode*> elements_of(const html::HtmlNode* root) {
  std::vector<const html::HtmlNode*> out;
  std::vector<const html::HtmlNode*> stack{root};
  while (!stack.empty()) {
    const html::HtmlNode* node = stack.back();
    stack.pop_back();
    if (!node) continue;
    if (node->kind() == html::node_kind::element) out.push_back(node);
    for (auto it = node->children().rbegin(); it != node->children().rend(); ++it) stack.push_back(*it);
  }
  return out;
}

class FinishListener : public halcyne::HalcyneEventListener {
 public:
  void on_load_finished() override { done_ = 1; }
  void on_load_failed(const tools::module_wstring&) override { done_ = 2; }
  int done() const { return done_.load(); }

 private:
  std::atomic<int> done_{0};
};

class WebKitAgreement {
 public:
  // Starts the server, the engine library's plugin manager with webkit.so and
  // one browser of 1280 x 1024; false (with the reason) when that fails.
  bool start(std::string& error) {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    if (!gtk_init_check(nullptr, nullptr)) {
      error = "no display";
      return false;
    }
    serve_fixtures(std::string(QV_TEST_SOURCE_DIR) + "/halcyne/css/fixtures", "");
    install_ = std::make_unique<qv_test::install_folder>("webkit.so");
    if (!qvengine::detail::read_page_script(u"" QV_OUTPUT_DIR,
                                            qvengine::get_global_application_settings().page_script)) {
      error = "the page script could not be read";
      return false;
    }
    qvengine::plugin_manager_environment environment = qv_test::install_folder::environment();
    // The collecting script reads every property of every element: on a
    // large page and a busy machine it runs for seconds, far beyond the
    // views' wait for a page-script answer.
    environment.content.script_wait = std::chrono::seconds(60);
    manager_ = std::make_unique<qvengine::IpPluginManager>(environment);
    unsigned invalid = 0;
    manager_->LoadPlugins(tools::module_vector<tools::module_wstring>(), &invalid, 1);
    if (manager_->browser_plugins().size() != 1) {
      error = "the WebKit plugin did not load";
      return false;
    }
    provider_ = manager_->browser_plugins().at(0).get();
    top_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(top_), 1280, 1024);
    gtk_widget_show_all(top_);
    if (!qv_test::pump_until([this] { return gtk_widget_get_mapped(top_); })) {
      error = "the window was not shown";
      return false;
    }
    listener_ = std::make_shared<qv_test::recording_listener>();
    browser_ = std::make_unique<qvengine::Browser>();
    provider_->create_browser(top_, {0, 0, 1280, 1024}, listener_, *browser_);
    if (!browser_->IsValid() ||
        !qv_test::pump_until([this] { return listener_->wait_for("ready window", 1, 0ms); }, 60s)) {
      error = "the WebKit browser did not start";
      return false;
    }
    tools::module_wstring folder = tools::windows::utf8_to_utf16(temp_.path().string());
    halcyne::core::initialize_engine({folder, folder});
    engine_started_ = true;
    return true;
  }

  void stop() {
    if (browser_) browser_->DestroyBrowser();
    if (manager_) manager_->ReleasePlugins();
    if (top_) gtk_widget_destroy(top_);
    top_ = nullptr;
    qv_test::pump_until([] { return false; }, 50ms);
    browser_.reset();
    manager_.reset();
    install_.reset();
    if (engine_started_) halcyne::core::deinitialize_engine();
    engine_started_ = false;
  }

  ~WebKitAgreement() { stop(); }

  std::string url(const std::string& page) const { return server_.url("/" + page); }

  // zoom: the page zoom both sides lay the page out at (the browser's
  // 1280 x 1024 device pixels are 1280 / zoom x 1024 / zoom CSS pixels).
  PageResult run(const std::string& page, double zoom = 1) {
    PageResult result;
    result.page = page;
    const std::string address = url(page);
    // WebKit's side.
    browser_->SetZoomLevel(static_cast<float>(zoom));
    const std::size_t completions = listener_->count("complete");
    browser_->LoadUri(tools::windows::utf8_to_utf16(address));
    if (!qv_test::pump_until([&] { return listener_->count("complete") > completions; }, 30s)) {
      result.error = "WebKit did not complete the page";
      return result;
    }
    // The engine's side.
    halcyne::HalcyneBrowser document;
    auto finished = boost::make_shared<FinishListener>();
    document.register_event_listener(finished);
    document.set_viewport(
        {css::CssViewport::kDefaultWidth / zoom, css::CssViewport::kDefaultHeight / zoom, zoom});
    document.load_uri(tools::windows::utf8_to_utf16(address));
    if (!qv_test::pump_until([&] { return finished->done() != 0; }, 30s) || finished->done() != 1) {
      result.error = "the document engine did not load the page";
      return result;
    }
    auto styles = std::dynamic_pointer_cast<css::CssDocumentStyles>(document.get_css_manipulator());
    const html::HtmlNode* root = document.get_html_tree(html::UniversalConditionTarget);
    if (!styles || !root) {
      result.error = "the document has no trees";
      return result;
    }
    css::detail::StyleEngine& engine = styles->style_engine();
    engine.refresh();
    const std::vector<const html::HtmlNode*> elements = elements_of(root);

    // Every complex selector of the page's sheets, once.
    std::vector<std::string> selector_texts;
    std::set<std::string> seen;
    for (const css::detail::RuleEntry& entry : engine.rules()) {
      if (entry.user_agent || !entry.selector_list().valid()) continue;
      for (std::size_t i = 0; i < entry.selector_list().size(); ++i) {
        if (entry.selector_list().never_matches(i)) continue;
        std::string text = qv_test::narrow(entry.selector_list().text(i));
        if (seen.insert(text).second) selector_texts.push_back(text);
      }
    }
    for (const css::detail::PropertyInfo& info : css::detail::property_table())
      if (!info.is_shorthand()) result.properties.push_back(qv_test::narrow(info.name));

    std::string script = "return (function () {\nvar sels = [";
    for (std::size_t i = 0; i < selector_texts.size(); ++i)
      script += (i ? "," : "") + json_string(selector_texts[i]);
    script += "];\nvar props = [";
    for (std::size_t i = 0; i < result.properties.size(); ++i)
      script += (i ? "," : "") + json_string(result.properties[i]);
    script += R"JS(];
var all = document.querySelectorAll('*');
var index = new Map();
for (var i = 0; i < all.length; i++) index.set(all[i], i);
var lines = [String(all.length)];
for (var s of sels) {
  var r;
  try { r = Array.from(document.querySelectorAll(s), function (e) { return index.get(e); }).join(','); }
  catch (e) { r = '!'; }
  lines.push(r);
}
for (var e of all) {
  var cs = getComputedStyle(e);
  var v = [e.localName];
  for (var p of props) v.push(cs.getPropertyValue(p).replace(/[\t\n]/g, ' '));
  var custom = [];
  for (var k = 0; k < cs.length; k++)
    if (cs[k].startsWith('--')) custom.push(cs[k]);
  custom.sort();
  v.push(custom.map(function (n) { return n + ': ' + cs.getPropertyValue(n).replace(/[\t\n]/g, ' '); })
             .join('\u0001'));
  lines.push(v.join('\t'));
}
window.__qvAgreement = lines.join('\n');
return String(window.__qvAgreement.length);
})();)JS";
    const std::string length_text = ask(script);
    const std::size_t length = std::strtoul(length_text.c_str(), nullptr, 10);
    if (length == 0) {
      result.error = "WebKit gave no answer to the collecting script";
      return result;
    }
    // Read back in slices, so that no single answer is large.
    std::string answer;
    const std::size_t slice = 1 << 16;
    for (std::size_t at = 0; at < length; at += slice) {
      std::string part = ask("return window.__qvAgreement.substr(" + std::to_string(at) + ", " +
                             std::to_string(slice) + ");");
      if (part.empty()) break;
      answer += part;
    }
    std::vector<std::string> lines = split(answer, '\n');
    if (lines.size() != 1 + selector_texts.size() + std::strtoul(lines[0].c_str(), nullptr, 10)) {
      result.error = "the collected text is incomplete";
      return result;
    }
    const std::size_t their_count = std::strtoul(lines[0].c_str(), nullptr, 10);
    if (their_count != elements.size()) {
      result.error = "WebKit has " + std::to_string(their_count) + " elements, the engine " +
                     std::to_string(elements.size());
      return result;
    }

    css::detail::ElementCache cache;
    for (std::size_t s = 0; s < selector_texts.size(); ++s) {
      SelectorCase c;
      c.text = selector_texts[s];
      const std::string& line = lines[1 + s];
      c.their_valid = line != "!";
      if (c.their_valid && !line.empty())
        for (const std::string& n : split(line, ',')) c.theirs.push_back(std::atoi(n.c_str()));
      css::detail::SelectorList list =
          css::detail::SelectorList::parse(tools::windows::utf8_to_utf16(c.text).c_str());
      c.our_valid = list.valid();
      if (c.our_valid)
        for (std::size_t e = 0; e < elements.size(); ++e)
          if (list.matches(elements[e], cache)) c.ours.push_back(static_cast<int>(e));
      result.selectors.push_back(std::move(c));
    }

    const auto& table = css::detail::property_table();
    // The longhands whose value for an element the engine cannot know: set
    // by a rule whose container query depends on layout, or inherited from
    // such a value. The engine claims none of them.
    std::map<const html::HtmlNode*, std::set<int>> undecided;
    for (std::size_t e = 0; e < elements.size(); ++e) {
      std::set<int>& open = undecided[elements[e]];
      auto parent = undecided.find(elements[e]->parent());
      if (parent != undecided.end())
        for (int property : parent->second)
          if (table[property].inherited) open.insert(property);
      const css::detail::ElementCascade& cascade = engine.cascade(elements[e], u"screen");
      for (std::uint32_t r = 0; r < cascade.author_count; ++r) {
        if (!cascade.author[r].depends_on_layout) continue;
        for (const css::detail::CompiledDeclaration& d : cascade.author_compiled[r]->declarations)
          for (const auto& longhand : d.longhands) open.insert(longhand->property);
      }
    }
    for (std::size_t e = 0; e < elements.size(); ++e) {
      ElementRow row;
      row.route = qv_test::narrow(html::utils::get_text_route(elements[e], false));
      row.our_tag = qv_test::narrow(elements[e]->name());
      std::vector<std::string> theirs = split(lines[1 + selector_texts.size() + e], '\t');
      row.their_tag = theirs.empty() ? "" : theirs[0];
      const css::detail::ComputedStyle& computed = engine.computed(elements[e], u"screen");
      std::size_t p = 0;
      for (const css::detail::PropertyInfo& info : table) {
        if (info.is_shorthand()) continue;
        const std::u16string* value = computed.value(info.index);
        row.ours.push_back(value ? qv_test::narrow(*value) : "");
        row.theirs.push_back(p + 1 < theirs.size() ? theirs[p + 1] : "");
        bool compared =
            (info.claim == css::detail::Claim::always ||
             (info.claim == css::detail::Claim::absolute_lengths && computed.is_absolute(info.index))) &&
            undecided[elements[e]].count(info.index) == 0;
        row.compared.push_back(compared);
        ++p;
      }
      row.their_custom = p + 1 < theirs.size() ? theirs[p + 1] : "";
      if (computed.custom)
        for (const auto& custom : computed.custom->items())
          row.our_custom += (row.our_custom.empty() ? "" : "\x01") + qv_test::narrow(custom.name) + ": " +
                            qv_test::narrow(custom.value);
      result.elements.push_back(std::move(row));
    }
    return result;
  }

 private:
  std::string ask(const std::string& script) {
    return qv_test::narrow(
        browser_->GetContent()->run_script_and_wait(tools::windows::utf8_to_utf16(script)));
  }

  void serve_fixtures(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string path = folder + "/" + name;
      if (entry->d_type == DT_DIR) {
        serve_fixtures(path, prefix + name + "/");
        continue;
      }
      std::ifstream file(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      halcyne_test::TestHttpServer::Response response;
      response.body = bytes.str();
      const bool css = name.size() > 4 && name.compare(name.size() - 4, 4, ".css") == 0;
      response.content_type = css ? "text/css" : "text/html";
      server_.set("/" + prefix + name, response);
    }
    closedir(dir);
  }

  halcyne_test::TestHttpServer server_;
  qv_test::temp_dir temp_;
  std::unique_ptr<qv_test::install_folder> install_;
  std::unique_ptr<qvengine::IpPluginManager> manager_;
  qvengine::PluginProvider* provider_ = nullptr;
  GtkWidget* top_ = nullptr;
  std::shared_ptr<qv_test::recording_listener> listener_;
  std::unique_ptr<qvengine::Browser> browser_;
  bool engine_started_ = false;
};

}  // namespace qv_css_agreement
