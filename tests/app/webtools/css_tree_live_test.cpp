// The CSS rule tree live: the Design workspace in a frame of the test
// process with WebKit and two test engines (each in its own plugrun, each
// writing its journal to a file), the tab's web tool pane with its real
// background document, pages from a server on 127.0.0.1, and the tree over
// the document's style sheet of the page. A switch, a preview tick, an
// edit and their undo reach WebKit's computed style and every test
// engine's journal; a rule added to an @media stays there through undo and
// redo; a selector made to end the page script's string runs no code.

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/resource_images.h"
#include "app/utl/module_text.h"
#include "app/webtools/html_inspector.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_edit_view.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "app/webtools/web_tool_html_style_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/context.h"
#include "app/workspaces/design_browser_frame.h"
#include "app/workspaces/design_browser_view.h"
#include "app/workspaces/design_frame.h"
#include "app/workspaces/run_javascript_sync.h"
#include "app/workspaces/workspace_design.h"
#include "engine/css_package.h"
#include "engine/page_script.h"
#include "engine/plugin_provider.h"
#include "halcyne/css/css_style_sheet.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"
#include "tests/app/webtools/design_web_tool_fixture.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/app/workspaces/webkit_engines_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tests/support/wx_display_test.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr std::int32_t kTab = 0;
const CQVWorkspaceKey kKey{kTab, kWorkspaceModeDesign};

// Pages without a doctype: the server sends every path as text/html, which
// a page in quirks mode takes as a style sheet from its own site.
const char kPage[] =
    "<html><head><title>CSS</title><link rel=\"stylesheet\" href=\"/site.css\"></head>"
    "<body><div id=\"middle\"><p id=\"one\">one</p><p id=\"two\">two</p></div></body></html>";
const char kSiteCss[] = "@media screen {\n  #two { top: 0 }\n}\n#one { color: rgb(255, 0, 0) }\n";
const char kRed[] = "rgb(255, 0, 0)";
const char kGreen[] = "rgb(0, 128, 0)";
const char kColourScript[] = "return getComputedStyle(document.getElementById(\"one\")).color;";
const char kHitScript[] = "return String(window.__qvHit);";

// The tree with its icon clicks reachable.
class LiveTree : public CQVWebToolCssTreeView {
 public:
  using CQVCssTreeView::OnItemIconClick;
};

// The Style tab's tree with its icon clicks reachable.
class LiveStyle : public CQVWebToolHtmlStyleView {
 public:
  using CQVCssTreeView::OnItemIconClick;
};

