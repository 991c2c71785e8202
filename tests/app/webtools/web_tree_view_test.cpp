// The web tool trees' base: the loading and message states, emptying, and
// the search with the real find dialog and message boxes, answered with
// real clicks and keys.

#include "app/webtools/web_tree_view.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/controls/message_boxes.h"
#include "app/shell/qv_find_dialog.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;
using Script = qv_test::modal_script;

using Segments = std::vector<std::pair<wxString, std::uint32_t>>;

// A web tree filled with a small fixed page; items are known by name. The
// head's branch starts collapsed, the others expanded.
class FixtureTree : public CQVWebTreeView {
 public:
  // Every call inserts new items and overwrites the handles in the map, so a handle taken before a
  // refill must not be used after it. The items stand in pre-order: html, head, title, /head,
  // body, div, span, /div, p, /body, /html, comment. Closing tags are children of the element they
  // close, and the expected search results rest on that order.
  void Fill() {
    ClearTree();
    Item("html", {{"<", 1}, {"html", 2}, {">", 1}}, TVI_ROOT);
    Item("head", {{"<", 1}, {"head", 2}, {">", 1}}, items["html"]);
    Item("title", {{"<title>Pages</title>", 3}}, items["head"]);
    Item("/head", {{"</head>", 1}}, items["head"]);
    Item("body", {{"<", 1}, {"body", 2}, {">", 1}}, items["html"]);
    Item("div", {{"<", 1}, {"div", 2}, {" id=\"a\">", 1}}, items["body"]);
    Item("span", {{"<span>div text</span>", 3}}, items["div"]);
    Item("/div", {{"</div>", 1}}, items["div"]);
    Item("p", {{"<p>second div</p>", 3}}, items["body"]);
    Item("/body", {{"</body>", 1}}, items["body"]);
    Item("/html", {{"</html>", 1}}, items["html"]);
    Item("comment", {{"<!-- end -->", 4}}, TVI_ROOT);
    // The head branch is left out so that a search case can tell whether finding the title inside
    // it opened it.
    for (const char* open : {"html", "body", "div"}) m_pTree->Expand(items[open], TVE_EXPAND);
    // No page is loaded here, so the flag is set by hand; the tests expect CanFind to be true
    // after a fill.
    m_bLoaded = 1;
  }

  // Looks the handle up in reverse by a linear scan. A null handle gives "none" and one that is
  // not in the map gives "?", so a failed comparison prints a readable name instead of a pointer.
  std::string NameOf(HTREEITEM item) const {
    for (const auto& [name, at] : items) {
      if (at == item) return name;
    }
    return item == nullptr ? "none" : "?";
  }

  // Use only the names that Fill inserts: operator[] adds a null handle for an unknown name, and
  // NameOf would then return that name for a null item instead of "none".
  std::map<std::string, HTREEITEM> items;

 private:
  // The parent handle is read from the map by the caller, so a parent has to be inserted before
  // its children.
  void Item(const std::string& name, const Segments& segments, HTREEITEM parent) {
    items[name] = m_pTree->InsertSegmentedItem(segments, parent, false);
  }
};

