// Live CSS edits in a View workspace shown in a tab frame of the test
// process on the private display, with three real engines each in its own
// plugrun: WebKit and two test engines (Alpha, and Beta whose every report
// and answer comes late, so that its pages complete late). Pages come from
// a server on 127.0.0.1; WebKit's page is read with synchronous scripts,
// the test engines' statements from their journal files.
//
// An edit of a style sheet reaches every engine and changes WebKit's page;
// an edit made while an engine is still loading reaches it when its page
// completes; a navigation that clears the CSS leaves the next page without
// the edits; texts and sheet addresses made to end their script string
// early run no code in the page.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/utl/main_frame_messages.h"
#include "app/utl/module_text.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/context.h"
#include "app/workspaces/run_javascript_sync.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_css.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "app/workspaces/workspace_view.h"
#include "engine/css_package.h"
#include "engine/page_script.h"
#include "engine/plugin_provider.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr std::int32_t kTab = 0;
constexpr CQVWorkspaceKey kView{kTab, kWorkspaceModeView};
// Beta's reports and answers come this much later than asked.
constexpr int kBetaDelayMs = 400;

// Pages without a doctype: the server sends every path as text/html, which
// a page in quirks mode takes as a style sheet from its own site.
const char kPageHead[] = "<html><head><title>CSS</title><link rel=\"stylesheet\" href=\"/site.css\"></head>";
const char kPageBody[] =
    "<body><div id=\"top\">top</div><div id=\"middle\"><p id=\"one\">one</p><p id=\"two\">two</p></div>"
    "</body></html>";
const char kSiteCss[] = "#one { color: rgb(255, 0, 0) }";
const char kRed[] = "rgb(255, 0, 0)";
const char kGreen[] = "rgb(0, 128, 0)";
const wchar_t kGreenRule[] = L"#one { color: rgb(0, 128, 0) }";

const char kColourScript[] = "return getComputedStyle(document.getElementById(\"one\")).color;";
// The replacement blocks the page script made, "<sheet address>=<text>" each.
const char kBlocksScript[] =
    "return Array.prototype.map.call(document.querySelectorAll(\"style[data-qv-sheet]\"), function (s) {"
    " return s.getAttribute(\"data-qv-sheet\") + \"=\" + s.textContent; }).join(\"\\n\");";
const char kHitScript[] = "return String(window.__qvHit);";

// The main window: takes the 0x950 of the mode switch.
class MainWindow : public wxFrame {
 public:
  MainWindow() : wxFrame(nullptr, wxID_ANY, "css", wxPoint(0, 0), wxSize(900, 600)) {
    Bind(
        utl::EVT_PRIVATE_MESSAGE, [](utl::PrivateMessageEvent& message) { message.SetResult(0); },
        utl::WM_QV_WORKSPACECHANGED);
  }
};

class WorkspaceCssWebKitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(qv_test::start_wx_app());
    ::setenv("XDG_CONFIG_HOME", Folder().file("config").c_str(), 1);
    ASSERT_TRUE(qv_test::start_engine_library());

    // The test engine and, beside it in the same plugins folder, WebKit.
    tools::module_wstring script;
    ASSERT_TRUE(qv_test::read_built_page_script(script));
    engines_ = new qv_test::workspace_engines;
    ASSERT_EQ(engines_->load({qv_test::engine_entry("Alpha", Folder().file("alpha.txt")),
                              "name=Beta\nshort_name=Beta\ndelay_ms=" + std::to_string(kBetaDelayMs) +
                                  "\njournal_file=" + Folder().file("beta.txt") + "\n"},
                             script, "testengine.so", {"webkit.so"}),
              3u);
  }
  static void TearDownTestSuite() {
    delete engines_;
    engines_ = nullptr;
    qv_test::stop_engine_library();
  }
  // The suite's folder: the profile and the engines' journals.
  static const qv_test::temp_dir& Folder() { return qv_test::engine_library_folder(); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display());
    CQVContext::Teardown();
    CQVContext::Instance().SetCurrentTabKey(kTab);
    CQVContextData& settings = GetContextData(kView)->settings;
    settings.SetUrl(wxString::FromUTF8(server_.url("/page")));
    settings->automaticSize = 0;
    settings->browserWidth = 1024;
    settings->browserHeight = 2000;
    main_ = new MainWindow;
    wxTheApp->SetTopWindow(main_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(main_);
    frame_ = new CQVWorkspaceDummyFrame(main_);
    frame_->SetContext(kTab);
    main_->Show();
    ASSERT_TRUE(Until([&] { return main_->IsShownOnScreen(); }));
    utl::SendPrivateMessage(frame_, utl::WM_QV_SETWORKSPACEMODE,
                            reinterpret_cast<std::intptr_t>(static_cast<wxEvtHandler*>(main_)),
                            kWorkspaceModeView);
    view_ = dynamic_cast<CQVWorkspaceView*>(frame_->GetView(kWorkspaceModeView));
    ASSERT_NE(view_, nullptr);
    ASSERT_EQ(view_->GetBrowserViews().size(), 3u);
    for (CQVBrowserViewBase* view : view_->GetBrowserViews()) {
      const std::string name = qv_test::narrow(GetBrowserEngine(view->GetEngineIndex())->browser_name());
      if (name == "Alpha") {
        alpha_ = view;
      } else if (name == "Beta") {
        beta_ = view;
      } else {
        webkit_ = view;
      }
    }
    ASSERT_TRUE(alpha_ != nullptr && beta_ != nullptr && webkit_ != nullptr);
    // WebKit's page in the tab shown.
    view_->GetTabbedView()->ActivateTab(view_->GetTabbedView()->FindEngineTab(webkit_->GetEngineIndex()));
    ASSERT_TRUE(AllLoaded());
    ASSERT_TRUE(Until([&] { return Script(kColourScript) == kRed; })) << Script(kColourScript);
  }

  void TearDown() override {
    if (main_ != nullptr) {
      wxTheApp->SetTopWindow(nullptr);
      main_->Destroy();
    }
    qv_test::wx_pump_pending();
    CQVContext::Teardown();
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 60000ms);
  }
  bool AllLoaded() {
    return Until([&] {
      for (CQVBrowserViewBase* view : view_->GetBrowserViews())
        if (!view->IsBrowserCreated() || !view->IsPageLoaded()) return false;
      return true;
    });
  }

  // Every statement sent to the test engines so far is in their journals:
  // a script's answer comes after them.
  void Settle() {
    for (CQVBrowserViewBase* view : {alpha_, beta_})
      ASSERT_EQ(qv_test::narrow(RunJavaScriptSync(view->GetBrowser(), u"return _QV.env.documentSizeStr();")),
                "1024,2048");
  }

  // WebKit's answer to a script, run synchronously.
  std::string Script(const char* script) {
    return qv_test::narrow(RunJavaScriptSync(webkit_->GetBrowser(), tools::windows::utf8_to_utf16(script)));
  }

  static Lines Journal(const char* file) { return qv_test::read_lines(Folder().file(file)); }
  // The text the package of the sheet edit carries.
  static std::string Built(const css::CssStyleSheetAddress& sheet, const wchar_t* text) {
    const css::css_package package =
        css::prepare_update_css(sheet, utl::ToUtf16As<tools::module_wstring>(wxString(text)));
    return package.size() == 1 ? qv_test::narrow(package[0].second) : std::string("(no entry)");
  }
  // The end of the journal line of the statement that changes the sheet to
  // text.
  static std::string SheetStatement(const std::string& sheet, const wchar_t* text) {
    const css::CssStyleSheetAddress address(tools::windows::utf8_to_utf16(sheet));
    const css::css_package package =
        css::prepare_update_css(address, utl::ToUtf16As<tools::module_wstring>(wxString(text)));
    return " " + qv_test::narrow(
                     qvengine::page_script::change_style_sheet(address.stylesheet_uri(), package[0].second));
  }

  qv_test::page_server server_{{{"/page", std::string(kPageHead) + kPageBody},
                                {"/next", std::string(kPageHead) + "<!-- next -->" + kPageBody},
                                {"/site.css", kSiteCss}}};
  qv_test::scoped_env compositing_{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  static qv_test::workspace_engines* engines_;
  MainWindow* main_ = nullptr;
  // the main window stands for the main frame: the workspaces reach it through their host.
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVWorkspaceDummyFrame* frame_ = nullptr;
  CQVWorkspaceView* view_ = nullptr;
  CQVBrowserViewBase* alpha_ = nullptr;
  CQVBrowserViewBase* beta_ = nullptr;
  CQVBrowserViewBase* webkit_ = nullptr;
};

