// The HTML tab's element tree built from a real background document: small
// pages, each item's segments, colours and nesting exact; the body chosen
// after a build; a node selected from outside; what a click on a label
// inspects; a document that has no tree yet. (The label maker alone:
// markup_label_test.cpp.)

#include "app/webtools/web_tool_html_main_view.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <boost/make_shared.hpp>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/utl/module_text.h"
#include "app/webtools/markup_label.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_style_view.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"
#include "halcyne/settings.h"
#include "tests/app/webtools/document_engine_suite.h"
#include "tests/app/webtools/html_tab_state.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

using View = CQVWebToolHtmlMainView;

// A target of an engine that expands conditional comments as version 8.
class Version8 : public html::ConditionTargetBase {
 public:
  bool evaluate(const tools::module_wstring& name, float* value) override {
    if (name == u"supports_ie_conditional_comments" || name == u"IE") {
      *value = name == u"IE" ? 8.0f : 1.0f;
      return true;
    }
    return false;
  }
};

// A segment as "<colour letter>'text'": M markup, T tag, N attribute name,
// V attribute value, X text, C comment, L line number, B line text.
std::string Segment(const wxString& text, std::uint32_t colour) {
  static const std::map<std::uint32_t, char> letters = {
      {View::kMarkupColor, 'M'},     {View::kTagColor, 'T'},     {View::kAttrNameColor, 'N'},
      {View::kAttrValueColor, 'V'},  {View::kTextColor, 'X'},    {View::kCommentColor, 'C'},
      {View::kLineNumberColor, 'L'}, {View::kLineTextColor, 'B'}};
  auto letter = letters.find(colour);
  return std::string(1, letter == letters.end() ? '?' : letter->second) + "'" + std::string(text.utf8_str()) +
         "'";
}

class HtmlMainViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_document_engine(false)); }
  static void TearDownTestSuite() { qv_test::stop_document_engine(); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::start_wx_app());
    ASSERT_TRUE(qv_test::wx_has_display()) << "needs a display";
    frame_ = new wxFrame(nullptr, wxID_ANY, "element tree", wxDefaultPosition, wxSize(600, 400));
    pane_ = new CQVWebTool;
    ASSERT_TRUE(pane_->Create(frame_, nullptr, nullptr));
    pane_->Show(false);
    controller_ = pane_->GetController();
    view_ = new View;
    ASSERT_TRUE(view_->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(600, 400)));
    view_->SetController(controller_);
    frame_->Show();
  }
  void TearDown() override {
    frame_->Destroy();
    qv_test::wx_pump_pending();
  }

  // Loads the page into the background document and builds the tree.
  void Build(const std::string& page) {
    std::ofstream(dir_.file("page.html"), std::ios::binary | std::ios::trunc) << page;
    CQVWebToolBackgroundBrowser& background = controller_->GetBackgroundBrowser();
    // The flags of the last load would answer at once: this load's report
    // sets them again.
    background.loaded = 0;
    background.failed = 0;
    background.LoadUri(wxString::FromUTF8("file://" + dir_.file("page.html")));
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return background.loaded != 0 || background.failed != 0; }));
    ASSERT_EQ(background.loaded, 1);
    view_->BuildTree();
  }

  CExTreeCtrl& Tree() const { return *view_->GetTreeCtrl(); }

  // Every item in pre-order: two spaces per level, its segments, "+" for a
  // closing item (drawn at its parent's label).
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    Walk(TVI_ROOT, 0, rows);
    return rows;
  }
  void Walk(HTREEITEM parent, int depth, std::vector<std::string>& rows) const {
    for (HTREEITEM item = Tree().GetChildItem(parent); item != nullptr;
         item = Tree().GetNextSiblingItem(item)) {
      const CExTreeCtrl::TREEITEMDATA& record = Tree().m_itemDataMap.at(item);
      std::string row(2 * depth, ' ');
      const auto segments = Tree().GetItemSegments(item);
      for (size_t i = 0; i < segments.size(); ++i) {
        row += (i ? " " : "") + Segment(segments[i].first, segments[i].second);
      }
      if (record.alignWithParent) row += " +";
      rows.push_back(row);
      Walk(item, depth + 1, rows);
    }
  }
  // The node an item carries.
  const html::HtmlNode* NodeOf(HTREEITEM item) const {
    return reinterpret_cast<const html::HtmlNode*>(Tree().GetItemData(item));
  }
  // The first item in pre-order whose label holds text.
  HTREEITEM ItemWith(const wxString& text, HTREEITEM parent = TVI_ROOT) const {
    for (HTREEITEM item = Tree().GetChildItem(parent); item != nullptr;
         item = Tree().GetNextSiblingItem(item)) {
      if (Tree().GetItemText(item).Contains(text)) return item;
      if (HTREEITEM inner = ItemWith(text, item)) return inner;
    }
    return nullptr;
  }

  qv_test::temp_dir dir_;
  wxFrame* frame_ = nullptr;
  CQVWebTool* pane_ = nullptr;
  CQVWebToolController* controller_ = nullptr;
  View* view_ = nullptr;
};