// What a message box said.
std::string BoxText(GtkWindow* window) {
  // g_object_get hands out a newly allocated copy of the string, which is why it is copied into
  // the result and then freed; g_free accepts null.
  gchar* text = nullptr;
  g_object_get(window, "text", &text, nullptr);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// A message box not answered yet: one still closing after its answer stays
// active for a moment and must not count as the next one.
bool IsMessageBox(GtkWindow* window) {
  return GTK_IS_MESSAGE_DIALOG(window) && g_object_get_data(G_OBJECT(window), "qv-answered") == nullptr;
}

// The mark is set only once the click has succeeded, so a box whose click failed still counts as
// unanswered.
bool Answer(GtkWindow* box, int response) {
  if (!qv_test::click_response(box, response)) return false;
  // Only the presence of the data matters; the box pointer merely serves as a non-null value.
  g_object_set_data(G_OBJECT(box), "qv-answered", box);
  return true;
}

// Finds the dialog by its C++ type among wxWidgets' top-level windows, because a script step is
// handed only the GtkWindow. Returns null while no such dialog is open.
CQVFindDialog* OpenFindDialog() {
  for (wxWindow* window : wxTopLevelWindows) {
    if (auto* dialog = dynamic_cast<CQVFindDialog*>(window)) return dialog;
  }
  return nullptr;
}

// Clicks the centre of the window in screen coordinates: a button at x 100 with width 80 is
// clicked at x 140. A null window, such as a failed FindWindow, yields false rather than a crash.
bool ClickWx(wxWindow* window) {
  if (window == nullptr) return false;
  const wxRect rect = window->GetScreenRect();
  return qv_test::xdo(qv_test::pointer_to(rect.x + rect.width / 2, rect.y + rect.height / 2) + " click 1");
}

// Puts a FixtureTree into a fresh frame for each test and connects the process-wide dialog hooks
// to it. Those hooks outlive a single test, so TearDown has to undo them.
class WebTreeViewTest : public DisplayTest {
 protected:
  void SetUp() override {
    qv_test::process_config_home();
    DisplayTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before windows are created.
    if (HasFatalFailure()) return;
    InstallWebTreeFindDialog();
    frame_ = NewFrame(wxSize(420, 360));
    wxTheApp->SetTopWindow(frame_);
    SetMessageBoxMainWindow(frame_);
    view_ = new FixtureTree();
    // The view is created as a child of the frame, and the tree control is fetched only after this
    // has succeeded. A failure here makes GoogleTest skip the test body.
    ASSERT_TRUE(view_->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 340)));
    tree_ = view_->GetTreeCtrl();
    ShowActive(frame_);
  }

  void TearDown() override {
    // Both hooks are reset before the base class tears down, so that no pointer to this test's
    // frame is left behind for the next one.
    SetMessageBoxMainWindow(nullptr);
    CQVWebTreeView::SetFindDialogRunner(nullptr);
    DisplayTest::TearDown();
  }

  FixtureTree* view_ = nullptr;
  CExTreeCtrl* tree_ = nullptr;
  qv_test::TestFrame* frame_ = nullptr;
};

TEST_F(WebTreeViewTest, TheTreeIsTheViewsAndPlaceholdersShowOneBlackUnselectableItem) {
  EXPECT_EQ(view_->m_pTree, tree_);
  EXPECT_EQ(tree_->GetId(), CExTreeView::kTreeId);

  view_->Fill();
  // The list is a local variable, so the tree must not go on pointing to it after the test; the
  // null check below confirms that ShowLoading detaches it.
  wxImageList images(16, 16);
  tree_->SetImageList(&images);
  view_->ShowLoading();
  EXPECT_EQ(tree_->GetCursorId(), IDC_WAIT);
  EXPECT_EQ(tree_->GetImageList(), nullptr);
  ASSERT_EQ(tree_->GetCount(), 1u);
  HTREEITEM loading = tree_->GetRootItem();
  EXPECT_EQ(tree_->GetItemText(loading), "Loading...");
  // This has to be fatal and come before the lookups: operator[] would otherwise add a default
  // entry, and the checks would examine that instead of the real one.
  ASSERT_EQ(tree_->m_itemDataMap.count(loading), 1u);
  EXPECT_EQ(tree_->m_itemDataMap[loading].textColor, 0x000000u);
  EXPECT_FALSE(tree_->m_itemDataMap[loading].selectable);
  // The tree holds one item at this point, so a non-empty tree alone is not enough for searching.
  EXPECT_FALSE(view_->CanFind());

  view_->Clear();
  EXPECT_EQ(tree_->GetCursorId(), IDC_ARROW);
  EXPECT_EQ(tree_->GetCount(), 0u);
  EXPECT_TRUE(tree_->m_itemDataMap.empty());

  // Brings the wait cursor back first; after Clear the arrow is already set, and the cursor check
  // after ShowText would prove nothing.
  view_->ShowLoading();
  view_->ShowText("The page could not be loaded.");
  EXPECT_EQ(tree_->GetCursorId(), IDC_ARROW) << "the message's clearing gives the arrow back";
  ASSERT_EQ(tree_->GetCount(), 1u);
  HTREEITEM message = tree_->GetRootItem();
  EXPECT_EQ(tree_->GetItemText(message), "The page could not be loaded.");
  EXPECT_EQ(tree_->m_itemDataMap[message].textColor, 0x000000u);
  EXPECT_FALSE(tree_->m_itemDataMap[message].selectable);
  EXPECT_FALSE(view_->CanFind());

  // Both maps go with the items; the cursor stays as it was.
  view_->Fill();
  // Puts an entry into the key map so that finding it empty afterwards means something.
  tree_->SetItemKey(42, view_->items["div"]);
  // Unlike Clear, ClearTree must leave the cursor alone, so a cursor other than the arrow is set
  // beforehand.
  tree_->SetCursorId(IDC_WAIT);
  view_->ClearTree();
  EXPECT_EQ(tree_->GetCount(), 0u);
  EXPECT_TRUE(tree_->m_itemDataMap.empty());
  EXPECT_TRUE(tree_->m_keyMap.empty());
  EXPECT_EQ(tree_->GetCursorId(), IDC_WAIT);
  EXPECT_FALSE(view_->CanFind()) << "an empty tree";
}