qv_test::workspace_engines* WorkspaceCssWebKitTest::engines_ = nullptr;

TEST_F(WorkspaceCssWebKitTest, ASheetEditChangesWebKitsPageAndEveryTestEngineGetsItOnce) {
  const std::string sheet = server_.url("/site.css");
  const std::size_t marks[2] = {Journal("alpha.txt").size(), Journal("beta.txt").size()};
  UpdateWorkspaceStyleSheet(css::CssStyleSheetAddress(tools::windows::utf8_to_utf16(sheet)), kGreenRule);

  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kGreen; })) << Script(kColourScript);
  EXPECT_EQ(Script(kBlocksScript),
            sheet + "=" + Built(css::CssStyleSheetAddress(tools::windows::utf8_to_utf16(sheet)), kGreenRule));
  const std::string statement = SheetStatement(sheet, kGreenRule);
  const char* journals[2] = {"alpha.txt", "beta.txt"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(journals[i]);
    // Beta journals a statement when it arrives; its answers come late.
    EXPECT_TRUE(Until([&] {
      return !qv_test::find_lines(Journal(journals[i]), "RunJavaScript ", statement, marks[i]).empty();
    }));
    EXPECT_EQ(qv_test::find_lines(Journal(journals[i]), "RunJavaScript ", statement, marks[i]).size(), 1u);
  }
  const css::css_package& kept = GetContextData(kView)->css;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(qv_test::narrow(kept[0].first.sheet.stylesheet_uri()), sheet);
}

TEST_F(WorkspaceCssWebKitTest, AnEditWhileAnEngineLoadsReachesItWhenItsPageCompletes) {
  const std::string sheet = server_.url("/site.css");
  const std::string next = server_.url("/next");
  const std::size_t mark = Journal("beta.txt").size();
  const std::size_t alphaMark = Journal("alpha.txt").size();
  NavigateCurrentWorkspace(wxString::FromUTF8(next), true, false);
  // Every view has asked its engine for the page; Beta's reports come late.
  qv_test::wx_pump_pending();
  ASSERT_FALSE(beta_->IsPageLoaded());
  UpdateWorkspaceStyleSheet(css::CssStyleSheetAddress(tools::windows::utf8_to_utf16(sheet)), kGreenRule);
  ASSERT_TRUE(AllLoaded());

  Settle();

  // In Beta's journal: the load, the page script's injection into the new
  // page, then the edit once more for the completed page.
  const Lines beta = Journal("beta.txt");
  const std::vector<std::size_t> loads = qv_test::find_lines(beta, "LoadUri ", " " + next, mark);
  ASSERT_EQ(loads.size(), 1u);
  const std::vector<std::size_t> injections = qv_test::find_lines(beta, "Inject ", " OK", loads[0]);
  ASSERT_FALSE(injections.empty());
  const std::string statement = SheetStatement(sheet, kGreenRule);
  EXPECT_EQ(qv_test::find_lines(beta, "RunJavaScript ", statement, injections[0]).size(), 1u)
      << "the edit applied to the completed page";
  // WebKit's new page has the edit too, and so has Alpha's.
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kGreen; })) << Script(kColourScript);
  EXPECT_EQ(Script("return location.href;"), next);
  const Lines alpha = Journal("alpha.txt");
  const std::vector<std::size_t> alphaLoads = qv_test::find_lines(alpha, "LoadUri ", " " + next, alphaMark);
  ASSERT_EQ(alphaLoads.size(), 1u);
  EXPECT_FALSE(qv_test::find_lines(alpha, "RunJavaScript ", statement, alphaLoads[0]).empty());
}