struct TreeCase {
  const char* name;
  std::string page;
  std::vector<std::string> rows;
  bool version8 = false;  // the tree of a target that expands conditional comments
};

const std::string kHtml = "M'<' T'html' M'>'";
const std::string kHtmlEnd = "  M'</' T'html' M'>' +";
const std::string kHeadEmpty = "  M'<' T'head' M'/>'";
const std::string kBody = "  M'<' T'body' M'>'";
const std::string kBodyEnd = "    M'</' T'body' M'>' +";

TEST_F(HtmlMainViewTest, EachNodeKindShowsItsItemsInTheColoursOfSourceText) {
  const std::string x130(130, 'x'), x40(40, 'x'), y99(99, 'y'), z100(100, 'z');
  const std::vector<TreeCase> cases = {
      {"childless elements",
       "<!DOCTYPE html><html><head></head><body><br><div></div><img src=\"a.png\"><HR></body></html>",
       {"M'<' T'!DOCTYPE html' M'>'", kHtml, kHeadEmpty, kBody, "    M'<' T'br' M'>'",
        "    M'<' T'div' M'/>'", "    M'<' T'img' M' ' N'src' M'=\"' V'a.png' M'\"' M'>'",
        "    M'<' T'hr' M'>'", kBodyEnd, kHtmlEnd}},
      {"one text child on one row; a script's text as lines",
       "<html><head><script>var a = 1;\n\tb();\n</script></head><body><p class=\"c\">Hello</p></body></html>",
       {kHtml, "  M'<' T'head' M'>'", "    M'<' T'script' M'>'", "      L'   1 ' B'var a = 1;'",
        "      L'   2 ' B'  b();'", "      M'</' T'script' M'>' +", "    M'</' T'head' M'>' +", kBody,
        "    M'<' T'p' M' ' N'class' M'=\"' V'c' M'\"' M'>' X'Hello' M'</' T'p' M'>'", kBodyEnd, kHtmlEnd}},
      {"two texts, or one element child: start, children, end",
       "<html><head></head><body><p>a<!--c-->b</p><div><span>x</span></div></body></html>",
       {kHtml, kHeadEmpty, kBody, "    M'<' T'p' M'>'", "      X'a'", "      C'<!--' C'c' C'-->'",
        "      X'b'", "      M'</' T'p' M'>' +", "    M'<' T'div' M'>'",
        "      M'<' T'span' M'>' X'x' M'</' T'span' M'>'", "      M'</' T'div' M'>' +", kBodyEnd, kHtmlEnd}},
      {"line breaks in a text and a value stand on one row as spaces",
       "<html><head></head><body><p title=\"a\nb\">one\ntwo</p><!--x\ny--></body></html>",
       {kHtml, kHeadEmpty, kBody,
        "    M'<' T'p' M' ' N'title' M'=\"' V'a b' M'\"' M'>' X'one two' M'</' T'p' M'>'",
        "    C'<!--' C'x y' C'-->'", kBodyEnd, kHtmlEnd}},
      {"characters beyond ASCII keep their place and colour",
       "<html><head><meta charset=\"utf-8\"></head><body><p title=\"\xF0\x9F\x98\x80!\">caf\xC3\xA9 "
       "\xE2\x82\xAC</p>"
       "</body></html>",
       {kHtml, "  M'<' T'head' M'>'", "    M'<' T'meta' M' ' N'charset' M'=\"' V'utf-8' M'\"' M'>'",
        "    M'</' T'head' M'>' +", kBody,
        "    M'<' T'p' M' ' N'title' M'=\"' V'\xF0\x9F\x98\x80!' M'\"' M'>' X'caf\xC3\xA9 \xE2\x82\xAC' "
        "M'</' T'p' "
        "M'>'",
        kBodyEnd, kHtmlEnd}},
      {"long lines are cut at 130, after a space, and empty lines kept",
       "<html><head></head><body><script>" + std::string(300, 'x') + "\n" + y99 + " " + z100 +
           "\n\nend\n</script></body></html>",
       {kHtml, kHeadEmpty, kBody, "    M'<' T'script' M'>'", "      L'   1 ' B'" + x130 + "'",
        "      L'     ' B'" + x130 + "'", "      L'     ' B'" + x40 + "'", "      L'   2 ' B'" + y99 + " '",
        "      L'     ' B'" + z100 + "'", "      L'   3 ' B''", "      L'   4 ' B'end'",
        "      M'</' T'script' M'>' +", kBodyEnd, kHtmlEnd}},
      {"conditional content: markers show, hidden content and its children do not",
       "<html><head></head><body><!--[if IE 8]><p id=\"old\">old</p><![endif]-->"
       "<!--[if lt IE 7]><p>older</p><![endif]--></body></html>",
       {kHtml, kHeadEmpty, kBody, "    M'<' T'![if IE 8]' M'>'",
        "    M'<' T'p' M' ' N'id' M'=\"' V'old' M'\"' M'>' X'old' M'</' T'p' M'>'",
        "    M'<' T'![endif]' M'>'", kBodyEnd, kHtmlEnd},
       true},
  };
  const html::ConditionTarget version8 = html::ConditionTarget::make(boost::make_shared<Version8>());
  settings::add_html_tree_target(version8);
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    controller_->GetHtmlInspector().m_pTarget = c.version8 ? &version8 : &html::UniversalConditionTarget;
    Build(c.page);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(view_->m_bLoaded, 1);
    // Every item carries a node; a closing item its element's.
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = Tree().GetRootItem(); item != nullptr;) {
      items.push_back(item);
      HTREEITEM next = Tree().GetChildItem(item);
      for (HTREEITEM at = item; next == nullptr && at != nullptr; at = Tree().GetParentItem(at)) {
        next = Tree().GetNextSiblingItem(at);
      }
      item = next;
    }
    for (HTREEITEM item : items) {
      ASSERT_NE(NodeOf(item), nullptr) << Tree().GetItemText(item);
      if (Tree().m_itemDataMap.at(item).alignWithParent) {
        EXPECT_EQ(NodeOf(item), NodeOf(Tree().GetParentItem(item)));
      }
      // The index leads from the node to its first item.
      EXPECT_NE(view_->ItemOf(NodeOf(item)), nullptr);
    }
  }
  controller_->GetHtmlInspector().m_pTarget = &html::UniversalConditionTarget;
  settings::remove_html_tree_target(version8);
}

