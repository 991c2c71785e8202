// The four live CSS operations end to end without a display, over fake
// browser views that hold real browsers of two test engines (Alpha and Beta,
// each in its own plugrun): each operation builds its package with its own
// builder, that one package reaches every created and valid view of the
// current workspace once (the engines' journals of page-script statements)
// and is inserted into the current workspace's package. A view not created,
// one without a browser and one of another workspace get nothing. The CSS
// object model is that of a document of the document engine
// (fixtures/css_page.html: a linked sheet and <p id="one" style="color: red">).

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/workspaces/context.h"
#include "app/workspaces/workspace_css.h"
#include "engine/css_package.h"
#include "engine/page_script.h"
#include "engine/plugin_provider.h"
#include "halcyne/css/css_manipulator.h"
#include "halcyne/halcyne_browser.h"
#include "halcyne/html/condition_target.h"
#include "tests/app/workspaces/engine_views_fixture.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/engine/browser_test_support.h"
#include "tests/halcyne/halcyne_test_support.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/text.h"

namespace css {

// A failure prints a package as its entries: the element's address or the
// sheet's, and the text.
void PrintTo(const css_package& package, std::ostream* out) {
  *out << "{";
  for (unsigned i = 0; i < package.size(); ++i) {
    const css_package::entry& e = package[i];
    *out << (i > 0 ? ", " : " ") << "(";
    if (e.first.node != nullptr) {
      *out << "element " << e.first.node;
    } else {
      *out << qv_test::narrow(e.first.sheet.stylesheet_uri());
    }
    *out << ": \"" << qv_test::narrow(e.second) << "\")";
  }
  *out << " }";
}

}  // namespace css

namespace {

using Strings = std::vector<std::string>;

constexpr CQVWorkspaceKey kView{0, kWorkspaceModeView};
constexpr CQVWorkspaceKey kDesign{0, kWorkspaceModeDesign};
// The route of <p id="one"> in the fixture, as the test engine reads it.
const char16_t kOneRoute[] = u"/html:0/body:1/div:1/p:0";

using qv_test::engine_view;

css::CssEntity* child(css::CssEntity* parent, std::size_t i) {
  auto it = parent->as_container()->children().begin();
  std::advance(it, static_cast<long>(i));
  return it->get();
}

class WorkspaceCssEngineTest : public ::testing::Test {
 protected:
  // The document engine and the usage statistics run for the whole suite.
  static void SetUpTestSuite() { started_ = qv_test::start_engine_library(); }
  static void TearDownTestSuite() { qv_test::stop_engine_library(); }

  void SetUp() override {
    ASSERT_TRUE(started_);
    CQVContext::Teardown();
    CQVContext::Instance().SetCurrentTabKey(kView.tab);
    CQVContext::Instance().GetTab(kView.tab)->mode = kView.mode;
    ASSERT_EQ(engines_.load({"name=Alpha\n", "name=Beta\n"}), 2u);
    alphaEngine_ = engines_.engines().at(0);
    betaEngine_ = engines_.engines().at(1);

    // In the current (View) workspace: Alpha and Beta created; "waiting"
    // holds a browser of Alpha that was not reported created yet; "empty"
    // is flagged created but holds no browser. "design" is a created
    // browser of Beta in the same tab's Design workspace, not shown.
    ASSERT_NO_FATAL_FAILURE(open(
        {{&alpha, alphaEngine_}, {&beta, betaEngine_}, {&waiting, alphaEngine_}, {&design, betaEngine_}}));
    alpha.view.created = true;
    beta.view.created = true;
    empty.view.created = true;
    design.view.created = true;
    for (engine_view* v : {&alpha, &beta, &waiting, &empty, &design})
      GetViewLists(v->view.key)->browserViews.Add(&v->view);

    ASSERT_EQ(qv_test::load_document(
                  document_, std::string(QV_TEST_SOURCE_DIR) + "/app/workspaces/fixtures/css_page.html"),
              "finished");
    for (engine_view* v : {&alpha, &beta, &waiting, &design}) v->view.browser.SetHalcyneBrowser(document_);
    styles_ = document_.get_css_manipulator();
    ASSERT_TRUE(styles_);
  }

  void TearDown() override {
    CQVContext::Teardown();
    for (engine_view* v : {&alpha, &beta, &waiting, &design}) v->view.browser.DestroyBrowser();
    styles_.reset();
    document_ = halcyne::HalcyneBrowser();
    engines_.release();
  }

  // Creates the views' engine browsers and loads a page in each until its
  // page script answers. Each creation has a width of its own, by which the
  // engine's journal tells its handle.
  void open(const std::vector<std::pair<engine_view*, qvengine::PluginProvider*>>& views) {
    qv_test::open_engine_views(views);
  }

  // Runs call with both journals cleared and waits until both engines
  // handled everything sent to any of their browsers.
  void run(const std::function<void()>& call) {
    qv_test::clear_journal(*alphaEngine_);
    qv_test::clear_journal(*betaEngine_);
    call();
    for (engine_view* v : {&alpha, &beta, &waiting, &design})
      qv_test::sync(*v->provider, v->view.browser.browser_id());
  }

  // The CSS statements the view's engine was sent for this view.
  static Strings cssStatements(const engine_view& v) {
    Strings found;
    if (v.provider == nullptr) return found;
    const std::string prefix = "RunJavaScript " + v.handle + " _QV.css.";
    for (const std::string& line : qv_test::journal(*v.provider, prefix))
      found.push_back(line.substr(prefix.size() - 8));
    return found;
  }

  static const css::css_package& Package(const CQVWorkspaceKey& key) { return GetContextData(key)->css; }

