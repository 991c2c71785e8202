// The facade's calls that take or give nodes of the page's document, end to
// end: a real document of the document engine, loaded from a fixture page
// and handed to a browser of the test engine in the real plugrun. Routes
// sent to the page are those of the nodes in the tree this engine sees;
// the page's answers (boxes, elements at a point, selections) come back as
// layout records and as the document's own nodes.

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/css_package.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "halcyne/core.h"
#include "halcyne/halcyne_browser.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_utils.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/engine/browser_test_support.h"
#include "tests/halcyne/document_load_waiter.h"
#include "tests/halcyne/halcyne_test_support.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using halcyne_test::find_by_id;
using qv_test::install_folder;
using qv_test::journal;
using qv_test::sync;

std::string fixture(const std::string& name) {
  return std::string(QV_TEST_SOURCE_DIR) + "/engine/fixtures/" + name;
}

// Records layout records whole and the nodes of selections.
class document_listener : public qv_test::recording_listener {
 public:
  void OnElementSelected(const html::HtmlNode* node, int source) override {
    {
      std::lock_guard<std::mutex> g(lock_);
      selections_.emplace_back(node, source);
    }
    recording_listener::OnElementSelected(node, source);
  }
  void OnLayoutInfo(const qvengine::box_model* m) override {
    const auto four = [](const qvengine::box_edges& s) {
      return std::to_string(s.top) + " " + std::to_string(s.right) + " " + std::to_string(s.bottom) + " " +
             std::to_string(s.left);
    };
    {
      std::lock_guard<std::mutex> g(lock_);
      layouts_.push_back(std::to_string(m->content_width) + " " + std::to_string(m->content_height) +
                         " offset " + std::to_string(m->offset_left) + " " + std::to_string(m->offset_top) +
                         " margin " + four(m->margin) + " padding " + four(m->padding) + " border " +
                         four(m->border));
    }
    recording_listener::OnLayoutInfo(m);
  }
  std::vector<std::pair<const html::HtmlNode*, int>> selections() const {
    std::lock_guard<std::mutex> g(lock_);
    return selections_;
  }
  std::vector<std::string> layouts() const {
    std::lock_guard<std::mutex> g(lock_);
    return layouts_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<const html::HtmlNode*, int>> selections_;
  std::vector<std::string> layouts_;
};

class BrowserDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    halcyne::core::HalcyneInitializationSettings start;
    start.user_folder = qv_test::wide(temp_.path().string());
    start.temp_folder = qv_test::wide(temp_.path().string());
    halcyne::core::initialize_engine(start);
    qvengine::get_global_application_settings().page_script = u"/* page script */ 'OK';";
  }
  void TearDown() override {
    browser_.DestroyBrowser();
    document_ = halcyne::HalcyneBrowser();
    qvengine::get_global_application_settings().page_script.clear();
    if (manager_) manager_->ReleasePlugins();
    manager_.reset();
    halcyne::core::deinitialize_engine();
  }

  // Starts the engine, makes a browser, loads a page into it and waits
  // until its page script is ready (unless the engine is told to refuse it),
  // then loads page into the document and hands it to the browser, as a
  // browser view does.
  void open(const std::string& page, const std::string& entry = "name=T\n") {
    install_folder::set_entries({entry});
    manager_ = std::make_unique<qvengine::IpPluginManager>(install_folder::environment());
    unsigned invalid = 0;
    manager_->LoadPlugins(tools::module_vector<tools::module_wstring>(), &invalid, 1);
    ASSERT_EQ(manager_->browser_plugins().size(), 1u);
    provider_ = manager_->browser_plugins().at(0).get();
    ASSERT_NE(provider_->condition_target(), nullptr);

    listener_ = std::make_shared<document_listener>();
    provider_->create_browser(nullptr, {0, 0, 640, 480}, listener_, browser_);
    ASSERT_TRUE(listener_->wait_for("ready null"));
    browser_.LoadUri(u"http://a.test/");
    ASSERT_TRUE(listener_->wait_for("complete"));

    ASSERT_EQ(qv_test::load_document(document_, fixture(page)), "finished");
    browser_.SetHalcyneBrowser(document_);
  }

  // The element with the id in the tree the user interface shows.
  const html::HtmlNode* shown(const std::string& id) const {
    const html::HtmlNode* node = find_by_id(document_.get_html_tree(html::UniversalConditionTarget), id);
    EXPECT_NE(node, nullptr) << id;
    return node;
  }
  // The element with the id in the tree this engine sees.
  const html::HtmlNode* seen(const std::string& id) const {
    const html::HtmlNode* node = find_by_id(document_.get_html_tree(*provider_->condition_target()), id);
    EXPECT_NE(node, nullptr) << id;
    return node;
  }

  // The page-script statements that a call sends (the barrier's own left out).
  std::vector<std::string> statements_of(const std::function<void()>& call) {
    qv_test::clear_journal(*provider_);
    call();
    sync(*provider_, browser_.browser_id());
    std::vector<std::string> sent;
    for (const auto& line : journal(*provider_, "RunJavaScript 101 ")) {
      const std::string statement = line.substr(std::string("RunJavaScript 101 ").size());
      // The content's own polls run meanwhile.
      if (statement == "return 1;" || statement == "return _QV.console.getConsoleLogStr();" ||
          statement == "return _QV.inspector.getLastSelectedElement();")
        continue;
      sent.push_back(statement);
    }
    return sent;
  }

  // Makes a selection in the page, as a click of the user would.
  void select_in_page(const std::string& route) {
    provider_->run_javascript(qv_test::wide("_QV.test.select(\"" + route + "\");"), browser_.browser_id(),
                              false);
  }

  qv_test::temp_dir temp_;
  install_folder install_;
  std::unique_ptr<qvengine::IpPluginManager> manager_;
  qvengine::PluginProvider* provider_ = nullptr;
  std::shared_ptr<document_listener> listener_;
  qvengine::Browser browser_;
  halcyne::HalcyneBrowser document_;
};

