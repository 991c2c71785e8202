// The CSS rule tree live: a View workspace in a tab frame of the test
// process with WebKit and two test engines (Beta answering late) in their
// plugrun processes, pages from a server on 127.0.0.1, and the tree over
// the page's style sheet. A switch, a preview tick, an edit and their undo
// reach WebKit's computed style and every test engine's journal; a
// selector made to end the page script's string runs no code.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/textctrl.h>
#include "app/controls/resource_images.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/module_text.h"
#include "app/webtools/web_tool_css_tree_view.h"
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
#include "halcyne/css/css_style_sheet.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tests/support/wx_display_test.h"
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
const char kSiteCss[] = "@media screen {\n  #two { top: 0 }\n}\n#one { color: rgb(255, 0, 0) }\n";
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

// The tree with its icon clicks reachable.
class LiveTree : public CQVWebToolCssTreeView {
 public:
  using CQVCssTreeView::OnItemIconClick;
};

class CssTreeLiveTest : public ::testing::Test {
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
    // The tree over the page's sheet, in a frame of its own, with its icons.
    SetResourceFolder(QV_OUTPUT_DIR "/data");
    treeFrame_ = new wxFrame(main_, wxID_ANY, "css tree", wxPoint(0, 640), wxSize(420, 300));
    tree_ = new LiveTree();
    ASSERT_TRUE(tree_->Create(treeFrame_, wxID_ANY, wxPoint(0, 0), wxSize(420, 300)));
    treeFrame_->Show();
    ASSERT_TRUE(Until([&] { return treeFrame_->IsShownOnScreen(); }));
    sheet_ = css::CssStyleSheet::create(
        css::CssStyleSheetAddress(tools::windows::utf8_to_utf16(server_.url("/site.css"))),
        utl::ToUtf16As<tools::module_wstring>(wxString(kSiteCss)));
    tree_->ShowStyleSheet(sheet_.get());
  }

  void TearDown() override {
    if (tree_ != nullptr) tree_->ShowStyleSheet(nullptr);
    SetResourceFolder(wxString());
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
  // The indexes from from on of the lines that start with prefix and end
  // with suffix.
  static std::vector<std::size_t> Find(const Lines& lines, const std::string& prefix,
                                       const std::string& suffix, std::size_t from = 0) {
    std::vector<std::size_t> found;
    for (std::size_t i = from; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.rfind(prefix, 0) == 0 && line.size() >= prefix.size() + suffix.size() &&
          line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
        found.push_back(i);
    }
    return found;
  }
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

  // A screenshot of the tree, its frame raised over the workspace.
  void KeepTreeShot(const std::string& name) {
    treeFrame_->Raise();
    tree_->GetTreeCtrl()->Refresh();
    tree_->GetTreeCtrl()->Update();
    const wxRect rect = tree_->GetScreenRect();
    (void)Until([&] {
      return qv_test::capture_screen(rect.x, rect.y, rect.width, rect.height)
                     .count(rect.x, rect.y, rect.width, rect.height, 0x0064DC, 40) > 0 ||
             qv_test::capture_screen(rect.x, rect.y, rect.width, rect.height)
                     .count(rect.x, rect.y, rect.width, rect.height, 0x969696, 10) > 0;
    });
    qv_test::KeepShot(qv_test::capture_screen(rect.x, rect.y, rect.width, rect.height), name);
  }

  // The statement that sends the sheet as the engines get it now.
  std::string Statement() const {
    const css::css_package package = css::prepare_update_css(sheet_.get());
    return " " + qv_test::narrow(qvengine::page_script::change_style_sheet(
                     package[0].first.sheet.stylesheet_uri(), package[0].second));
  }
  // Each test engine's journal holds the statement after its mark.
  void ExpectInJournals(const std::size_t marks[2], const std::string& statement) {
    const char* journals[2] = {"alpha.txt", "beta.txt"};
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(journals[i]);
      EXPECT_TRUE(
          Until([&] { return !Find(Journal(journals[i]), "RunJavaScript ", statement, marks[i]).empty(); }));
    }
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
  wxFrame* treeFrame_ = nullptr;
  LiveTree* tree_ = nullptr;
  std::shared_ptr<css::CssStyleSheet> sheet_;
};

qv_test::workspace_engines* CssTreeLiveTest::engines_ = nullptr;

const char kBlack[] = "rgb(0, 0, 0)";