TEST_F(WebTreeViewTest, EveryEmptyingEndsFindNextButTheFindTextSurvives) {
  view_->Fill();
  EXPECT_TRUE(view_->CanFind());
  EXPECT_FALSE(view_->CanFindNext());
  view_->m_strFindText = "div";
  view_->m_hLastFound = view_->items["div"];
  EXPECT_TRUE(view_->CanFindNext());

  // Each entry is one way to empty the tree; a new way of emptying belongs in this list too.
  const std::vector<std::pair<std::string, std::function<void()>>> emptyings = {
      {"rebuilt", [&] { view_->Fill(); }},
      {"loading", [&] { view_->ShowLoading(); }},
      {"message", [&] { view_->ShowText("gone"); }},
      {"cleared", [&] { view_->Clear(); }},
  };
  for (const auto& [name, empty] : emptyings) {
    SCOPED_TRACE(name);
    // The previous pass may have left the tree without a div item, so each pass starts from a full
    // tree and sets the search state afresh.
    view_->Fill();
    view_->m_hLastFound = view_->items["div"];
    view_->m_bSkipToLastFound = 1;
    empty();
    EXPECT_EQ(view_->m_hLastFound, nullptr);
    EXPECT_EQ(view_->m_bSkipToLastFound, 0);
    // The find text is still "div" here, so it is the missing last found item that turns Find Next
    // off.
    EXPECT_FALSE(view_->CanFindNext());
    EXPECT_EQ(view_->m_strFindText, "div");
  }
}

// One search as the user runs it: the modal windows it opens, each answered,
// and where the drop-highlight and the last found item end up.
struct SearchCase {
  // The cases are filled in by position, so a field that is added or moved here must be changed in
  // every case as well.
  const char* name;
  // Before the search: the find text, the last found and the highlighted
  // item (names; "" for none), and a change to the tree.
  std::string findText, lastFound, highlighted;
  // Runs after the last found and highlighted items are set, so it can alter the label of an item
  // the search already remembers.
  std::function<void(FixtureTree&)> change;
  bool next;  // Find Next; else Find with the dialog answered below
  // This and the next two fields are used only when the dialog is opened; Find Next cases leave
  // them empty or false.
  std::string typed;
  bool matchCase;
  bool ok;
  // The message boxes expected, in order, with the button that answers
  // each (GTK_RESPONSE_YES, _NO or _OK).
  std::vector<std::pair<std::string, int>> boxes;
  // No item is written "none" here, as NameOf returns it, whereas the fields for the state before
  // the search use "".
  std::string highlightedAfter, lastFoundAfter;
  // Only the head branch is compared, since the fixture opens the others itself.
  std::vector<std::string> expandedAfter;  // branches open afterwards
  std::string findTextAfter;
};