  qv_test::call_log log;
  engine_view alpha{"alpha", log, kView};
  engine_view beta{"beta", log, kView};
  engine_view waiting{"waiting", log, kView};
  engine_view empty{"empty", log, kView};
  engine_view design{"design", log, kDesign};

  static bool started_;
  qv_test::workspace_engines engines_;
  qvengine::PluginProvider* alphaEngine_ = nullptr;
  qvengine::PluginProvider* betaEngine_ = nullptr;
  halcyne::HalcyneBrowser document_;
  std::shared_ptr<css::CssManipulator> styles_;
};

bool WorkspaceCssEngineTest::started_ = false;

TEST_F(WorkspaceCssEngineTest, EachOperationSendsItsBuildersPackageOnceToEveryCreatedEngineAndKeepsIt) {
  // The linked sheet (#two { color: blue; margin: 0 }) and the inline style
  // of <p id="one" style="color: red">.
  const css::CssStyleSheetList sheets = styles_->get_style_sheets();
  ASSERT_EQ(sheets.size(), 1u);
  css::CssStyleSheet* sheet = sheets[0].get();
  const css::CssStyleSheetAddress& address = sheet->address();
  const tools::module_wstring uri = address.stylesheet_uri();
  ASSERT_NE(qv_test::narrow(uri).find("/app/workspaces/fixtures/css_page.css"), std::string::npos)
      << qv_test::narrow(uri);
  css::CssEntity* rule = child(sheet, 0);
  css::CssEntity* color = child(rule, 0);
  const html::HtmlNode* one =
      halcyne_test::find_by_id(document_.get_html_tree(html::UniversalConditionTarget), "one");
  ASSERT_NE(one, nullptr);
  css::CssInlineStyle* inlineStyle = styles_->get_inline_style(one, false);
  ASSERT_NE(inlineStyle, nullptr);
  ASSERT_EQ(inlineStyle->element(), one);

  const tools::module_wstring sheetText = u"#two {   color: blue;   margin: 0; }";
  const auto sheetStatement = [&](const tools::module_wstring& text) {
    return qv_test::narrow(qvengine::page_script::change_style_sheet(uri, text));
  };
  const auto inlineStatement = [&](const tools::module_wstring& text) {
    return qv_test::narrow(qvengine::page_script::change_inline(kOneRoute, text));
  };
  struct operation_case {
    const char* name;
    std::function<void()> call;
    // What the row's builder makes of the same input.
    css::css_package built;
    // One address and text per entry of the package.
    std::vector<std::pair<const html::HtmlNode*, tools::module_wstring>> entries;
    Strings statements;
  };
  const operation_case cases[] = {
      {"a property of the linked sheet: the whole sheet",
       [&] { UpdateWorkspaceCss(color); },
       css::prepare_update_css(color),
       {{nullptr, sheetText}},
       {sheetStatement(sheetText)}},
      {"a rule of the linked sheet, under the callers' other name",
       [&] { UpdateWorkspaceCssEntity(rule); },
       css::prepare_update_css(rule),
       {{nullptr, sheetText}},
       {sheetStatement(sheetText)}},
      {"a property of the inline style: the element's style",
       [&] { UpdateWorkspaceCss(child(inlineStyle, 0)); },
       css::prepare_update_css(child(inlineStyle, 0)),
       {{one, u"color: red"}},
       {inlineStatement(u"color: red")}},
      {"the text tool's new text of the sheet",
       [&] { UpdateWorkspaceStyleSheet(address, L"#two { color: green }\n#one { margin: 1px }"); },
       css::prepare_update_css(address, u"#two { color: green }\n#one { margin: 1px }"),
       {{nullptr, u"#two { color: green } #one { margin: 1px }"}},
       {sheetStatement(u"#two { color: green } #one { margin: 1px }")}},
      {"the inline style removed: the element's entry with no text",
       [&] { RemoveWorkspaceInlineStyle(inlineStyle); },
       css::prepare_remove_inline_style(inlineStyle),
       {{one, u""}},
       {inlineStatement(u"")}},
      {"an empty package reaches no engine and changes nothing kept",
       [] { UpdateWorkspaceCss(nullptr); },
       css::prepare_update_css(static_cast<css::CssEntity*>(nullptr)),
       {},
       {}},
  };
  // Kept from an earlier edit: stays beside every new entry.
  const css::css_package earlier(css::CssStyleSheetAddress(u"http://a.test/earlier.css"), u"b { top: 0 }");
  for (const operation_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.built.size(), c.entries.size());
    for (unsigned i = 0; i < c.built.size(); ++i) {
      EXPECT_EQ(c.built[i].first.node, c.entries[i].first);
      if (c.entries[i].first == nullptr) {
        EXPECT_EQ(c.built[i].first.sheet, address);
      }
      EXPECT_EQ(qv_test::narrow(c.built[i].second), qv_test::narrow(c.entries[i].second));
    }
    GetContextData(kView)->css = earlier;
    run(c.call);

    css::css_package kept = earlier;
    kept.insert(c.built);
    EXPECT_EQ(Package(kView), kept) << "the builder's package inserted into the current workspace's";
    EXPECT_EQ(Package(kView).size(), 1u + c.entries.size());
    EXPECT_EQ(cssStatements(alpha), c.statements);
    EXPECT_EQ(cssStatements(beta), c.statements);
    for (const engine_view* v : {&waiting, &empty, &design})
      EXPECT_EQ(cssStatements(*v), Strings{}) << v->view.key.mode;
    EXPECT_TRUE(Package(kDesign).empty());
  }
  // Removing the inline style left the style itself on, with its text.
  EXPECT_TRUE(inlineStyle->is_enabled());
  EXPECT_EQ(qv_test::narrow(inlineStyle->content_as_string(false)), "color: red");
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

}  // namespace