TEST_F(HtmlMainViewTest, AnItemCutIntoLinesKeysItsNodeToTheFirstLine) {
  Build("<html><head><style>a{}\nb{}</style></head><body></body></html>");
  HTREEITEM first = ItemWith("a{}");
  HTREEITEM second = ItemWith("b{}");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(NodeOf(first), NodeOf(second));
  EXPECT_EQ(view_->ItemOf(NodeOf(first)), first);
  EXPECT_EQ(Tree().m_keyMap.at(reinterpret_cast<std::intptr_t>(NodeOf(first))), first);
}

// Rows of hostile start tags and texts: a megabyte title among ten
// thousand attributes, five thousand classes, bidirectional overrides and a
// NUL. Each row is short, says what it leaves out with "…" (the whole in
// its tool tip), and shows the characters that would turn or hide markup.
TEST_F(HtmlMainViewTest, AHugeOrHostileStartTagShowsAShortRowThatKeepsItsMarkupInOrder) {
  std::string page = "<html><head></head><body><div title=\"" + std::string(1 << 20, 't') + "\"";
  for (int i = 0; i < 10000; ++i) page += " data-a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  page += "></div><p class=\"";
  for (int i = 0; i < 5000; ++i) page += "c" + std::to_string(i) + " ";
  page += "\">classes</p>";
  page +=
      "<p class=\"\xE2\x80\xAE"
      "bidi\">a</p><p>\xE2\x80\xAE"
      "reversed</p>";
  page += std::string("<p>\xE2\x80\xB9") + '\0' + "p>tag</p></body></html>";
  Build(page);
  HTREEITEM body = ItemWith("<body>");
  ASSERT_NE(body, nullptr);
  Tree().Expand(body, TVE_EXPAND);
  std::vector<wxString> rows;
  for (HTREEITEM item = Tree().GetChildItem(body); item != nullptr; item = Tree().GetNextSiblingItem(item))
    rows.push_back(Tree().GetItemText(item));
  ASSERT_EQ(rows.size(), 6u);
  const wxString ellipsis(wxUniChar(0x2026));
  // The div: its title cut at 200 characters, the attributes until the row
  // is full.
  EXPECT_TRUE(rows[0].StartsWith("<div title=\"" + wxString(200, 't') + ellipsis + "\" data-a0=\"0\""))
      << rows[0].Left(300);
  EXPECT_LE(rows[0].length(), MarkupLabel::kLabelMax + 20);
  EXPECT_TRUE(rows[0].EndsWith(ellipsis)) << rows[0].Right(40);
  EXPECT_FALSE(rows[0].Contains("data-a9999"));
  // The class list cut, the text and the end tag after it.
  EXPECT_TRUE(rows[1].StartsWith("<p class=\"c0 c1 c2 ")) << rows[1].Left(100);
  EXPECT_TRUE(rows[1].EndsWith(ellipsis + "\">classes</p>")) << rows[1].Right(40);
  EXPECT_LT(rows[1].length(), 230u);
  // The overrides as references: nothing after them is turned around.
  EXPECT_EQ(rows[2], "<p class=\"&#x202E;bidi\">a</p>");
  EXPECT_EQ(rows[3], "<p>&#x202E;reversed</p>");
  // The NUL as U+FFFD: the text does not read like a tag.
  EXPECT_EQ(rows[4], wxString::FromUTF8("<p>\xE2\x80\xB9\xEF\xBF\xBDp>tag</p>"));

  // The tool tips: the shortened rows list what they leave out, whole rows
  // have none.
  Tree().SetSize(wxSize(600, 400));
  Tree().Update();
  const auto tipOf = [&](HTREEITEM item) {
    Tree().EnsureVisible(item);
    wxRect label;
    if (!Tree().GetItemRect(item, &label, true)) return wxString("(no row)");
    return Tree().ToolTipAt(wxPoint(label.x + 10, label.y + label.height / 2));
  };
  HTREEITEM div = Tree().GetChildItem(body);
  const wxString divTip = tipOf(div);
  EXPECT_TRUE(divTip.StartsWith("<div\n  title=\"" + wxString(4000, 't') + ellipsis + "\"\n  data-a0=\"0\""))
      << divTip.Left(100);
  EXPECT_TRUE(divTip.EndsWith("\n  data-a38=\"38\"\n  (9961 more attributes)>")) << divTip.Right(100);
  HTREEITEM classes = Tree().GetNextSiblingItem(div);
  EXPECT_TRUE(tipOf(classes).StartsWith("<p\n  class=\"c0 c1 c2 ")) << tipOf(classes).Left(40);
  EXPECT_GT(tipOf(classes).length(), 4000u);
  EXPECT_EQ(tipOf(Tree().GetNextSiblingItem(classes)), "");
}