class CssTreeLiveTest : public qv_test::webkit_engines_test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display());
    SetResourceFolder(QV_OUTPUT_DIR "/data");
    qv_test::fresh_workspace_record(kKey).SetUrl(wxString::FromUTF8(server_.url("/page")));
    CQVContext::Instance().SetCurrentTabKey(kTab);
    int webkit = -1;
    for (int i = 0; i < 3; ++i) {
      const std::string name = qv_test::narrow(GetBrowserEngine(i)->browser_name());
      if (name != "Alpha" && name != "Beta") webkit = i;
    }
    ASSERT_GE(webkit, 0);

    main_ = new wxFrame(nullptr, wxID_ANY, "design", wxPoint(0, 0), wxSize(1000, 760));
    wxTheApp->SetTopWindow(main_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(main_);
    ASSERT_NO_FATAL_FAILURE(qv_test::show_design_over_web_tool(main_, kKey, design_, tool_));
    // WebKit first, then the test engines: three panes with the page.
    design_->ToggleEngine(webkit);
    for (int i = 0; i < 3; ++i) {
      if (i != webkit) design_->ToggleEngine(i);
    }
    for (int cell = 0; cell < 3; ++cell) ASSERT_TRUE(Loaded(cell)) << cell;
    ASSERT_TRUE(Until([&] { return Script(kColourScript) == kRed; })) << Script(kColourScript);

    // The tab's background document of the page, and the tree over its
    // style sheet, in a frame of its own beside the workspace.
    tool_->GetController()->Navigate(wxString::FromUTF8(server_.url("/page")));
    ASSERT_TRUE(Until([&] { return tool_->GetController()->IsDocumentLoaded(); }));
    for (const auto& sheet : tool_->GetController()->GetBackgroundBrowser().GetStyleSheets()) {
      if (qv_test::narrow(sheet->address().stylesheet_uri()) == server_.url("/site.css")) sheet_ = sheet;
    }
    ASSERT_NE(sheet_, nullptr);
    treeFrame_ = new wxFrame(main_, wxID_ANY, "css tree", wxPoint(1000, 0), wxSize(280, 400));
    tree_ = new LiveTree();
    ASSERT_TRUE(tree_->Create(treeFrame_, wxID_ANY, wxPoint(0, 0), wxSize(280, 400)));
    treeFrame_->Show();
    ASSERT_TRUE(Until([&] { return treeFrame_->IsShownOnScreen(); }));
    tree_->ShowStyleSheet(sheet_.get());
    ASSERT_EQ(tree_->GetTreeCtrl()->GetItemText(tree_->RuleItemAt(1)), "#one");
  }

  void TearDown() override {
    if (tree_ != nullptr) tree_->ShowStyleSheet(nullptr);
    sheet_.reset();
    CQVContext::Instance().GetTab(kTab)->webToolPane = nullptr;
    qv_test::close_top_frame(main_);
    CQVContext::Teardown();
    SetResourceFolder(wxString());
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 60000ms);
  }

  CQVWorkspaceDesignBrowserView* View(int cell) const {
    auto* frame = dynamic_cast<CQVWorkspaceDesignBrowserFrame*>(design_->GetPane(cell)->GetContent());
    return frame != nullptr ? frame->GetBrowserView() : nullptr;
  }
  bool Loaded(int cell) const {
    return Until([&] {
      CQVWorkspaceDesignBrowserView* view = View(cell);
      return view != nullptr && view->IsBrowserCreated() && view->IsPageLoaded();
    });
  }

  // WebKit's answer to a script (the first pane's), run synchronously.
  std::string Script(const char* script) {
    return qv_test::narrow(RunJavaScriptSync(View(0)->GetBrowser(), tools::windows::utf8_to_utf16(script)));
  }
  // Every statement sent to the test engines so far has run.
  void Settle() {
    for (int cell : {1, 2}) (void)RunJavaScriptSync(View(cell)->GetBrowser(), u"return 1;");
  }

  static Lines Journal(const char* file) { return qv_test::read_lines(Folder().file(file)); }

  // A screenshot of the tree, its frame raised.
  void KeepTreeShot(const std::string& name) {
    treeFrame_->Raise();
    tree_->GetTreeCtrl()->Refresh();
    tree_->GetTreeCtrl()->Update();
    const wxRect rect = tree_->GetScreenRect();
    // The picture is for a reader, not a check: it waits a short while for
    // the highlighted row to be drawn, and is kept whatever the screen shows
    // then (a busy machine that raised no frame costs seconds, not minutes).
    (void)qv_test::wx_pump_until(
        [&] {
          return qv_test::capture_screen(rect.x, rect.y, rect.width, rect.height)
                     .count(rect.x, rect.y, rect.width, rect.height, 0x0064DC, 40) > 0;
        },
        5000ms);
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
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(kJournals[i]);
      EXPECT_TRUE(Until([&] {
        return !qv_test::find_lines(Journal(kJournals[i]), "RunJavaScript ", statement, marks[i]).empty();
      }));
    }
  }

  qv_test::page_server server_{{{"/page", kPage}, {"/site.css", kSiteCss}}};
  wxFrame* main_ = nullptr;
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVWorkspaceDesign* design_ = nullptr;
  CQVWebTool* tool_ = nullptr;
  wxFrame* treeFrame_ = nullptr;
  LiveTree* tree_ = nullptr;
  std::shared_ptr<css::CssStyleSheet> sheet_;
};

const char kBlack[] = "rgb(0, 0, 0)";

