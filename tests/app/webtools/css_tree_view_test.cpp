// The CSS rule tree over small style sheets: its items, switches, adding and
// removing, the order of model edit, recording and propagation, editing in
// place (keys, preview ticks, every road an edit ends by), and undo and
// redo giving back the sheet's text byte for byte.

#include "app/webtools/web_tool_css_tree_view.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/textctrl.h>

#include <glib.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/menu_resources.h"
#include "app/controls/resource_images.h"
#include "app/utl/module_text.h"
#include "engine/engine_initialization.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_property_values.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"
#include "tools/utf_conversion.h"

namespace {

using qv_test::DisplayTest;

// Five rules, two of them in an @media, comments before some, a switched-off
// declaration, a rule without declarations.
const char* const kSheet =
    "/* head */\n"
    "a { color: red; /*qv:off margin: 0; */ padding: 1px }\n"
    "\n"
    "/* before b */\n"
    "b { color: blue }\n"
    "@media print {\n"
    "  /* first in print */\n"
    "  c { display: none }\n"
    "  d { top: 0 }\n"
    "}\n"
    "e { left: 1px; /* after left */ right: 2px }\n"
    "f {}\n";

std::string Utf8(const tools::module_wstring& text) {
  return utl::ToUtf8(utl::ToWxString(text));
}

// The tree with its three roads to the outside logged: each entry tells the
// road and whether the watched entity still stood in the sheet then.
class SpyTree : public CQVWebToolCssTreeView {
 public:
  using CQVCssTreeView::OnItemIconClick;
  using CQVCssTreeView::OnItemLabelClick;
  using CQVCssTreeView::PreTranslateKey;

  void PropagateCssEntity(css::CssEntity* entity) override {
    Log("propagate");
    propagatedTexts.push_back(SheetText(false));
    CQVWebToolCssTreeView::PropagateCssEntity(entity);
  }
  void PropagateStyleSheet(css::CssEntity* sheet) override {
    Log("propagate sheet");
    propagatedTexts.push_back(SheetText(false));
    CQVWebToolCssTreeView::PropagateStyleSheet(sheet);
  }
  bool Record(const std::function<CQVCssUndoRedoManager::CCommand*()>& capture) override {
    Log("record");
    return CQVWebToolCssTreeView::Record(capture);
  }

  // Notices are written down; with realNotices they show as well.
  void ShowHistoryNotice(const wxString& text) override {
    notices.push_back(utl::ToUtf8(text));
    if (realNotices) CQVWebToolCssTreeView::ShowHistoryNotice(text);
  }

  std::string SheetText(bool keepDisabled) const {
    return m_pStyleSheet != nullptr ? Utf8(m_pStyleSheet->content_as_string(keepDisabled)) : std::string();
  }

  // Whether the watched text occurs in the sheet's text for the engines.
  std::string watch;
  std::vector<std::string> log;
  std::vector<std::string> propagatedTexts;
  std::vector<std::string> notices;
  bool realNotices = false;

 private:
  void Log(const std::string& road) {
    log.push_back(road +
                  (watch.empty() ? "" : (SheetText(false).find(watch) != std::string::npos ? " +" : " -")));
  }
};

class CssTreeViewTest : public DisplayTest {
 protected:
  void SetUp() override {
    qv_test::process_config_home();
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    SetResourceFolder(QV_OUTPUT_DIR "/data");
    // The usage statistics run as in the program.
    qvengine::EngineInitializationSettings folders;
    folders.user_folder = tools::windows::utf8_to_utf16(folder_.file("user"));
    folders.temp_folder = tools::windows::utf8_to_utf16(folder_.path().string());
    qvengine::StatisticsInformation information;
    information.application_version = u"1.3.1";
    ASSERT_TRUE(qvengine::uniform_engine_initialization(folders, information));
    frame_ = NewFrame(wxSize(520, 760));
    view_ = new SpyTree();
    ASSERT_TRUE(view_->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(500, 740)));
    tree_ = view_->GetTreeCtrl();
    ShowActive(frame_);
    Load(kSheet);
  }

  void TearDown() override {
    SetResourceFolder(wxString());
    DisplayTest::TearDown();
    qvengine::uniform_engine_shutdown();
  }

  void Load(const std::string& text) {
    view_->ShowStyleSheet(nullptr);
    sheet_ = css::CssStyleSheet::create(css::CssStyleSheetAddress(u"http://127.0.0.1/site.css"),
                                        utl::ToUtf16As<tools::module_wstring>(wxString::FromUTF8(text)));
    view_->ShowStyleSheet(sheet_.get());
    NextFrame(frame_);  // the rows laid out: hits find them
    view_->log.clear();
    view_->propagatedTexts.clear();
    view_->notices.clear();
  }

  // A root item the view did not make, first: every rule is then off the
  // three-item rhythm, where no step of the history could find it again.
  HTREEITEM Stray() { return tree_->InsertItem("stray", TVI_ROOT, TVI_FIRST); }

  std::string Text() const { return view_->SheetText(true); }

  // Every rule and declaration of the sheet, in document order, with its
  // line and on/off state.
  std::string Lines() const {
    std::string out;
    std::function<void(const css::CssEntity&)> walk = [&](const css::CssEntity& entity) {
      if (entity.type() == css::CssEntityType::rule || entity.type() == css::CssEntityType::property) {
        out += std::to_string(entity.line()) + (entity.is_enabled() ? "+" : "-") + " ";
      }
      if (const auto* list = entity.as_container()) {
        for (const auto& child : list->children()) walk(*child);
      }
    };
    walk(*sheet_);
    return out;
  }