TEST_F(HtmlMainViewTest, ALabelOffTheScreenIsMadeFromItsNodeWhenRead) {
  std::string page = "<html><body>";
  for (int i = 0; i < 300; ++i)
    page += "<p id=\"p" + std::to_string(i) + "\">text " + std::to_string(i) + "</p>";
  Build(page + "</body></html>");
  HTREEITEM body = ItemWith("<body>");
  ASSERT_NE(body, nullptr);
  Tree().Expand(body, TVE_EXPAND);
  Tree().Refresh();
  Tree().Update();
  // The last paragraph's row lies far below the window: no label yet.
  HTREEITEM last = Tree().GetChildItem(body);
  for (HTREEITEM next = last; next != nullptr; next = Tree().GetNextSiblingItem(next)) {
    if (!Tree().m_itemDataMap.at(next).alignWithParent) last = next;
  }
  EXPECT_FALSE(Tree().GetItems().IsTextPending(body));
  EXPECT_TRUE(Tree().GetItems().IsTextPending(last));
  std::string row;
  for (const auto& [text, colour] : Tree().GetItemSegments(last)) row += Segment(text, colour) + " ";
  EXPECT_EQ(row, "M'<' T'p' M' ' N'id' M'=\"' V'p299' M'\"' M'>' X'text 299' M'</' T'p' M'>' ");
  EXPECT_FALSE(Tree().GetItems().IsTextPending(last));
  EXPECT_EQ(view_->ItemOf(NodeOf(last)), last);
}