TEST_F(CssTreeLiveTest, ASwitchAnEditAndTheirUndoReachWebKitAndEveryTestEngine) {
  // #one's declaration switched off: WebKit's colour goes, the journals get
  // the sheet without it.
  const HTREEITEM colour = tree_->PropertyItemAt(1, 0);
  std::size_t marks[2] = {Journal(kJournals[0]).size(), Journal(kJournals[1]).size()};
  tree_->OnItemIconClick(colour);
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kBlack; })) << Script(kColourScript);
  ExpectInJournals(marks, Statement());
  KeepTreeShot("css_tree_switched_off");

  // Undo: red again everywhere.
  marks[0] = Journal(kJournals[0]).size();
  marks[1] = Journal(kJournals[1]).size();
  tree_->Undo();
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kRed; })) << Script(kColourScript);
  ExpectInJournals(marks, Statement());

  // A preview tick of an open edit reaches every engine before any commit.
  marks[0] = Journal(kJournals[0]).size();
  marks[1] = Journal(kJournals[1]).size();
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

// The CSS tab's edit mode over the same sheet: each changed tick reaches
// WebKit and both test engines while the document keeps its sheet, a text
// made to end the page script's string runs no code, and leaving edit mode
// puts the last text into the document.
TEST_F(CssTreeLiveTest, TheCssTabsEditModeSendsEachChangedTickToEveryEngineAndTheDocumentOnLeaving) {
  CQVWebToolCssFrame* css = tool_->GetController()->GetCssFrame();
  ASSERT_NE(css, nullptr);
  css->FillStyleSheets();
  css->SelectStyleSheet(sheet_.get());
  ASSERT_EQ(css->GetCurrentStyleSheet(), sheet_.get());
  css->OnEditMode();
  wxStyledTextCtrl* editor = css->GetEditView()->GetRichEditCtrl();
  const std::string before = qv_test::narrow(sheet_->content_as_string(true));
  EXPECT_EQ(editor->GetText().ToStdString(wxConvUTF8), before);

  auto journalsShow = [&](const std::size_t marks[2], const std::string& part) {
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(kJournals[i]);
      EXPECT_TRUE(Until([&] {
        const Lines lines = Journal(kJournals[i]);
        for (std::size_t line : qv_test::find_lines(lines, "RunJavaScript ", "", marks[i]))
          if (lines[line].find(part) != std::string::npos) return true;
        return false;
      }));
    }
  };
  std::size_t marks[2] = {Journal(kJournals[0]).size(), Journal(kJournals[1]).size()};
  editor->SetText("#one { color: rgb(0, 128, 0) }\n");
  css->ApplyEditedText();
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kGreen; })) << Script(kColourScript);
  journalsShow(marks, "rgb(0, 128, 0)");
  EXPECT_EQ(qv_test::narrow(sheet_->content_as_string(true)), before) << "the document waits";

  // The shot for the reader: the CSS tab in edit mode below the three
  // engines, WebKit's "one" drawn green.
  tool_->SetMinSize(wxSize(-1, 240));
  tool_->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kCssTab);
  main_->Layout();
  main_->Raise();
  const wxRect shot = main_->GetScreenRect();
  (void)Until([&] {
    return qv_test::capture_screen(shot.x, shot.y, shot.width, shot.height)
               .count(shot.x, shot.y, shot.width, shot.height, 0x008000, 40) > 20;
  });
  qv_test::KeepShot(qv_test::capture_screen(shot.x, shot.y, shot.width, shot.height), "css_tab_edit_mode");

  // The timer's own tick takes the next change.
  marks[0] = Journal(kJournals[0]).size();
  marks[1] = Journal(kJournals[1]).size();
  editor->SetText("#one { color: rgb(0, 0, 255) }\n");
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == "rgb(0, 0, 255)"; })) << Script(kColourScript);
  journalsShow(marks, "rgb(0, 0, 255)");

  editor->SetText("\\\"); window.__qvHit = 1; (\\\"");
  css->ApplyEditedText();
  Settle();
  EXPECT_EQ(Script(kHitScript), "undefined");
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kBlack; })) << "the sheet is the text";

  editor->SetText("#one { color: rgb(0, 128, 0) }\n");
  css->ApplyEditedText();
  css->OnEditMode();
  EXPECT_EQ(qv_test::narrow(sheet_->content_as_string(true)), "#one { color: rgb(0, 128, 0) }\n");
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kGreen; })) << Script(kColourScript);
  EXPECT_EQ(Script(kHitScript), "undefined");
}