TEST_F(CssTreeLiveTest, ASwitchAnEditAndTheirUndoReachWebKitAndEveryTestEngine) {
  // #one's declaration switched off: WebKit's colour goes, the journals get
  // the sheet without it.
  const HTREEITEM colour = tree_->PropertyItemAt(1, 0);
  std::size_t marks[2] = {Journal("alpha.txt").size(), Journal("beta.txt").size()};
  tree_->OnItemIconClick(colour);
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kBlack; })) << Script(kColourScript);
  ExpectInJournals(marks, Statement());
  KeepTreeShot("css_tree_switched_off");

  // Undo: red again everywhere.
  marks[0] = Journal("alpha.txt").size();
  marks[1] = Journal("beta.txt").size();
  tree_->Undo();
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kRed; })) << Script(kColourScript);
  ExpectInJournals(marks, Statement());

  // A preview tick of an open edit reaches every engine before any commit.
  marks[0] = Journal("alpha.txt").size();
  marks[1] = Journal("beta.txt").size();
  tree_->BeginEdit(colour);
  ASSERT_NE(tree_->GetTreeCtrl()->GetEditControl(), nullptr);
  tree_->GetTreeCtrl()->GetEditControl()->ChangeValue("color:rgb(0, 128, 0)");
  tree_->OnTimer(CQVCssTreeView::kPreviewTimerId);
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kGreen; })) << Script(kColourScript);
  ExpectInJournals(marks, Statement());
  KeepTreeShot("css_tree_open_edit");
  tree_->CommitEdit();
  tree_->Undo();
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kRed; })) << Script(kColourScript);
}

TEST_F(CssTreeLiveTest, ANestedAddAndItsUndoKeepTheRuleInItsBlock) {
  // A right click's hit on #two's label, once the tree has laid its rows
  // out.
  CExTreeCtrl* tree = tree_->GetTreeCtrl();
  ASSERT_TRUE(Until([&] {
    wxRect label;
    HTREEITEM hit = nullptr;
    return tree->GetItemRect(tree_->RuleItemAt(0), &label, true) &&
           tree->FindContextItem(tree->ClientToScreen(label.GetPosition() + wxPoint(2, 2)), hit) == 1;
  }));
  tree_->OnAddRuleAfter();
  tree_->GetTreeCtrl()->GetEditControl()->ChangeValue("#one");
  tree_->OnTimer(CQVCssTreeView::kPreviewTimerId);
  tree_->CommitAndAdvance();
  tree_->GetTreeCtrl()->GetEditControl()->ChangeValue("color:rgb(0, 128, 0)");
  tree_->OnTimer(CQVCssTreeView::kPreviewTimerId);
  tree_->CommitEdit();
  // Inside @media screen, before the page's own #one: the page's rule wins.
  const std::string text = qv_test::narrow(sheet_->content_as_string(true));
  EXPECT_LT(text.find("@media"), text.find("color: rgb(0, 128, 0)")) << text;
  EXPECT_LT(text.find("color: rgb(0, 128, 0)"), text.find("}\n#one { color: rgb(255")) << text;
  Settle();
  EXPECT_EQ(Script(kColourScript), kRed);
  tree_->Undo();  // the property
  tree_->Undo();  // the rule
  tree_->Redo();
  tree_->Redo();
  EXPECT_EQ(qv_test::narrow(sheet_->content_as_string(true)), text);
  EXPECT_EQ(Script(kColourScript), kRed);
}

TEST_F(CssTreeLiveTest, ASelectorMadeToEndTheScriptStringRunsNoCodeInThePage) {
  const HTREEITEM rule = tree_->RuleItemAt(1);
  tree_->BeginEdit(rule);
  tree_->GetTreeCtrl()->GetEditControl()->ChangeValue("\\\"); window.__qvHit = 1; (\\\"");
  tree_->OnTimer(CQVCssTreeView::kPreviewTimerId);
  Settle();
  EXPECT_EQ(Script(kHitScript), "undefined");
  tree_->CommitEdit();
  Settle();
  EXPECT_EQ(Script(kHitScript), "undefined");
  EXPECT_EQ(Script(kColourScript), kBlack) << "the rule no longer matches";
  tree_->Undo();
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kRed; })) << Script(kColourScript);
  EXPECT_EQ(Script(kHitScript), "undefined");
}

}  // namespace
