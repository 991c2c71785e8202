// The cascade of the document engine on a 1 MiB page of Bootstrap markup
// linking the committed bootstrap.css and bootstrap-theme.css, against the
// plain parse of those two sheets (css::CssStyleSheet::create) measured in
// the same run. Each benchmark reports its shortest run against the
// shortest parse as "ratio_to_parse" (goals: the
// cascade of every element within 15x, every element's computed style
// within 30x, the first summary after the load within 1x, a summary right
// after a property edit within 0.1x) and the page's element count.
//
// A page of HTML's presentational attributes (the committed attributes
// page's body repeated to 256 KiB) is measured as well: the cascade of its
// every element against the cascade of the same page with those attributes
// renamed (so that none gives a style), alternately in one benchmark, as
// "ratio_to_no_attributes" (measured: 1.3x; elements whose attributes give
// other styles cannot share a cascade, and this page has a hundred such
// kinds of elements for every few hundred elements).
//
// A page written with design tokens (2,000 custom properties on :root, 5,000
// list items each setting one of its own in its style attribute, rules
// reading both through var()) is measured as well: every element's computed
// style against that of the same page with the values written out and no
// custom property, alternately in one benchmark, as "ratio_to_plain" (goal:
// within 3x; an element that sets one custom property must not pay for the
// page's two thousand).
//
// Every measured step starts from cold caches: a structure change of the
// model drops everything the engine had read or matched (as an edit of a
// selector would), except for the summary after an edit, which starts from
// the caches that edit leaves. What the process sets up once (the property
// table, the grammars, the user-agent sheet) is set up before measuring.

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "halcyne/core.h"
#include "halcyne/css/css_document_styles.h"
#include "halcyne/css/css_element_style.h"
#include "halcyne/css/css_style_engine.h"
#include "halcyne/halcyne_browser.h"
#include "halcyne/resource_loader.h"
#include "tools/utf_conversion.h"
#include "tools/windows_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

const std::string kFixtures = QV_CASCADE_FIXTURES;

class Listener : public halcyne::HalcyneEventListener {
 public:
  void on_load_finished() override { done(); }
  void on_load_failed(const tools::module_wstring&) override { done(); }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(60), [&] { return finished_; });
  }

 private:
  void done() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  bool finished_ = false;
};

std::vector<const html::HtmlNode*> elements_of(const html::HtmlNode* root) {
  std::vector<const html::HtmlNode*> out;
  std::vector<const html::HtmlNode*> stack{root};
  while (!stack.empty()) {
    const html::HtmlNode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    if (n->kind() == html::node_kind::element) out.push_back(n);
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back(*it);
  }
  return out;
}

// A loaded page of the attributes benchmark.
struct AttributePage {
  halcyne::HalcyneBrowser document;
  std::shared_ptr<css::CssDocumentStyles> styles;
  std::vector<const html::HtmlNode*> elements;