// The Style tab on #one: its rule's icon switches the rule off and, at the
// next click, on again in WebKit and both test engines. Its inline style:
// created with a typed declaration, it reaches every engine; a value made
// to end the page script's string runs no code; removing it gives every
// engine the page's colour back.
TEST_F(CssTreeLiveTest, TheStyleTabsRuleSwitchAndInlineStyleReachEveryEngine) {
  CQVWebToolController* controller = tool_->GetController();
  CQVHtmlInspector& inspector = controller->GetHtmlInspector();
  CQVWebToolHtmlStyleView* view = inspector.m_pStyleView;
  ASSERT_NE(view, nullptr);
  std::function<const html::HtmlNode*(const html::HtmlNode*)> find =
      [&](const html::HtmlNode* node) -> const html::HtmlNode* {
    if (node == nullptr) return nullptr;
    const tools::module_wstring* id = node->attribute(u"id");
    if (id != nullptr && *id == u"one") return node;
    for (const html::HtmlNode* child : node->children())
      if (const html::HtmlNode* found = find(child)) return found;
    return nullptr;
  };
  const html::HtmlNode* one =
      find(controller->GetBackgroundBrowser().GetHtmlTree(html::UniversalConditionTarget));
  ASSERT_NE(one, nullptr);
  inspector.SetInspectedNode(one);
  view->RefreshStyle();
  ASSERT_EQ(view->m_bLoaded, 1);

  std::size_t marks[2] = {};
  for (const char* colour : {kBlack, kRed}) {
    SCOPED_TRACE(colour);
    HTREEITEM rule = view->GetTreeCtrl()->GetRootItem();
    ASSERT_EQ(view->GetTreeCtrl()->GetItemText(rule), "#one");
    marks[0] = Journal(kJournals[0]).size();
    marks[1] = Journal(kJournals[1]).size();
    static_cast<LiveStyle*>(view)->OnItemIconClick(rule);
    EXPECT_TRUE(Until([&] { return Script(kColourScript) == colour; })) << Script(kColourScript);
    ExpectInJournals(marks, Statement());
  }

  marks[0] = Journal(kJournals[0]).size();
  marks[1] = Journal(kJournals[1]).size();
  view->OnCreateInlineStyle();
  ASSERT_NE(view->GetTreeCtrl()->GetEditControl(), nullptr) << "an empty property is open";
  view->GetTreeCtrl()->GetEditControl()->ChangeValue("color:rgb(0, 128, 0)");
  view->CommitEdit();
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kGreen; })) << Script(kColourScript);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(kJournals[i]);
    EXPECT_TRUE(Until([&] {
      const Lines lines = Journal(kJournals[i]);
      for (std::size_t line : qv_test::find_lines(lines, "RunJavaScript ", "", marks[i]))
        if (lines[line].find("rgb(0, 128, 0)") != std::string::npos) return true;
      return false;
    }));
  }

  HTREEITEM inlineRule = view->FindRuleItem(view->EntityOf(view->GetTreeCtrl()->GetRootItem()));
  ASSERT_NE(inlineRule, nullptr);
  view->AddPropertyToEnd(inlineRule);
  ASSERT_NE(view->GetTreeCtrl()->GetEditControl(), nullptr);
  view->GetTreeCtrl()->GetEditControl()->ChangeValue("font-family:\\\"); window.__qvHit = 1; (\\\"");
  view->OnTimer(CQVCssTreeView::kPreviewTimerId);
  Settle();
  EXPECT_EQ(Script(kHitScript), "undefined");
  view->CommitEdit();
  Settle();
  EXPECT_EQ(Script(kHitScript), "undefined");

  view->OnRemoveInlineStyle();
  EXPECT_TRUE(Until([&] { return Script(kColourScript) == kRed; })) << Script(kColourScript);
  EXPECT_EQ(view->FindRuleItem(view->EntityOf(view->GetTreeCtrl()->GetRootItem())),
            view->GetTreeCtrl()->GetRootItem());
  EXPECT_NE(view->GetTreeCtrl()->GetItemText(view->GetTreeCtrl()->GetRootItem()), "element.style");
  EXPECT_EQ(Script(kHitScript), "undefined");
}

}  // namespace