  // The tree as text: each item's label, kind, image and colour, children
  // indented.
  std::string Items() const {
    std::string out;
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM first, int depth) {
      for (HTREEITEM at = first; at != nullptr; at = tree_->GetNextSiblingItem(at)) {
        int image = -1, selected = -1;
        tree_->GetItemImage(at, image, selected);
        const auto record = tree_->m_itemDataMap.find(at);
        const unsigned color = record != tree_->m_itemDataMap.end() ? record->second.textColor : 0;
        const std::string suffix =
            record != tree_->m_itemDataMap.end() ? utl::ToUtf8(record->second.Suffix()) : std::string();
        char line[200];
        std::snprintf(line, sizeof line, "%*s%s%s k%d i%d c%06X\n", depth * 2, "",
                      utl::ToUtf8(tree_->GetItemText(at)).c_str(), suffix.c_str(), view_->KindOf(at), image,
                      color);
        out += line;
        walk(tree_->GetChildItem(at), depth + 1);
      }
    };
    walk(tree_->GetChildItem(TVI_ROOT), 0);
    return out;
  }

  HTREEITEM Rule(int index) const { return view_->RuleItemAt(index); }
  HTREEITEM Property(int rule, int property) const { return view_->PropertyItemAt(rule, property); }

  // A right click's context item, hit through its label's screen point
  // (tried until the tree has laid out its rows, which it does before its
  // next frame).
  void SetContext(HTREEITEM item) {
    tree_->EnsureVisible(item);
    ASSERT_TRUE(Pump([&] {
      wxRect label;
      HTREEITEM hit = nullptr;
      return tree_->GetItemRect(item, &label, true) &&
             tree_->FindContextItem(tree_->ClientToScreen(wxPoint(label.x + 2, label.y + label.height / 2)),
                                    hit) != 0 &&
             hit == item;
    }));
  }

  void Command(unsigned int id) {
    wxCommandEvent event(wxEVT_MENU, static_cast<int>(id));
    event.SetEventObject(view_);
    view_->ProcessWindowEvent(event);
  }

  bool Key(int code, bool control = false) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.m_controlDown = control;
    return view_->PreTranslateKey(event);
  }

  wxTextCtrl* Field() const { return tree_->GetEditControl(); }

  // Opens the item's edit, types text in place of the field's, and lets
  // the preview see it.
  void Edit(HTREEITEM item, const wxString& text) {
    view_->BeginEdit(item);
    ASSERT_NE(Field(), nullptr);
    Field()->ChangeValue(text);
    view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
  }

  std::size_t Commands() const { return view_->m_pUndoManager->GetCount(); }
  int Index() const { return view_->m_pUndoManager->GetIndex(); }

  qv_test::temp_dir folder_;
  qv_test::TestFrame* frame_ = nullptr;
  SpyTree* view_ = nullptr;
  CExTreeCtrl* tree_ = nullptr;
  std::shared_ptr<css::CssStyleSheet> sheet_;
};

// ---------------------------------------------------------------------------
// Structure

// A rule of a block shows the block beside its selector: it applies only
// under the block's condition.
TEST_F(CssTreeViewTest, ASheetIsRuleTriplesWithNestedRulesFlatInDocumentOrder) {
  EXPECT_EQ(Items(),
            "a { k1 i1 cDC6400\n"
            "  color: red; k2 i1 c004600\n"
            "  margin: 0; k2 i2 c969696\n"
            "  padding: 1px; k2 i1 c004600\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n"
            "b { k1 i1 cDC6400\n"
            "  color: blue; k2 i1 c004600\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n"
            "c {   @media print k1 i1 cDC6400\n"
            "  display: none; k2 i1 c004600\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n"
            "d {   @media print k1 i1 cDC6400\n"
            "  top: 0; k2 i1 c004600\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n"
            "e { k1 i1 cDC6400\n"
            "  left: 1px; k2 i1 c004600\n"
            "  right: 2px; k2 i1 c004600\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n"
            "f { k1 i0 cDC6400\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n");
  // The closing item's suffix stands at 25; the icons are the five pictures.
  EXPECT_EQ(tree_->m_itemDataMap[tree_->GetNextSiblingItem(Rule(0))].SuffixX(), 25);
  ASSERT_NE(tree_->GetImageList(), nullptr);
  EXPECT_EQ(tree_->GetImageList()->GetImageCount(), 5);
  EXPECT_TRUE(view_->CanFind());
  EXPECT_EQ(Text(), kSheet) << "showing changes nothing";
}

TEST_F(CssTreeViewTest, TheRuleFollowsItsPropertiesAndARuleWithoutAnyCannotBeSwitched) {
  // b's only declaration off: b goes off and grey; on again: b back on.
  view_->SetPropertyEnabled(Property(1, 0), false);
  EXPECT_FALSE(view_->EntityOf(Rule(1))->is_enabled());
  int image = -1, selected = -1;
  tree_->GetItemImage(Rule(1), image, selected);
  EXPECT_EQ(image, CQVCssTreeView::kImageOff);
  EXPECT_EQ(tree_->m_itemDataMap[Rule(1)].textColor, CQVCssTreeView::kGreyColor);
  view_->SetPropertyEnabled(Property(1, 0), true);
  EXPECT_TRUE(view_->EntityOf(Rule(1))->is_enabled());
  tree_->GetItemImage(Rule(1), image, selected);
  EXPECT_EQ(image, CQVCssTreeView::kImageOn);

  // Its declaration removed: no icon, and switching it does nothing at all.
  SetContext(Property(1, 0));
  Command(ID_REMOVE_PROPERTY);
  tree_->GetItemImage(Rule(1), image, selected);
  EXPECT_EQ(image, -1);
  const std::string before = Text();
  view_->log.clear();
  view_->SetRuleEnabled(Rule(1), false);
  EXPECT_TRUE(view_->EntityOf(Rule(1))->is_enabled());
  EXPECT_TRUE(view_->log.empty()) << "no propagation";
  EXPECT_EQ(Text(), before);
}

TEST_F(CssTreeViewTest, RulesAreAddedFirstAndLastAndRemovedAsThreeRootItems) {
  // Before the first: a new first rule of the sheet and of the tree.
  SetContext(Rule(0));
  Command(ID_ADD_RULE_BEFORE);
  ASSERT_EQ(view_->GetEditItem(), Rule(0));
  Field()->ChangeValue("h1");
  Key(WXK_RETURN);  // on to a new property of h1
  Field()->ChangeValue("color:green");
  view_->CommitEdit();
  EXPECT_LT(Text().find("h1 {"), Text().find("a {")) << Text();
  EXPECT_EQ(view_->RuleIndexOf(view_->FindRuleItem(sheet_->children().front().get())), 0);

  // After the last (f): at the end of the tree, after the last blank item.
  const unsigned count = tree_->GetCount();
  SetContext(Rule(6));
  Command(ID_ADD_RULE_AFTER);
  ASSERT_EQ(view_->GetEditItem(), Rule(7));
  EXPECT_EQ(tree_->GetNextSiblingItem(tree_->GetNextSiblingItem(tree_->GetNextSiblingItem(Rule(7)))),
            nullptr);
  Field()->ChangeValue("footer");
  view_->CommitEdit();
  EXPECT_NE(Text().find("f {}\nfooter {"), std::string::npos) << Text();
  EXPECT_EQ(tree_->GetCount(), count + 4) << "rule, add item, closing, blank";

  // Removing b takes its three root items; c keeps its place in the triples.
  css::CssEntity* c = view_->EntityOf(Rule(3));
  unsigned roots = 0;
  for (HTREEITEM at = tree_->GetChildItem(TVI_ROOT); at != nullptr; at = tree_->GetNextSiblingItem(at))
    ++roots;
  SetContext(Rule(2));
  Command(ID_REMOVE_RULE);
  unsigned after = 0;
  for (HTREEITEM at = tree_->GetChildItem(TVI_ROOT); at != nullptr; at = tree_->GetNextSiblingItem(at))
    ++after;
  EXPECT_EQ(after, roots - 3);
  EXPECT_EQ(view_->EntityOf(Rule(2)), c);
  EXPECT_EQ(Text().find("b {"), std::string::npos);
}