TEST_F(HtmlMainViewTest, FindLineBreakCutsAfterASpaceThenAPunctuationMarkThenAt130) {
  const struct {
    const char* name;
    std::string text;
    size_t piece;
  } cases[] = {
      {"no break", std::string(300, 'x'), 130},
      {"a space at 100", std::string(99, 'x') + " " + std::string(100, 'x'), 100},
      {"the last space within 130", "a b" + std::string(200, 'x'), 2},
      {"a space beyond 130 does not count", std::string(130, 'x') + " x", 130},
      {"a brace when no space", std::string(50, 'x') + "{" + std::string(100, 'x'), 51},
      {"the last of ; { } ( )",
       std::string(10, 'x') + ";" + std::string(10, 'x') + ")" + std::string(120, 'x'), 22},
      {"a space wins over a later brace", "x " + std::string(100, 'x') + "}" + std::string(50, 'x'), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(View::FindLineBreak(wxString(c.text)), c.piece);
  }
}

TEST_F(HtmlMainViewTest, TheBodyIsTheFirstChildOfARootItemThatSaysBody) {
  const struct {
    const char* name;
    std::string page;
    std::string highlighted;  // a text of the highlighted label
  } cases[] = {
      {"the body element", "<html><head></head><body><p>x</p></body></html>", "<body>"},
      {"an earlier label that says body", "<html><head data-x=\"Body\"></head><body></body></html>", "Body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.page);
    Tree().Expand(Tree().GetRootItem(), TVE_COLLAPSE);
    controller_->GetHtmlInspector().SetInspectedNode(nullptr);
    view_->SelectBody();
    HTREEITEM highlighted = Tree().GetDropHilightItem();
    ASSERT_NE(highlighted, nullptr);
    EXPECT_TRUE(Tree().GetItemText(highlighted).Contains(c.highlighted)) << Tree().GetItemText(highlighted);
    EXPECT_EQ(controller_->GetHtmlInspector().GetInspectedNode(), NodeOf(highlighted));
    EXPECT_NE(Tree().GetItemState(Tree().GetRootItem(), TVIS_EXPANDED), 0u) << "the root item is opened";
  }
}

TEST_F(HtmlMainViewTest, SelectNodeRevealsTheNodesItemAndALabelClickInspectsItsNode) {
  std::string page = "<html><head></head><body>";
  for (int i = 0; i < 80; ++i) page += "<p>row " + std::to_string(i) + "</p>";
  page += "<div><span>deep</span><i>x</i></div></body></html>";
  Build(page);
  HTREEITEM deep = ItemWith("deep");
  ASSERT_NE(deep, nullptr);
  const html::HtmlNode* span = NodeOf(deep);
  HTREEITEM div = Tree().GetParentItem(deep);
  Tree().Expand(div, TVE_COLLAPSE);
  Tree().Select(Tree().GetRootItem(), TVGN_FIRSTVISIBLE);

  view_->SelectNode(span);
  EXPECT_EQ(Tree().GetDropHilightItem(), deep);
  EXPECT_NE(Tree().GetItemState(div, TVIS_EXPANDED), 0u);
  wxRect row;
  ASSERT_TRUE(Tree().GetItemRect(deep, &row, false));
  EXPECT_GE(row.y, 0);
  EXPECT_LE(row.GetBottom(), Tree().GetClientSize().y);

  // Null, and a node without an item of its own (a text shown inside its
  // element's row), change nothing.
  view_->SelectNode(nullptr);
  EXPECT_EQ(Tree().GetDropHilightItem(), deep);
  ASSERT_EQ(span->children().size(), 1u);
  view_->SelectNode(span->children()[0]);
  EXPECT_EQ(Tree().GetDropHilightItem(), deep);

  // A click on a label: highlighted and inspected, its tab refreshed.
  CQVWebToolHtmlStyleView* style = controller_->GetHtmlInspector().m_pStyleView;
  ASSERT_NE(style, nullptr);
  qv_test::MarkStyle(*controller_);
  HTREEITEM italic = ItemWith("<i>");
  const html::HtmlNode* italicNode = NodeOf(italic);
  ASSERT_NE(italicNode, nullptr);
  view_->OnItemLabelClick(italic);
  EXPECT_EQ(Tree().GetDropHilightItem(), italic);
  EXPECT_EQ(controller_->GetHtmlInspector().GetInspectedNode(), italicNode);
  EXPECT_EQ(qv_test::StyleTab(*controller_), "filled") << "the active tab shows the node";

  // The loading item carries no node: nothing is inspected, the tabs are
  // emptied rather than left showing the element chosen before.
  view_->ShowLoading();
  view_->OnItemLabelClick(Tree().GetRootItem());
  EXPECT_EQ(controller_->GetHtmlInspector().GetInspectedNode(), nullptr);
  EXPECT_EQ(qv_test::StyleTab(*controller_), "empty");
  EXPECT_EQ(Tree().GetDropHilightItem(), Tree().GetRootItem());
}

TEST_F(HtmlMainViewTest, ADocumentWithoutATreeGivesAnEmptyLoadedTree) {
  // Nothing loaded yet: the document has no tree for any target.
  view_->ShowLoading();
  view_->BuildTree();
  EXPECT_EQ(Tree().GetCount(), 0u);
  EXPECT_EQ(view_->m_bLoaded, 1);
  EXPECT_EQ(Tree().GetCursorId(), IDC_ARROW);

  // A target registered after the load has no tree of that page either.
  Build("<html><body><p>x</p></body></html>");
  EXPECT_GT(Tree().GetCount(), 0u);
  const html::ConditionTarget late = html::ConditionTarget::make(boost::make_shared<Version8>());
  settings::add_html_tree_target(late);
  controller_->GetHtmlInspector().m_pTarget = &late;
  view_->BuildTree();
  EXPECT_EQ(Tree().GetCount(), 0u);
  EXPECT_EQ(view_->m_bLoaded, 1);
  controller_->GetHtmlInspector().m_pTarget = &html::UniversalConditionTarget;
  settings::remove_html_tree_target(late);
}

}  // namespace