TEST_F(WorkspaceCssWebKitTest, ANavigationThatClearsTheCssShowsTheNextPageWithoutTheEdits) {
  const std::string sheet = server_.url("/site.css");
  UpdateWorkspaceStyleSheet(css::CssStyleSheetAddress(tools::windows::utf8_to_utf16(sheet)), kGreenRule);
  ASSERT_TRUE(Until([&] { return Script(kColourScript) == kGreen; })) << Script(kColourScript);
  ASSERT_FALSE(GetContextData(kView)->css.empty());

  const std::size_t marks[2] = {Journal("alpha.txt").size(), Journal("beta.txt").size()};
  const std::string next = server_.url("/next");
  NavigateCurrentWorkspace(wxString::FromUTF8(next), true, true);
  EXPECT_TRUE(GetContextData(kView)->css.empty());
  qv_test::wx_pump_pending();
  ASSERT_TRUE(AllLoaded());
  Settle();
  EXPECT_EQ(Script("return location.href;"), next);
  EXPECT_EQ(Script(kColourScript), kRed) << "the page's own sheet";
  EXPECT_EQ(Script(kBlocksScript), "");
  const char* journals[2] = {"alpha.txt", "beta.txt"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(journals[i]);
    const Lines lines = Journal(journals[i]);
    const std::vector<std::size_t> loads = qv_test::find_lines(lines, "LoadUri ", " " + next, marks[i]);
    ASSERT_EQ(loads.size(), 1u);
    for (std::size_t at : qv_test::find_lines(lines, "RunJavaScript ", "", loads[0]))
      EXPECT_EQ(lines[at].find("_QV.css."), std::string::npos) << lines[at];
  }
}

TEST_F(WorkspaceCssWebKitTest, TextsAndAddressesMadeToEndTheirStringRunNoCodeInThePage) {
  const std::string sheet = server_.url("/site.css");
  const css::CssStyleSheetAddress site(tools::windows::utf8_to_utf16(sheet));
  struct safety_case {
    const char* name;
    css::CssStyleSheetAddress address;
    const wchar_t* text;
  };
  // Each would run as script in a statement that let it end its string: a
  // backslash left alone would escape the quote's escape, and the rest of
  // the statement after a payload that ends in "//" is a comment.
  const std::string odd = server_.url("/x.css\\\"); window.__qvHit = 1; //");
  const safety_case cases[] = {
      {"a quote", site, L"\"); window.__qvHit = 1; (\""},
      {"a backslash and a quote", site, L"\\\"); window.__qvHit = 1; (\\\""},
      {"a backslash and a quote, the rest a comment", site, L"\\\"); window.__qvHit = 1; //"},
      {"a line separator", site, L"\"); window.__qvHit = 1;\u2028(\""},
      {"a sheet address with a backslash and a quote",
       css::CssStyleSheetAddress(tools::windows::utf8_to_utf16(odd)), L"p { margin: 0 }"},
  };
  for (const safety_case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorkspaceStyleSheet(c.address, c.text);
    // The page holds the package's text as the sheet's, to the letter.
    const std::string block = qv_test::narrow(c.address.stylesheet_uri()) + "=" + Built(c.address, c.text);
    const std::string blocks = Script(kBlocksScript);
    EXPECT_NE(("\n" + blocks + "\n").find("\n" + block + "\n"), std::string::npos) << blocks;
    EXPECT_EQ(Script(kHitScript), "undefined");
  }
  // A valid rule sent the same way still applies.
  UpdateWorkspaceStyleSheet(site, kGreenRule);
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kGreen; })) << Script(kColourScript);
  EXPECT_EQ(Script(kHitScript), "undefined");
}

}  // namespace