TEST_F(BrowserDocumentTest, NodeCallsSendTheRouteOfTheNodeInTheEnginesTree) {
  open("fixed_page.html");
  ASSERT_TRUE(browser_.IsJsReady());
  const html::HtmlNode* root = document_.get_html_tree(html::UniversalConditionTarget);
  const html::HtmlNode* one = shown("one");
  const html::HtmlNode* two = shown("two");
  const html::HtmlNode* top_text = shown("top")->children().at(0);

  struct row {
    const char* what;
    std::function<void()> call;
    std::vector<std::string> statements;
  };
  const std::vector<row> rows = {
      {"outline",
       [&] { browser_.MarkHtmlElement(two, false); },
       {"_QV.inspector.drawOutline(\"/html:0/body:1/div:1/p:1\")"}},
      // The document itself: its first element.
      {"outline of the document",
       [&] { browser_.MarkHtmlElement(root, false); },
       {"_QV.inspector.drawOutline(\"/html:0\")"}},
      // A text node has no element at or below it.
      {"outline of a text", [&] { browser_.MarkHtmlElement(top_text, false); }, {}},
      {"layout",
       [&] { browser_.RequestLayoutInfo(one); },
       {"return _QV.css.getBoxModelStr(\"/html:0/body:1/div:1/p:0\");"}},
      {"inline style",
       [&] { browser_.UpdateCss(css::prepare_update_inline_style(two, u"color: red;\n margin: 0")); },
       {"_QV.css.changeInline(\"/html:0/body:1/div:1/p:1\", \"color: red;  margin: 0\");"}},
      {"marking starts",
       [&] {
         browser_.MarkHtmlElement(one, false);
         browser_.StartElementMarkingListening();
       },
       {"_QV.inspector.drawOutline(\"/html:0/body:1/div:1/p:0\")", "_QV.inspector.hideOutline();",
        "_QV.inspector.start();"}},
  };
  for (const row& r : rows) EXPECT_EQ(statements_of(r.call), r.statements) << r.what;

  // The page measured the box of the first paragraph (border box 600 x 40,
  // padding 4 6 4 6, border 1): one record, the preliminary empty answer
  // reports nothing.
  sync(*provider_, browser_.browser_id());
  EXPECT_EQ(listener_->layouts(),
            std::vector<std::string>{"586 30 offset 20 120 margin 8 0 8 0 padding 4 6 4 6 border 1 1 1 1"});
}