  void load(const std::string& path) {
    auto listener = boost::make_shared<Listener>();
    document.register_event_listener(listener);
    document.load_uri(tools::windows::utf8_to_utf16(halcyne::detail::file_uri_from_path(path)));
    listener->wait();
    styles = std::dynamic_pointer_cast<css::CssDocumentStyles>(document.get_css_manipulator());
    elements = elements_of(document.get_html_tree(html::UniversalConditionTarget));
    css::detail::StyleEngine& engine = styles->style_engine();
    engine.refresh();
    for (const html::HtmlNode* e : elements) engine.computed(e, u"screen");
  }
  // The cascade of every element from cold caches, in seconds.
  double cascade() {
    styles->get_style_sheets().front()->note_change(css::CssChange::structure);
    css::detail::StyleEngine& engine = styles->style_engine();
    engine.refresh();
    auto start = Clock::now();
    std::size_t applied = 0;
    for (const html::HtmlNode* e : elements) applied += engine.cascade(e, u"screen").winner_count;
    benchmark::DoNotOptimize(applied);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  // Every element's computed style from cold caches, in seconds.
  double computed() {
    styles->get_style_sheets().front()->note_change(css::CssChange::structure);
    css::detail::StyleEngine& engine = styles->style_engine();
    engine.refresh();
    auto start = Clock::now();
    for (const html::HtmlNode* e : elements) benchmark::DoNotOptimize(engine.computed(e, u"screen"));
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

// The design-token page, or with `plain` the same values written out.
std::string token_page(bool plain) {
  std::string text = "<!DOCTYPE html><html><head><style>:root {";
  if (!plain)
    for (int i = 0; i < 2000; ++i) text += " --token-" + std::to_string(i) + ": " + std::to_string(i) + "px;";
  text += plain ? " }\nli { padding: 5px; color: rgb(10, 20, 30) }"
                : " --ink: 10, 20, 30 }\nli { margin-left: calc(var(--i) * 1px); padding: var(--token-5); "
                  "color: rgb(var(--ink)) }";
  text += "</style></head><body><ul>";
  for (int i = 0; i < 5000; ++i) {
    const std::string n = std::to_string(i);
    text += plain ? "<li style=\"margin-left: " + n + "px\">" : "<li style=\"--i: " + n + "\">";
    text += "item " + n + "</li>";
  }
  return text + "</ul></body></html>";
}

// The attributes page's markup, repeated; with `renamed`, every
// presentational attribute's name gets a "data-" in front.
std::string attribute_page(bool renamed) {
  std::string page = read(kFixtures + "/pages/attributes.html");
  if (renamed) {
    static const std::regex names(
        "(\\s)(bgcolor|text|align|valign|type|border|cellpadding|cellspacing|width|height|nowrap|hspace|"
        "vspace|"
        "size|color|face|noshade|background|bordercolor|rules|frame|clear)(?=[\\s=>])");
    page = std::regex_replace(page, names, "$1data-$2");
  }
  const std::size_t body = page.find("<body");
  const std::size_t open_end = page.find('>', body) + 1;
  const std::size_t end = page.rfind("</body>");
  const std::string markup = page.substr(open_end, end - open_end);
  std::string text = page.substr(0, open_end);
  while (text.size() < (1u << 18)) text += markup;
  return text + "</body></html>";
}

// The page, its document and the time one parse of the two sheets takes.
struct Setup {
  boost::filesystem::path folder;
  halcyne::HalcyneBrowser document;
  std::shared_ptr<css::CssDocumentStyles> styles;
  std::vector<const html::HtmlNode*> elements;
  const html::HtmlNode* deep = nullptr;  // an element deep in the page
  tools::module_wstring bootstrap_text, theme_text;
  AttributePage with_attributes, without_attributes;
  AttributePage with_tokens, plain_values;

  Setup() {
    folder = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("qv-cascade-%%%%%%");
    boost::filesystem::create_directories(folder);
    const std::string bootstrap = read(kFixtures + "/bootstrap.css");
    const std::string theme = read(kFixtures + "/bootstrap-theme.css");
    std::ofstream(folder.string() + "/bootstrap.css", std::ios::binary) << bootstrap;
    std::ofstream(folder.string() + "/bootstrap-theme.css", std::ios::binary) << theme;
    // The components page's body, repeated to 1 MiB.
    std::string page = read(kFixtures + "/pages/bootstrap_components.html");
    std::size_t body = page.find("<body>") + 6;
    std::size_t end = page.rfind("</body>");
    std::string markup = page.substr(body, end - body);
    std::string text =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"bootstrap.css\">"
        "<link rel=\"stylesheet\" href=\"bootstrap-theme.css\"></head><body>";
    while (text.size() < (1u << 20)) text += markup;
    text += "</body></html>";
    std::ofstream(folder.string() + "/page.html", std::ios::binary) << text;

    tools::module_wstring temp = tools::windows::utf8_to_utf16(folder.string());
    halcyne::core::initialize_engine({temp, temp});
    auto listener = boost::make_shared<Listener>();
    document.register_event_listener(listener);
    document.load_uri(
        tools::windows::utf8_to_utf16(halcyne::detail::file_uri_from_path(folder.string() + "/page.html")));
    listener->wait();
    styles = std::dynamic_pointer_cast<css::CssDocumentStyles>(document.get_css_manipulator());
    std::vector<const html::HtmlNode*> stack{document.get_html_tree(html::UniversalConditionTarget)};
    while (!stack.empty()) {
      const html::HtmlNode* n = stack.back();
      stack.pop_back();
      if (!n) continue;
      if (n->kind() == html::node_kind::element) elements.push_back(n);
      for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back(*it);
    }
    // A menu entry of the first navigation bar: a dozen ancestors.
    for (const html::HtmlNode* e : elements) {
      const tools::module_wstring* cls = e->attribute(u"class");
      if (e->name() == u"a" && !cls && e->parent() && e->parent()->parent() &&
          e->parent()->parent()->attribute(u"class") &&
          *e->parent()->parent()->attribute(u"class") == u"dropdown-menu") {
        deep = e;
        break;
      }
    }
    bootstrap_text = tools::windows::utf8_to_utf16(bootstrap);
    theme_text = tools::windows::utf8_to_utf16(theme);
    for (int i = 0; i < 5; ++i) parse();
    // Once through every element first: what the process sets up once (the
    // property table, the grammars, the user-agent sheet) is not part of a
    // cascade.
    css::detail::StyleEngine& engine = styles->style_engine();
    engine.refresh();
    for (const html::HtmlNode* e : elements) engine.computed(e, u"screen");
    std::ofstream(folder.string() + "/attributes.html", std::ios::binary) << attribute_page(false);
    std::ofstream(folder.string() + "/renamed.html", std::ios::binary) << attribute_page(true);
    with_attributes.load(folder.string() + "/attributes.html");
    without_attributes.load(folder.string() + "/renamed.html");
    std::ofstream(folder.string() + "/tokens.html", std::ios::binary) << token_page(false);
    std::ofstream(folder.string() + "/plain.html", std::ios::binary) << token_page(true);
    with_tokens.load(folder.string() + "/tokens.html");
    plain_values.load(folder.string() + "/plain.html");
  }

  // The baseline, parsing both sheets: the time of one parse (the shortest
  // of three, to keep the machine's other work out of it).
  double parse() {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      auto start = Clock::now();
      auto s1 =
          css::CssStyleSheet::create(css::CssStyleSheetAddress(u"http://x/bootstrap.css"), bootstrap_text);
      auto s2 =
          css::CssStyleSheet::create(css::CssStyleSheetAddress(u"http://x/bootstrap-theme.css"), theme_text);
      benchmark::DoNotOptimize(s1);
      benchmark::DoNotOptimize(s2);
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
  }

  ~Setup() {
    styles.reset();
    with_attributes = AttributePage();
    without_attributes = AttributePage();
    with_tokens = AttributePage();
    plain_values = AttributePage();
    document = halcyne::HalcyneBrowser();
    halcyne::core::deinitialize_engine();
    boost::system::error_code ignored;
    boost::filesystem::remove_all(folder, ignored);
  }

  // Drops every cache of the engine, as a change of a selector would.
  void cold() {
    styles->get_style_sheets().front()->note_change(css::CssChange::structure);
    styles->style_engine().refresh();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Each benchmark's runs are set against parses measured right before and
// right after them, so that the ratio holds while the machine's load
// changes (a parse between runs would leave the caches cold for the next).
struct Measure {
  double shortest = 1e9;
  double baseline = 0;
  Measure() { baseline = setup().parse(); }
  void add(double seconds) { shortest = std::min(shortest, seconds); }
};

// The shortest run against the shortest parse: both as the machine's other
// work leaves them least disturbed.
void report(benchmark::State& state, Measure& m) {
  Setup& s = setup();
  const double parse = std::min(m.baseline, s.parse());
  state.counters["ratio_to_parse"] = m.shortest / parse;
  state.counters["elements"] = static_cast<double>(s.elements.size());
  state.counters["parse_ms"] = parse * 1000;
}

void BM_CascadeOfEveryElement(benchmark::State& state) {
  Setup& s = setup();
  Measure m;
  for (auto _ : state) {
    s.cold();
    auto start = Clock::now();
    css::detail::StyleEngine& engine = s.styles->style_engine();
    std::size_t applied = 0;
    for (const html::HtmlNode* e : s.elements) {
      // The matched rules in order with the states of their declarations
      // (which wins), as the cascade makes them.
      const css::detail::ElementCascade& cascade = engine.cascade(e, u"screen");
      applied += cascade.author_count;
      benchmark::DoNotOptimize(cascade.author_won);
    }
    benchmark::DoNotOptimize(applied);
    m.add(std::chrono::duration<double>(Clock::now() - start).count());
  }
  report(state, m);
}

void BM_ComputedStyleOfEveryElement(benchmark::State& state) {
  Setup& s = setup();
  Measure m;
  for (auto _ : state) {
    s.cold();
    auto start = Clock::now();
    css::detail::StyleEngine& engine = s.styles->style_engine();
    for (const html::HtmlNode* e : s.elements) benchmark::DoNotOptimize(engine.computed(e, u"screen"));
    m.add(std::chrono::duration<double>(Clock::now() - start).count());
  }
  report(state, m);
}

void BM_FirstSummaryAfterLoad(benchmark::State& state) {
  Setup& s = setup();
  Measure m;
  for (auto _ : state) {
    s.cold();
    auto start = Clock::now();
    auto style = s.styles->get_element_style(s.deep, u"screen");
    auto summary = style->get_summary(nullptr);
    benchmark::DoNotOptimize(summary);
    m.add(std::chrono::duration<double>(Clock::now() - start).count());
  }
  report(state, m);
}

void BM_SummaryAfterPropertyEdit(benchmark::State& state) {
  Setup& s = setup();
  auto style = s.styles->get_element_style(s.deep, u"screen");
  auto first = style->get_summary(nullptr);
  // A declaration of a rule the element matches.
  std::shared_ptr<css::CssProperty> property;
  for (std::size_t g = 0; g < first->group_count() && !property; ++g)
    for (const auto& rule : first->group(g).rules)
      if (!rule.is_inline_style && !rule.properties.empty()) {
        property = rule.properties.front().property;
        break;
      }
  const tools::module_wstring original = property->value();
  Measure m;
  bool flip = false;
  for (auto _ : state) {
    property->set_value(flip ? original : tools::module_wstring(u"1px"));
    flip = !flip;
    auto start = Clock::now();
    auto summary = style->get_summary(nullptr);
    benchmark::DoNotOptimize(summary);
    m.add(std::chrono::duration<double>(Clock::now() - start).count());
  }
  property->set_value(original);
  report(state, m);
}

// The attributes page's cascade against the same page without attribute
// styles, each run of one followed by a run of the other.
void BM_CascadeWithAttributeStyles(benchmark::State& state) {
  Setup& s = setup();
  double with = 1e9, without = 1e9;
  for (auto _ : state) {
    with = std::min(with, s.with_attributes.cascade());
    without = std::min(without, s.without_attributes.cascade());
  }
  state.counters["ratio_to_no_attributes"] = with / without;
  state.counters["elements"] = static_cast<double>(s.with_attributes.elements.size());
  state.counters["with_ms"] = with * 1000;
  state.counters["without_ms"] = without * 1000;
}

// The design-token page's computed styles against the plain page's, each
// run of one followed by a run of the other.
void BM_ComputedStyleWithDesignTokens(benchmark::State& state) {
  Setup& s = setup();
  double tokens = 1e9, plain = 1e9;
  for (auto _ : state) {
    tokens = std::min(tokens, s.with_tokens.computed());
    plain = std::min(plain, s.plain_values.computed());
  }
  state.counters["ratio_to_plain"] = tokens / plain;
  state.counters["elements"] = static_cast<double>(s.with_tokens.elements.size());
  state.counters["tokens_ms"] = tokens * 1000;
  state.counters["plain_ms"] = plain * 1000;
}

BENCHMARK(BM_CascadeOfEveryElement)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CascadeWithAttributeStyles)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputedStyleOfEveryElement)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputedStyleWithDesignTokens)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSummaryAfterLoad)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryAfterPropertyEdit)->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