TEST_F(CssTreeViewTest, NestedRulesGetTheirNewNeighboursInsideTheirBlock) {
  SetContext(Rule(3));  // d, last of @media print
  Command(ID_ADD_RULE_AFTER);
  Field()->ChangeValue("d2");
  view_->CommitEdit();
  SetContext(Rule(2));  // c, first of @media print
  Command(ID_ADD_RULE_BEFORE);
  Field()->ChangeValue("c0");
  view_->CommitEdit();
  const std::string text = Text();
  const auto media = text.find("@media print {"), end = text.find("}\ne {");
  for (const char* rule : {"c0 {", "d2 {"}) {
    const auto at = text.find(rule);
    EXPECT_TRUE(at > media && at < end) << rule << " in\n" << text;
  }
  // Their rows show the block, as their neighbours' do.
  for (int rule : {2, 5}) {
    EXPECT_EQ(utl::ToUtf8(tree_->m_itemDataMap[Rule(rule)].Suffix()), " {   @media print")
        << utl::ToUtf8(tree_->GetItemText(Rule(rule)));
  }
}

// Rules nested in a rule are listed after it, each with the rule it
// stands in beside its brace; removing the rule takes them with it, and
// undo and redo bring back and take away the whole text.
TEST_F(CssTreeViewTest, NestedRulesFollowTheirRuleAndGoAndComeBackWithIt) {
  const std::string sheet =
      ".card {\n  color: red;\n  & .t { top: 0 }\n  .u { left: 0; }\n}\nb { top: 1px }\n";
  Load(sheet);
  const std::string shown = Items();
  EXPECT_EQ(shown,
            ".card { k1 i1 cDC6400\n"
            "  color: red; k2 i1 c004600\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n"
            "& .t {   .card k1 i1 cDC6400\n"
            "  top: 0; k2 i1 c004600\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n"
            ".u {   .card k1 i1 cDC6400\n"
            "  left: 0; k2 i1 c004600\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n"
            "b { k1 i1 cDC6400\n"
            "  top: 1px; k2 i1 c004600\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n");
  SetContext(Rule(0));
  Command(ID_REMOVE_RULE);
  const std::string removed = Items();
  EXPECT_EQ(removed,
            "b { k1 i1 cDC6400\n"
            "  top: 1px; k2 i1 c004600\n"
            "   k4 i3 c000000\n"
            "} k0 i0 c000000\n"
            " k0 i0 c000000\n");
  EXPECT_EQ(Text(), "\nb { top: 1px }\n");
  view_->Undo();
  EXPECT_EQ(Items(), shown);
  EXPECT_EQ(Text(), sheet);
  view_->Redo();
  EXPECT_EQ(Items(), removed);
  view_->Undo();
  // A nested rule alone goes from inside its rule and comes back there.
  SetContext(Rule(1));
  Command(ID_REMOVE_RULE);
  EXPECT_EQ(Text(), ".card {\n  color: red;\n  .u { left: 0; }\n}\nb { top: 1px }\n");
  view_->Undo();
  EXPECT_EQ(Text(), sheet);
  EXPECT_EQ(Items(), shown);
}

TEST_F(CssTreeViewTest, ModelEditRecordAndPropagationComeInTheirOrder) {
  struct Row {
    const char* name;
    std::string watch;
    std::function<void()> act;
    std::vector<std::string> log;
  };
  const std::vector<Row> rows = {
      // Removals and switches record while the model still has what goes.
      {"remove rule",
       "color: blue",
       [&] {
         SetContext(Rule(1));
         Command(ID_REMOVE_RULE);
       },
       {"record +", "propagate sheet -"}},
      {"remove property",
       "left: 1px",
       [&] {
         SetContext(Property(4, 0));
         Command(ID_REMOVE_PROPERTY);
       },
       {"record +", "propagate -"}},
      {"switch rule", "top: 0", [&] { view_->OnItemIconClick(Rule(3)); }, {"record +", "propagate -"}},
      {"switch property",
       "display: none",
       [&] { view_->OnItemIconClick(Property(2, 0)); },
       {"record +", "propagate -"}},
      // Additions and edits propagate while typed and record at the commit.
      {"add property",
       "width: 5px",
       [&] {
         view_->AddPropertyToEnd(Rule(1));
         Field()->ChangeValue("width:5px");
         view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
         view_->CommitEdit();
       },
       {"propagate +", "propagate +", "record +"}},
      {"edit selector",
       "q {",
       [&] {
         Edit(Rule(1), "q");
         view_->CommitEdit();
       },
       {"propagate +", "propagate +", "record +"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Load(kSheet);
    view_->watch = row.watch;
    row.act();
    EXPECT_EQ(view_->log, row.log);
    view_->watch.clear();
  }
}

TEST_F(CssTreeViewTest, CommandsWithoutAFittingContextItemDoNothing) {
  const std::string before = Text();
  const std::string items = Items();
  // No item hit (the closing item has no data), then an item gone since.
  HTREEITEM hit = nullptr;
  wxRect closing;
  ASSERT_TRUE(tree_->GetItemRect(tree_->GetNextSiblingItem(Rule(0)), &closing, false));
  EXPECT_EQ(tree_->FindContextItem(tree_->ClientToScreen(wxPoint(30, closing.y + 2)), hit), 0);
  for (unsigned int id :
       {ID_ADD_RULE_BEFORE, ID_ADD_RULE_AFTER, ID_ADD_PROPERTY_BEFORE, ID_ADD_PROPERTY_AFTER,
        ID_ADD_PROPERTY_TO_END, ID_REMOVE_RULE, ID_REMOVE_PROPERTY}) {
    Command(id);
  }
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Items(), items);
  // A property as the context of Remove Rule, a rule as that of Remove
  // Property: the wrong kind.
  SetContext(Property(0, 0));
  Command(ID_REMOVE_RULE);
  SetContext(Rule(0));
  Command(ID_REMOVE_PROPERTY);
  Command(ID_ADD_PROPERTY_BEFORE);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Items(), items);
  EXPECT_EQ(Commands(), 0u);
  // The context rule removed through another road, then its command.
  SetContext(Rule(5));
  view_->RemoveRule(Rule(5), false);
  const std::string gone = Text();
  Command(ID_REMOVE_RULE);
  Command(ID_ADD_RULE_AFTER);
  EXPECT_EQ(Text(), gone);
  EXPECT_EQ(view_->GetEditItem(), nullptr);
}