TEST_F(BrowserDocumentTest, ElementsAtAPointAndSelectionsComeBackAsTheDocumentsNodes) {
  open("fixed_page.html");
  ASSERT_TRUE(browser_.IsJsReady());

  // The element at a point, at zoom 1 and at zoom 1.5 (the same paragraph),
  // and a point outside the page (nothing).
  EXPECT_EQ(statements_of([&] { browser_.SelectElementAt(30, 130); }),
            std::vector<std::string>{"return _QV.env.findElementOnPoint(30, 130);"});
  browser_.SetZoomLevel(1.5f);
  browser_.SelectElementAt(45, 195);
  browser_.SelectElementAt(5000, 5);
  browser_.SelectElementAt(900, 50);
  ASSERT_TRUE(listener_->wait_for("selected node 2", 3));
  sync(*provider_, browser_.browser_id());
  using selection = std::pair<const html::HtmlNode*, int>;
  EXPECT_EQ(listener_->selections(),
            (std::vector<selection>{{seen("one"), 2}, {seen("one"), 2}, {seen("top"), 2}}));

  // Selections made in the page while marking: a route with "#" that names
  // nothing reports nothing, one without "#" reports a null node (source 3);
  // found ones report the node with source 1 ("#") or 0.
  browser_.StartElementMarkingListening();
  select_in_page("#/html:0/body:1/div:9");
  sync(*provider_, browser_.browser_id());
  // The next poll took it.
  ASSERT_TRUE(qv_test::eventually([&] {
    const auto lines = journal(*provider_, "RunJavaScript 101 ");
    const auto made = std::find(lines.begin(), lines.end(),
                                "RunJavaScript 101 _QV.test.select(\"#/html:0/body:1/div:9\");");
    return made != lines.end() &&
           std::find(made, lines.end(), "RunJavaScript 101 return _QV.inspector.getLastSelectedElement();") !=
               lines.end();
  }));
  const std::pair<const char*, selection> made[] = {
      {"/html:0/body:1/div:9", {nullptr, 3}},
      {"#/html:0/body:1/div:2", {seen("bottom"), 1}},
      {"/html:0/body:1/div:0", {seen("top"), 0}},
  };
  std::vector<selection> expected = listener_->selections();
  for (const auto& m : made) {
    select_in_page(m.first);
    expected.push_back(m.second);
    ASSERT_TRUE(qv_test::eventually([&] { return listener_->selections().size() == expected.size(); }))
        << m.first;
  }
  EXPECT_EQ(listener_->selections(), expected);
}

TEST_F(BrowserDocumentTest, RoutesAreMadeInTheTreeOfTheEnginesConditionalComments) {
  // An engine that expands conditional comments sees another tree than the
  // user interface shows.
  open("conditional_page.html", "name=T\nie_version=8\n");
  ASSERT_TRUE(browser_.IsJsReady());
  ASSERT_NE(seen("old"), nullptr);
  const html::HtmlNode* shared = shown("shared");
  const html::HtmlNode* modern = shown("modern");
  EXPECT_EQ(html::utils::get_text_route(shared, false), u"/html:0/body:1/p:0");

  EXPECT_EQ(statements_of([&] { browser_.MarkHtmlElement(shared, false); }),
            std::vector<std::string>{"_QV.inspector.drawOutline(\"/html:0/body:1/p:1\")"});
  EXPECT_EQ(statements_of([&] { browser_.RequestLayoutInfo(shared); }),
            std::vector<std::string>{"return _QV.css.getBoxModelStr(\"/html:0/body:1/p:1\");"});
  // What this engine does not see has no route in its page.
  EXPECT_TRUE(statements_of([&] { browser_.MarkHtmlElement(modern, false); }).empty());
  EXPECT_TRUE(statements_of([&] { browser_.RequestLayoutInfo(modern); }).empty());
  css::css_package package = css::prepare_update_inline_style(modern, u"color: red");
  package += css::prepare_update_inline_style(shared, u"color: blue");
  EXPECT_EQ(statements_of([&] { browser_.UpdateCss(package); }),
            std::vector<std::string>{"_QV.css.changeInline(\"/html:0/body:1/p:1\", \"color: blue\");"});
}

TEST_F(BrowserDocumentTest, LayoutIsAskedForEvenWithoutAUsablePageScript) {
  open("fixed_page.html", "name=T\nwait_for_document=1\ninject_answer=ERR\n");
  ASSERT_FALSE(browser_.IsJsReady());
  EXPECT_EQ(statements_of([&] { browser_.RequestLayoutInfo(shown("one")); }),
            std::vector<std::string>{"return _QV.css.getBoxModelStr(\"/html:0/body:1/div:1/p:0\");"});
  // The page has no _QV: its empty answer reports nothing. The other node
  // calls send nothing.
  EXPECT_TRUE(statements_of([&] {
                browser_.MarkHtmlElement(shown("two"), false);
                browser_.SelectElementAt(30, 130);
                browser_.UpdateCss(css::prepare_update_inline_style(shown("two"), u"color: red"));
              }).empty());
  EXPECT_TRUE(listener_->layouts().empty());
  EXPECT_TRUE(listener_->selections().empty());
}

}  // namespace