TEST_F(WebTreeViewTest, FindAndFindNextWithTheDialogAndTheMessageBoxes) {
  const auto none = [](FixtureTree&) {};
  const std::string continueDiv =
      "Next occurrence of \"div\" not found. Continue the search from the beginning of the document?";
  // The expected items follow from the fixture's pre-order. Searching "div" after span reaches
  // "</div>" next. After p, the remaining labels "</body>", "</html>" and "<!-- end -->" hold no
  // "div", so the question appears, and Yes goes back to the top and stops at the div item. "<div
  // id" matches only when the segments "<", "div" and " id=\"a\">" are joined.
  const std::vector<SearchCase> cases = {
      {"cancel does nothing", "", "", "", none, false, "div", false, false, {}, "none", "none", {}, ""},
      {"an empty text does nothing",
       "old",
       "",
       "",
       none,
       false,
       "",
       false,
       true,
       {},
       "none",
       "none",
       {},
       "old"},
      {"match case off: DIV finds div",
       "",
       "",
       "",
       none,
       false,
       "DIV",
       false,
       true,
       {},
       "div",
       "div",
       {},
       "DIV"},
      {"match case on: DIV is not found",
       "",
       "",
       "body",
       none,
       false,
       "DIV",
       true,
       true,
       {{"\"DIV\" not found.", GTK_RESPONSE_OK}},
       "body",
       "none",
       {},
       "DIV"},
      {"across segments", "", "", "", none, false, "<div id", true, true, {}, "div", "div", {}, "<div id"},
      {"a collapsed branch is opened",
       "",
       "",
       "body",
       none,
       false,
       "pages",
       false,
       true,
       {},
       "title",
       "title",
       {"head"},
       "pages"},
      {"next after a nested item goes on in pre-order",
       "div",
       "span",
       "span",
       none,
       true,
       "",
       false,
       false,
       {},
       "/div",
       "/div",
       {},
       "div"},
      {"next after a root item searches its children first",
       "html",
       "html",
       "html",
       none,
       true,
       "",
       false,
       false,
       {},
       "/html",
       "/html",
       {},
       "html"},
      {"after the last match: No leaves everything",
       "div",
       "p",
       "p",
       none,
       true,
       "",
       false,
       false,
       {{continueDiv, GTK_RESPONSE_NO}},
       "p",
       "p",
       {},
       "div"},
      {"after the last match: Yes finds the first from the top",
       "div",
       "p",
       "p",
       none,
       true,
       "",
       false,
       false,
       {{continueDiv, GTK_RESPONSE_YES}},
       "div",
       "div",
       {},
       "div"},
      {"the only match again after Yes",
       "pages",
       "title",
       "title",
       none,
       true,
       "",
       false,
       false,
       {{"Next occurrence of \"pages\" not found. Continue the search from the beginning of the document?",
         GTK_RESPONSE_YES}},
       "title",
       "title",
       {"head"},
       "pages"},
      {"a changed label: next still continues after it",
       "div",
       "div",
       "div",
       [](FixtureTree& tree) { tree.m_pTree->SetItemText(tree.items["div"], "<section>"); },
       true,
       "",
       false,
       false,
       {},
       "span",
       "span",
       {},
       "div"},
      {"nothing left anywhere: asked, then not found",
       "end",
       "comment",
       "comment",
       [](FixtureTree& tree) { tree.m_pTree->SetItemText(tree.items["comment"], "<!-- -->"); },
       true,
       "",
       false,
       false,
       {{"Next occurrence of \"end\" not found. Continue the search from the beginning of the document?",
         GTK_RESPONSE_YES},
        {"\"end\" not found.", GTK_RESPONSE_OK}},
       "comment",
       "comment",
       {},
       "end"},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    view_->Fill();
    view_->m_strFindText = c.findText;
    // An earlier case may have ticked the box in the dialog, so the option is reset for each case.
    view_->m_bMatchCase = 0;
    // The guard also keeps operator[] from adding a null item under the empty name, which NameOf
    // would then report in place of "none".
    if (!c.lastFound.empty()) view_->m_hLastFound = view_->items[c.lastFound];
    if (!c.highlighted.empty()) tree_->SelectDropTarget(view_->items[c.highlighted]);
    c.change(*view_);

    std::vector<std::string> seen;
    // The steps are listed in the order the windows should appear: the find dialog if there is
    // one, the message boxes, and last a catch-all.
    std::vector<Script::Step> steps;
    if (!c.next) {
      steps.push_back({"Find", [&](GtkWindow*) {
                         CQVFindDialog* dialog = OpenFindDialog();
                         if (dialog == nullptr) return false;
                         EXPECT_EQ(static_cast<wxTextCtrl*>(dialog->FindWindow(1200))->GetValue(), c.findText)
                             << "the dialog starts with the last text";
                         // The values are set directly; only closing the dialog uses a real click
                         // or the Escape key. The static casts are unchecked, so 1200 must stay a
                         // text field and 1100 a check box.
                         static_cast<wxTextCtrl*>(dialog->FindWindow(1200))->SetValue(c.typed);
                         static_cast<wxCheckBox*>(dialog->FindWindow(1100))->SetValue(c.matchCase);
                         const bool acted =
                             c.ok ? ClickWx(dialog->FindWindow(IDOK)) : qv_test::xdo("key Escape");
                         // Marks the dialog as dealt with, so that the catch-all step does not
                         // take it for an extra window while it is still closing.
                         if (acted) g_object_set_data(G_OBJECT(dialog->GetHandle()), "qv-answered", dialog);
                         return acted;
                       }});
    }
    for (const auto& [text, response] : c.boxes) {
      // The response is copied by an init-capture because C++17 does not let a lambda capture a
      // structured binding directly. The text is not checked here but compared with the whole
      // sequence after the search.
      steps.push_back({"box", IsMessageBox, [&, response = response](GtkWindow* box) {
                         seen.push_back(BoxText(box));
                         return Answer(box, response);
                       }});
    }
    // Any further window is one too many: noted and closed.
    steps.push_back({"nothing more",
                     [&](GtkWindow* window) {
                       // Leaves out the test's own frame and the windows already answered, which
                       // may still be closing.
                       return window != GTK_WINDOW(frame_->GetHandle()) &&
                              g_object_get_data(G_OBJECT(window), "qv-answered") == nullptr;
                     },
                     [&](GtkWindow*) {
                       // The extra entry makes the comparison of texts below fail, while Escape
                       // closes the window so that the modal call can return.
                       seen.push_back("unexpected window");
                       return qv_test::xdo("key Escape");
                     }});
    {
      // The script must exist before the search starts, because Find and FindNext do not return
      // until their modal windows are closed. Its steps refer to locals of this pass, so it ends
      // with this block.
      Script script(steps);
      if (c.next) {
        ASSERT_TRUE(view_->CanFindNext());
        view_->FindNext();
      } else {
        ASSERT_TRUE(view_->CanFind());
        view_->Find();
      }
      // Every step but the catch-all must have run. With the dialog and one message box there are
      // three steps, and two should be done.
      EXPECT_EQ(script.done, steps.size() - 1);
    }
    std::vector<std::string> expectedTexts;
    for (const auto& box : c.boxes) expectedTexts.push_back(box.first);
    EXPECT_EQ(seen, expectedTexts);
    EXPECT_EQ(view_->NameOf(tree_->GetDropHilightItem()), c.highlightedAfter);
    EXPECT_EQ(view_->NameOf(view_->m_hLastFound), c.lastFoundAfter);
    EXPECT_EQ(view_->m_strFindText, c.findTextAfter);
    EXPECT_EQ(view_->m_bSkipToLastFound, 0);
    std::vector<std::string> expanded;
    for (const char* branch : {"head"}) {
      if (tree_->GetItemState(view_->items[branch], TVIS_EXPANDED) != 0) expanded.push_back(branch);
    }
    EXPECT_EQ(expanded, c.expandedAfter);
    if (c.highlightedAfter != "none") {
      // The found item's row is on the screen.
      wxRect row;
      // Passing false asks for the whole row rather than just the text. The row has to lie fully
      // within the client height, so a match that was highlighted but not scrolled into view fails
      // here.
      ASSERT_TRUE(tree_->GetItemRect(tree_->GetDropHilightItem(), &row, false));
      EXPECT_GE(row.y, 0);
      EXPECT_LE(row.GetBottom(), tree_->GetClientSize().y);
    }
    Settle();
  }
}

}  // namespace