// ---------------------------------------------------------------------------
// Editing

TEST_F(CssTreeViewTest, KeysAndTicksEditAsTheUserExpects) {
  // A new property: "color:red" then ';' commits it and opens the next.
  view_->AddPropertyToEnd(Rule(1));
  HTREEITEM added = view_->GetEditItem();
  Field()->ChangeValue("color:red");
  view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
  EXPECT_NE(view_->propagatedTexts.back().find("b { color: blue; color: red"), std::string::npos)
      << "the preview reached the engines: " << view_->propagatedTexts.back();
  Field()->ChangeValue("color:red;");
  view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
  EXPECT_EQ(tree_->GetItemText(added), "color: red;");
  HTREEITEM next = view_->GetEditItem();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, added) << "a new empty property is open";
  EXPECT_EQ(Commands(), 1u);
  // A text that already ended with ';' does not go on again.
  Field()->ChangeValue("top:1px;");
  view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
  Field()->ChangeValue("top:1px;;");
  view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
  EXPECT_EQ(view_->GetEditItem(), next);
  // Escape on the new property: gone, no command.
  EXPECT_TRUE(Key(WXK_ESCAPE));
  EXPECT_FALSE(tree_->IsItemInTree(next));
  EXPECT_EQ(Commands(), 1u);
  EXPECT_EQ(view_->SheetText(false).find("top: 1px"), std::string::npos);

  // Enter on a name without ':' appends one.
  view_->AddPropertyToEnd(Rule(1));
  Field()->ChangeValue("width");
  EXPECT_TRUE(Key(WXK_RETURN));
  EXPECT_EQ(Field()->GetValue(), "width:");
  Field()->ChangeValue("width:3px");
  // Enter on the last property adds a new one; Enter on that empty one
  // removes it and opens the next rule's selector.
  Key(WXK_RETURN);
  HTREEITEM empty = view_->GetEditItem();
  ASSERT_TRUE(view_->IsPropertyItem(empty));
  Key(WXK_RETURN);
  EXPECT_FALSE(tree_->IsItemInTree(empty));
  EXPECT_EQ(view_->GetEditItem(), Rule(2));
  EXPECT_EQ(Commands(), 2u);
  // After the last rule the walk ends: f has no declarations, so a new one
  // opens; Enter on it ends the editing.
  view_->BeginEdit(Rule(5));
  Key(WXK_RETURN);
  ASSERT_TRUE(view_->IsPropertyItem(view_->GetEditItem()));
  Key(WXK_RETURN);
  EXPECT_EQ(view_->GetEditItem(), nullptr);
  EXPECT_FALSE(view_->IsPreviewRunning());
  EXPECT_EQ(Commands(), 2u) << "an unchanged selector and an empty new property record nothing";

  // Escape on an edited existing property puts the model and the engines
  // back.
  const std::string engines = view_->SheetText(false);
  Edit(Property(4, 0), "left:9px");
  EXPECT_NE(view_->propagatedTexts.back().find("left: 9px"), std::string::npos);
  Key(WXK_ESCAPE);
  EXPECT_EQ(view_->SheetText(false), engines);
  EXPECT_EQ(view_->propagatedTexts.back(), engines);
  EXPECT_EQ(tree_->GetItemText(Property(4, 0)), "left: 1px;");
  EXPECT_EQ(Commands(), 2u);
}

TEST_F(CssTreeViewTest, UpAndDownStepTheValueKeepTheSelectionAndRecordOnceAtTheCommit) {
  Load("p { display:block }\n");
  view_->BeginEdit(Property(0, 0));
  ASSERT_EQ(Field()->GetValue(), "display:block");
  Field()->SetSelection(9, 11);
  const auto values = css::get_property_values(u"display");
  const wxString up = utl::ToWxString(values->step_up(u"block", 1));
  const wxString down = utl::ToWxString(values->step_down(utl::ToUtf16As<tools::module_wstring>(up), 1));
  ASSERT_NE(up, "block");
  EXPECT_TRUE(Key(WXK_UP));
  EXPECT_EQ(Field()->GetValue(), "display:" + up);
  long from = 0, to = 0;
  Field()->GetSelection(&from, &to);
  EXPECT_EQ(from, 9);
  EXPECT_EQ(to, 11);
  EXPECT_NE(view_->propagatedTexts.back().find(utl::ToUtf8("display:" + up)), std::string::npos)
      << "the engines follow at once";
  EXPECT_TRUE(Key(WXK_DOWN));
  EXPECT_EQ(Field()->GetValue(), "display:" + down);
  EXPECT_EQ(Commands(), 0u);
  Key(WXK_UP);
  view_->CommitEdit();
  EXPECT_EQ(Commands(), 1u);
  EXPECT_EQ(Text(), "p { display:" + utl::ToUtf8(up) + " }\n");
}

TEST_F(CssTreeViewTest, EveryRoadAnEditEndsByLeavesExactlyOneCommand) {
  wxTextCtrl* elsewhere = new wxTextCtrl(frame_, wxID_ANY, "", wxPoint(0, 720), wxSize(100, 20));
  struct Road {
    const char* name;
    std::function<void()> end;
    bool undone = false;  // the road undoes the committed edit
  };
  const std::vector<Road> roads = {
      {"enter", [&] { Key(WXK_RETURN); }},
      {"tab", [&] { Key(WXK_TAB); }},
      {"typed ;",
       [&] {
         Field()->ChangeValue("color:green;");
         view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
       }},
      {"click on another label", [&] { view_->OnItemLabelClick(Rule(4)); }},
      {"focus lost",
       [&] {
         elsewhere->SetFocus();
         ASSERT_TRUE(Pump([&] { return view_->GetEditItem() == nullptr; }));
       }},
      {"text mode", [&] { view_->CommitEdit(); }},
      {"ctrl+z", [&] { Key('Z', true); }, true},
      {"ctrl+y", [&] { Key('Y', true); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    Load(kSheet);
    // An existing property edited.
    Edit(Property(1, 0), "color:green");
    road.end();
    EXPECT_EQ(Commands(), 1u);
    EXPECT_NE(Text().find(road.undone ? "color: blue" : "color: green"), std::string::npos) << Text();
    // A new property committed.
    Load(kSheet);
    view_->AddPropertyToEnd(Rule(1));
    Field()->ChangeValue("color:green");
    view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
    road.end();
    EXPECT_EQ(Commands(), 1u);
    EXPECT_EQ(Index(), road.undone ? -1 : 0);
  }
  // Escape on an existing edit and on a new item: none.
  Load(kSheet);
  Edit(Property(1, 0), "color:green");
  Key(WXK_ESCAPE);
  view_->AddRuleToEnd();
  Field()->ChangeValue("x");
  Key(WXK_ESCAPE);
  EXPECT_EQ(Commands(), 0u);
  EXPECT_EQ(Text(), kSheet);
}

TEST_F(CssTreeViewTest, RealKeysInTheFieldReachTheTreeFirst) {
  // Typed into the open field: the preview ticks, Enter commits and opens a
  // new property, Escape removes that one again.
  view_->BeginEdit(Property(1, 0));
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == Field(); }));
  ASSERT_TRUE(Type("color:green"));
  ASSERT_TRUE(Pump([&] { return Field()->GetValue() == "color:green"; })) << Field()->GetValue();
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(Pump([&] { return Commands() == 1u; }));
  EXPECT_NE(Text().find("b { color: green"), std::string::npos) << Text();
  HTREEITEM added = view_->GetEditItem();
  ASSERT_TRUE(view_->IsPropertyItem(added));
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == Field(); }));
  ASSERT_TRUE(Keys("Escape"));
  ASSERT_TRUE(Pump([&] { return !tree_->IsItemInTree(added); }));
  EXPECT_EQ(Commands(), 1u);
  EXPECT_EQ(view_->GetEditItem(), nullptr);
}

// ---------------------------------------------------------------------------
// Undo and redo

TEST_F(CssTreeViewTest, UndoAndRedoGiveEveryCommandKindBackByteForByte) {
  struct Row {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Row> rows = {
      {"remove first rule",
       [&] {
         SetContext(Rule(0));
         Command(ID_REMOVE_RULE);
       }},
      {"remove rule after comment",
       [&] {
         SetContext(Rule(1));
         Command(ID_REMOVE_RULE);
       }},
      {"remove first rule of @media",
       [&] {
         SetContext(Rule(2));
         Command(ID_REMOVE_RULE);
       }},
      {"remove last rule of @media",
       [&] {
         SetContext(Rule(3));
         Command(ID_REMOVE_RULE);
       }},
      {"remove rule after @media",
       [&] {
         SetContext(Rule(4));
         Command(ID_REMOVE_RULE);
       }},
      {"remove empty rule",
       [&] {
         SetContext(Rule(5));
         Command(ID_REMOVE_RULE);
       }},
      {"remove switched-off property",
       [&] {
         SetContext(Property(0, 1));
         Command(ID_REMOVE_PROPERTY);
       }},
      {"remove property before comment",
       [&] {
         SetContext(Property(4, 0));
         Command(ID_REMOVE_PROPERTY);
       }},
      {"remove property after comment",
       [&] {
         SetContext(Property(4, 1));
         Command(ID_REMOVE_PROPERTY);
       }},
      {"remove first property",
       [&] {
         SetContext(Property(0, 0));
         Command(ID_REMOVE_PROPERTY);
       }},
      {"switch mixed rule off", [&] { view_->OnItemIconClick(Rule(0)); }},
      {"switch property off", [&] { view_->OnItemIconClick(Property(4, 1)); }},
      {"switch property on", [&] { view_->OnItemIconClick(Property(0, 1)); }},
      {"edit selector",
       [&] {
         Edit(Rule(2), "c, .x");
         view_->CommitEdit();
       }},
      {"edit property",
       [&] {
         Edit(Property(0, 2), "padding:3px 4px");
         view_->CommitEdit();
       }},
      {"empty selector removes",
       [&] {
         Edit(Rule(3), "");
         view_->CommitEdit();
       }},
      {"add rule in @media",
       [&] {
         SetContext(Rule(2));
         Command(ID_ADD_RULE_AFTER);
         Field()->ChangeValue("c2");
         view_->CommitEdit();
       }},
      {"add property",
       [&] {
         SetContext(Property(4, 0));
         Command(ID_ADD_PROPERTY_AFTER);
         Field()->ChangeValue("width:1px");
         view_->CommitEdit();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Load(kSheet);
    const std::string text0 = Text(), lines0 = Lines(), items0 = Items();
    row.act();
    ASSERT_EQ(Commands(), 1u);
    const std::string text1 = Text(), lines1 = Lines(), items1 = Items();
    ASSERT_NE(text1 + lines1, text0 + lines0) << "the edit changed something";
    for (int round = 0; round < 2; ++round) {
      view_->Undo();
      EXPECT_EQ(Text(), text0);
      EXPECT_EQ(Lines(), lines0);
      EXPECT_EQ(Items(), items0);
      EXPECT_EQ(view_->propagatedTexts.back(), view_->SheetText(false)) << "the engines got the undone sheet";
      view_->Redo();
      EXPECT_EQ(Text(), text1);
      EXPECT_EQ(Lines(), lines1);
      EXPECT_EQ(Items(), items1);
    }
  }
}

TEST_F(CssTreeViewTest, TheHistoryStepsOnlyWhereThereIsAStep) {
  // Empty: nothing happens either way.
  view_->Undo();
  view_->Redo();
  EXPECT_EQ(Text(), kSheet);
  EXPECT_FALSE(view_->CanUndo());
  EXPECT_FALSE(view_->CanRedo());
  // Three switches, two undone, then a new edit drops those two.
  view_->OnItemIconClick(Property(1, 0));
  view_->OnItemIconClick(Property(2, 0));
  view_->OnItemIconClick(Property(3, 0));
  const std::string three = Text();
  view_->Redo();
  EXPECT_EQ(Text(), three) << "nothing undone: Redo does nothing";
  view_->Undo();
  view_->Undo();
  EXPECT_TRUE(view_->CanRedo());
  view_->OnItemIconClick(Property(4, 0));
  EXPECT_FALSE(view_->CanRedo());
  EXPECT_EQ(Commands(), 2u);
  const std::string now = Text();
  view_->Redo();
  EXPECT_EQ(Text(), now);
  view_->Undo();
  view_->Undo();
  EXPECT_EQ(Text(), kSheet);
  EXPECT_FALSE(view_->CanUndo());
  // Showing a sheet empties the history.
  view_->OnItemIconClick(Property(4, 0));
  view_->ShowStyleSheet(sheet_.get());
  EXPECT_FALSE(view_->CanUndo());
}

TEST_F(CssTreeViewTest, RedoOfARuleSwitchReproducesTheSwitch) {
  // a: on, with color on, margin off, padding on. Switched off and back on
  // with Redo: everything off, as the switch left it.
  view_->OnItemIconClick(Rule(0));
  const std::string switched = Lines();
  view_->Undo();
  view_->Redo();
  EXPECT_EQ(Lines(), switched);
  EXPECT_EQ(switched.substr(0, 12), "1- 1- 1- 1- ");
}

TEST_F(CssTreeViewTest, AnEditOpenAtUndoIsCommittedFirst) {
  view_->OnItemIconClick(Property(1, 0));
  Edit(Property(4, 0), "left:7px");
  Key('Z', true);
  EXPECT_EQ(Commands(), 2u);
  EXPECT_EQ(Index(), 0) << "the edit's command was undone";
  EXPECT_NE(Text().find("left: 1px"), std::string::npos);
  Key('Y', true);
  EXPECT_NE(Text().find("left: 7px"), std::string::npos);
}

// A change whose step cannot be captured (its item off the rhythm of the
// root items, where no Undo could find it) is refused, or taken back when
// the preview already made it, with a notice; the history stays as it was.
// Each row's items are taken before the stray item comes.
TEST_F(CssTreeViewTest, AChangeThatCannotBeRecordedIsRefusedWithANotice) {
  const std::string notRecorded = CQVCssTreeView::kNotRecordedNotice;
  struct Row {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Row> rows = {
      {"remove rule",
       [&] {
         HTREEITEM b = Rule(1);
         Stray();
         SetContext(b);
         Command(ID_REMOVE_RULE);
       }},
      {"remove property",
       [&] {
         HTREEITEM left = Property(4, 0);
         Stray();
         SetContext(left);
         Command(ID_REMOVE_PROPERTY);
       }},
      {"switch rule",
       [&] {
         HTREEITEM a = Rule(0);
         Stray();
         view_->OnItemIconClick(a);
       }},
      {"switch property",
       [&] {
         HTREEITEM top = Property(3, 0);
         Stray();
         view_->OnItemIconClick(top);
       }},
      {"edit begun",
       [&] {
         HTREEITEM color = Property(1, 0);
         Stray();
         view_->BeginEdit(color);
         EXPECT_EQ(view_->GetEditItem(), nullptr) << "no field opens";
       }},
      {"edit committed",
       [&] {
         HTREEITEM color = Property(1, 0);
         Edit(color, "color:green");
         ASSERT_NE(view_->SheetText(true).find("color: green"), std::string::npos) << "previewed";
         Stray();
         Key(WXK_RETURN);
         EXPECT_EQ(view_->GetEditItem(), nullptr) << "and no next edit";
         EXPECT_EQ(utl::ToUtf8(tree_->GetItemText(color)), "color: blue;");
       }},
      {"selector committed",
       [&] {
         HTREEITEM b = Rule(1);
         Edit(b, "q");
         Stray();
         view_->CommitEdit();
         EXPECT_EQ(utl::ToUtf8(tree_->GetItemText(b)), "b");
       }},
      {"selector emptied",
       [&] {
         HTREEITEM b = Rule(1);
         Edit(b, "");
         Stray();
         view_->CommitEdit();
         EXPECT_TRUE(tree_->IsItemInTree(b));
         EXPECT_EQ(utl::ToUtf8(tree_->GetItemText(b)), "b");
       }},
      {"property emptied",
       [&] {
         HTREEITEM left = Property(4, 0);
         Edit(left, "");
         Stray();
         view_->CommitEdit();
         EXPECT_TRUE(tree_->IsItemInTree(left));
       }},
      {"new property",
       [&] {
         view_->AddPropertyToEnd(Rule(1));
         HTREEITEM added = view_->GetEditItem();
         Field()->ChangeValue("width:5px");
         view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
         Stray();
         view_->CommitEdit();
         EXPECT_FALSE(tree_->IsItemInTree(added));
       }},
      {"new rule",
       [&] {
         view_->AddRuleToEnd();
         HTREEITEM added = view_->GetEditItem();
         Field()->ChangeValue("footer");
         view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
         Stray();
         view_->CommitEdit();
         EXPECT_FALSE(tree_->IsItemInTree(added));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Load(kSheet);
    const std::string lines = Lines();
    row.act();
    EXPECT_EQ(view_->notices, std::vector<std::string>{notRecorded});
    EXPECT_EQ(Commands(), 0u);
    EXPECT_EQ(Text(), kSheet);
    EXPECT_EQ(Lines(), lines);
    if (!view_->propagatedTexts.empty())
      EXPECT_EQ(view_->propagatedTexts.back(), view_->SheetText(false)) << "the engines got it back";
  }
  // With the tree as the view made it, the same change is recorded.
  Load(kSheet);
  view_->OnItemIconClick(Rule(0));
  EXPECT_EQ(Commands(), 1u);
  EXPECT_TRUE(view_->notices.empty());
}

// The message box's text.
std::string MessageBoxText(GtkWindow* window) {
  gchar* text = nullptr;
  g_object_get(window, "text", &text, nullptr);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// An Undo or Redo that fails is reported in a message box and empties the
// history: no step stays on top to fail again, and the next change is
// recorded and undone as usual.
TEST_F(CssTreeViewTest, AFailedUndoIsReportedAndLeavesTheHistoryUsable) {
  view_->realNotices = true;
  std::vector<std::string> shown;
  auto answerBox = [&] {
    return std::vector<qv_test::modal_script::Step>{
        {"notice", [](GtkWindow* window) { return GTK_IS_MESSAGE_DIALOG(window) != 0; },
         [&shown](GtkWindow* box) {
           shown.push_back(MessageBoxText(box));
           return qv_test::click_response(box, GTK_RESPONSE_OK);
         }}};
  };
  view_->OnItemIconClick(Property(1, 0));
  SetContext(Rule(4));
  Command(ID_REMOVE_RULE);
  ASSERT_EQ(Commands(), 2u);
  const std::string removed = Text();
  HTREEITEM stray = Stray();
  {
    qv_test::modal_script script(answerBox());
    view_->Undo();
    EXPECT_TRUE(Pump([&] { return script.finished(); }));
  }
  EXPECT_EQ(shown, std::vector<std::string>{CQVCssTreeView::kUndoFailedNotice});
  EXPECT_EQ(Text(), removed) << "nothing came back";
  EXPECT_FALSE(view_->CanUndo());
  EXPECT_FALSE(view_->CanRedo());
  EXPECT_EQ(Commands(), 0u);
  view_->realNotices = false;  // the rest write their notices down only
  view_->Undo();
  EXPECT_EQ(view_->notices.size(), 1u) << "no step left to fail again";

  // Usable: the next change is recorded and undone.
  tree_->DeleteItem(stray);
  view_->OnItemIconClick(Property(0, 0));
  view_->Undo();
  EXPECT_EQ(Text(), removed);
  EXPECT_TRUE(view_->CanRedo());
  // A Redo that fails: the same.
  Stray();
  view_->Redo();
  EXPECT_EQ(view_->notices.back(), CQVCssTreeView::kRedoFailedNotice);
  EXPECT_EQ(Text(), removed);
  EXPECT_FALSE(view_->CanUndo());
  EXPECT_FALSE(view_->CanRedo());
}

// Rule positions as a walk over the root items finds them, for comparison
// with the view's answers.
std::vector<HTREEITEM> WalkedRules(CExTreeCtrl* tree) {
  std::vector<HTREEITEM> rules;
  int position = 0;
  for (HTREEITEM at = tree->GetChildItem(TVI_ROOT); at != nullptr; at = tree->GetNextSiblingItem(at)) {
    if (position++ % 3 == 0) rules.push_back(at);
  }
  return rules;
}

TEST_F(CssTreeViewTest, PositionsFollowEveryChangeOfTheRootItems) {
  auto check = [&](const char* after) {
    SCOPED_TRACE(after);
    const std::vector<HTREEITEM> walked = WalkedRules(tree_);
    int rules = 0;
    for (std::size_t i = 0; i < walked.size(); ++i) {
      EXPECT_EQ(Rule(static_cast<int>(i)), walked[i]) << "rule " << i;
      if (!view_->IsRuleItem(walked[i])) continue;  // a stray root item moved the triples
      ++rules;
      EXPECT_EQ(view_->RuleIndexOf(walked[i]), static_cast<int>(i)) << "rule " << i;
      // A property answers with its rule's position.
      HTREEITEM property = tree_->GetChildItem(walked[i]);
      if (view_->IsPropertyItem(property)) EXPECT_EQ(view_->RuleIndexOf(property), static_cast<int>(i));
    }
    EXPECT_GT(rules, 0);
    EXPECT_ANY_THROW(Rule(static_cast<int>(walked.size())));
  };
  check("shown");
  // Each change comes after the positions were asked for, so an answer
  // kept from before it would show.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a property renamed", [&] { view_->ApplyProperty(Property(4, 0), "top", "2px"); }},
      {"a selector renamed", [&] { view_->ApplySelector(Rule(1), "b, i"); }},
      {"a rule added before the first",
       [&] {
         SetContext(Rule(0));
         Command(ID_ADD_RULE_BEFORE);
         Field()->ChangeValue("h1");
         view_->CommitEdit();
       }},
      {"a rule removed",
       [&] {
         SetContext(Rule(2));
         Command(ID_REMOVE_RULE);
       }},
      {"the removal undone", [&] { view_->Undo(); }},
      {"a rule removed, then a label renamed before any lookup",
       [&] {
         HTREEITEM property = Property(4, 0);
         SetContext(Rule(1));
         Command(ID_REMOVE_RULE);
         view_->ApplyProperty(property, "top", "3px");
       }},
      {"the removal redone", [&] { view_->Redo(); }},
      {"a root item added from outside the view",
       [&] { tree_->InsertItem("x", TVI_ROOT, tree_->GetChildItem(TVI_ROOT)); }},
      {"that item deleted from outside the view",
       [&] { tree_->DeleteItem(tree_->GetNextSiblingItem(tree_->GetChildItem(TVI_ROOT))); }},
      {"a rule collapsed", [&] { tree_->Expand(Rule(1), TVE_COLLAPSE); }},
      {"the sheet shown again", [&] { view_->ShowStyleSheet(sheet_.get()); }},
  };
  for (const auto& change : changes) {
    for (int i = 0; i < static_cast<int>(WalkedRules(tree_).size()); ++i) Rule(i);
    change.second();
    check(change.first);
  }
}

TEST_F(CssTreeViewTest, UndoBringsItsItemIntoViewWithoutToolkitComplaints) {
  // Rules enough to scroll: the last rule's row lies far below the view.
  std::string sheet;
  for (int i = 0; i < 80; ++i) sheet += "r" + std::to_string(i) + " { top: " + std::to_string(i) + "px }\n";
  Load(sheet);
  // An edit of the last rule through the label editor, which stays hidden
  // afterwards, then the view scrolled back to the top.
  Edit(Property(79, 0), "top:1em");
  view_->CommitEdit();
  ASSERT_EQ(Field(), nullptr);
  tree_->EnsureVisible(Rule(0));
  ASSERT_EQ(tree_->GetVisibleRowsBegin(), 0u);

  static int complaints = 0;
  complaints = 0;
  const GLogLevelFlags levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
  auto count = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) { ++complaints; };
  const guint gtk = g_log_set_handler("Gtk", levels, count, nullptr);
  const guint gdk = g_log_set_handler("Gdk", levels, count, nullptr);
  view_->Undo();
  NextFrame(frame_);
  g_log_remove_handler("Gdk", gdk);
  g_log_remove_handler("Gtk", gtk);

  EXPECT_EQ(complaints, 0);
  EXPECT_NE(Text().find("r79 { top: 79px }"), std::string::npos) << Text();
  const long row = tree_->GetItems().GetRow(Property(79, 0));
  EXPECT_GE(row, static_cast<long>(tree_->GetVisibleRowsBegin()));
  EXPECT_LT(row, static_cast<long>(tree_->GetVisibleRowsBegin() + tree_->GetVisibleCount()));
  EXPECT_EQ(utl::ToUtf8(tree_->GetItemText(Property(79, 0))), "top: 79px;");
}

// ---------------------------------------------------------------------------
// The CSS tab's tree

// The context menu's commands, "1" for each enabled, in the order Add Rule
// Before, After, to End, Add Property Before, After, to End, Remove Rule,
// Remove Property, Find, Find Next.
std::string EnabledCommands(wxMenu& menu) {
  std::string out;
  for (unsigned int id : {ID_ADD_RULE_BEFORE, ID_ADD_RULE_AFTER, ID_ADD_RULE_TO_END, ID_ADD_PROPERTY_BEFORE,
                          ID_ADD_PROPERTY_AFTER, ID_ADD_PROPERTY_TO_END, ID_REMOVE_RULE, ID_REMOVE_PROPERTY,
                          static_cast<unsigned int>(ID_EDIT_FIND), ID_FIND_NEXT}) {
    out += menu.IsEnabled(MenuIdOf(static_cast<int>(id))) ? "1" : "0";
  }
  return out;
}

TEST_F(CssTreeViewTest, TheContextMenuOffersWhatTheHitAllows) {
  const auto enabled = EnabledCommands;
  wxRect row;
  ASSERT_TRUE(tree_->GetItemRect(Rule(0), &row, true));
  auto menu = view_->MakeContextMenu(tree_->ClientToScreen(wxPoint(row.x + 2, row.y + 2)));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(enabled(*menu), "1110011010");
  ASSERT_TRUE(tree_->GetItemRect(Property(0, 0), &row, true));
  menu = view_->MakeContextMenu(tree_->ClientToScreen(wxPoint(row.x + 2, row.y + 2)));
  EXPECT_EQ(enabled(*menu), "1111110110");
  // Empty space: Add Rule to End and Find; Find Next after a search.
  const wxPoint empty = tree_->ClientToScreen(wxPoint(200, tree_->GetClientSize().y - 3));
  menu = view_->MakeContextMenu(empty);
  EXPECT_EQ(enabled(*menu), "0010000010");
  view_->m_hLastFound = Rule(1);
  menu = view_->MakeContextMenu(empty);
  EXPECT_EQ(enabled(*menu), "0010000011");

  // An unreadable sheet: string 813, every command grey.
  sheet_->set_readable(false);
  view_->ShowStyleSheet(sheet_.get());
  ASSERT_EQ(tree_->GetCount(), 1u);
  EXPECT_EQ(tree_->GetItemText(tree_->GetRootItem()), "Access to restricted URI denied.");
  EXPECT_EQ(view_->m_pStyleSheet, sheet_.get());
  menu = view_->MakeContextMenu(empty);
  EXPECT_EQ(enabled(*menu), "0000000000");
}

// The menu as a person opens it, the pointer over rule e: a right-click
// is for that rule and opens at the pointer; the Menu key and Shift+F10
// are for the highlighted row (b's color, as Find leaves it), open beside
// it, and Remove Property then removes that declaration, not the rule under
// the pointer.
TEST_F(CssTreeViewTest, TheMenuFromTheKeyboardIsForTheHighlightedRow) {
  auto opened = std::make_shared<bool>(false);
  auto closed = std::make_shared<bool>(false);
  auto commands = std::make_shared<std::string>();
  auto shown = std::make_shared<wxRect>();
  view_->Bind(wxEVT_MENU_OPEN, [opened, commands, shown](wxMenuEvent& event) {
    event.Skip();
    if (event.GetMenu() == nullptr || *opened) return;
    *opened = true;
    *commands = EnabledCommands(*event.GetMenu());
    *shown = qv_test::shown_menu();
    // The menu holds the keyboard as it opens.
    qv_test::xdo("key Escape");
  });
  view_->Bind(wxEVT_MENU_CLOSE, [closed](wxMenuEvent& event) {
    event.Skip();
    *closed = true;
  });
  // A row's label on the screen, the row in view.
  const auto label = [&](HTREEITEM item) {
    wxRect rect;
    tree_->EnsureVisible(item);
    EXPECT_TRUE(Pump([&] { return tree_->GetItemRect(item, &rect, true); }));
    rect.SetPosition(tree_->ClientToScreen(rect.GetPosition()));
    return rect;
  };
  struct Case {
    const char* name;
    std::string opener;
    HTREEITEM item;        // the row the menu is for
    std::string commands;  // as EnabledCommands gives them
  };
  const std::vector<Case> cases = {
      {"a right-click", "click 3", Rule(4), "1110011010"},
      {"the Menu key", "key Menu", Property(1, 0), "1111110110"},
      {"Shift+F10", "key shift+F10", Property(1, 0), "1111110110"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_->SelectDropTarget(Property(1, 0));
    tree_->SetFocus();
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == tree_; }));
    const wxRect pointer = label(Rule(4));
    const wxPoint at(pointer.x + 4, pointer.y + pointer.height / 2);
    *opened = *closed = false;
    ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(at.x, at.y) + " " + c.opener));
    ASSERT_TRUE(Pump([&] { return *opened && *closed; })) << "no menu opened and closed";
    EXPECT_EQ(tree_->GetContextItem(), c.item);
    EXPECT_EQ(*commands, c.commands);
    // At the pointer, or right of the row, level with its top (a menu
    // that would reach past the screen's foot is moved up by the toolkit).
    ASSERT_FALSE(shown->IsEmpty());
    const wxRect row = label(c.item);
    wxPoint expected = c.opener == "click 3" ? at : wxPoint(row.GetRight() + 1, row.y);
    expected.y = std::min(expected.y, wxGetDisplaySize().y - shown->height);
    EXPECT_LE(std::abs(shown->x - expected.x), 4) << "the menu opened at " << shown->x << "," << shown->y;
    EXPECT_LE(std::abs(shown->y - expected.y), 4) << "the menu opened at " << shown->x << "," << shown->y;
  }
  // The menu's Remove Property, for the highlighted declaration.
  Command(ID_REMOVE_PROPERTY);
  EXPECT_EQ(Text().find("color: blue"), std::string::npos) << Text();
  EXPECT_NE(Text().find("e { left: 1px;"), std::string::npos) << Text();
}

TEST_F(CssTreeViewTest, EachChangeCountsAModification) {
  auto count = [] {
    const tools::module_wstring text = qvengine::get_statistics_value(u"webtool_css_modified_n");
    return text.empty() ? 0L : std::stol(utl::ToUtf8(utl::ToWxString(text)));
  };
  const long start = count();
  view_->OnItemIconClick(Property(1, 0));
  EXPECT_EQ(count(), start + 1);
  SetContext(Rule(4));
  Command(ID_REMOVE_RULE);
  EXPECT_EQ(count(), start + 2);
  Edit(Property(0, 0), "color:teal");
  view_->CommitEdit();
  EXPECT_EQ(count(), start + 3);
}

TEST_F(CssTreeViewTest, RevealEntityHighlightsTheShownRuleOnly) {
  css::CssEntity* e = view_->EntityOf(Rule(4));
  view_->RevealEntity(e);
  EXPECT_EQ(tree_->GetDropHilightItem(), Rule(4));
  auto other =
      css::CssStyleSheet::create(css::CssStyleSheetAddress(u"http://127.0.0.1/other.css"), u"z { top: 0 }");
  const std::string items = Items();
  view_->RevealEntity(other->children().front().get());
  EXPECT_EQ(tree_->GetDropHilightItem(), Rule(4));
  EXPECT_EQ(Items(), items);
}

}  // namespace
