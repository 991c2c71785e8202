#pragma once

// What a web tool pane's HTML tab shows, in words, for tests that drive
// the controller: the element tree's state and whether the inspector's
// tabs were emptied since MarkViews.
//
//   qv_test::MarkViews(controller);             // something in every tab
//   controller.Navigate(url);
//   EXPECT_EQ(qv_test::HtmlTab(controller), (std::vector<std::string>{"loading", "views cleared"}));
//
// Tree states: "empty" (no item), "loading" (the one loading item),
// "built" (the document's tree, searchable) with " body" when the body
// element is the inspected and highlighted one, "message" (one other item,
// not searchable). User-interface thread only.

#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "app/controls/ex_tree_ctrl.h"
#include "app/webtools/html_inspector.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_computed_view.h"
#include "app/webtools/web_tool_html_layout_view.h"
#include "app/webtools/web_tool_html_main_view.h"
#include "app/webtools/web_tool_html_style_view.h"
#include "halcyne/html/html_node.h"

namespace qv_test {

inline std::string TreeState(CQVWebToolController& controller) {
  CQVHtmlInspector& inspector = controller.GetHtmlInspector();
  CQVWebToolHtmlMainView* view = inspector.m_pElementTree;
  if (view == nullptr) return "no tree";
  CExTreeCtrl* tree = view->GetTreeCtrl();
  if (view->m_bLoaded != 0) {
    std::string state = "built";
    const html::HtmlNode* node = inspector.GetInspectedNode();
    HTREEITEM highlighted = tree->GetDropHilightItem();
    if (node != nullptr && node->name() == u"body" && highlighted != nullptr &&
        tree->GetItemData(highlighted) == reinterpret_cast<std::intptr_t>(node)) {
      state += " body";
    }
    return state;
  }
  if (tree->GetCount() == 0) return "empty";
  if (tree->GetCount() == 1 && tree->GetItemText(tree->GetRootItem()) == "Loading...") return "loading";
  return "message";
}

// Puts a mark item in the Style tab's tree (not loaded), for StyleTab to
// see it refilled or emptied.
inline void MarkStyle(CQVWebToolController& controller) {
  CQVWebToolHtmlStyleView* style = controller.GetHtmlInspector().m_pStyleView;
  if (style == nullptr) return;
  style->ClearTree();
  style->m_pTree->InsertItem("mark", TVI_ROOT, TVI_LAST);
}

// What the Style tab shows since MarkStyle: "kept" (the mark), "filled"
// (the rules of an element), "empty" (no item), "other".
inline std::string StyleTab(CQVWebToolController& controller) {
  CQVWebToolHtmlStyleView* style = controller.GetHtmlInspector().m_pStyleView;
  if (style == nullptr) return "no view";
  CExTreeCtrl* tree = style->m_pTree;
  if (tree->GetCount() == 1 && tree->GetItemText(tree->GetRootItem()) == "mark") return "kept";
  if (style->m_bLoaded != 0) return "filled";
  if (tree->GetCount() == 0) return "empty";
  return "other";
}

// Puts something in each inspector tab, for HtmlTab to see it emptied.
inline void MarkViews(CQVWebToolController& controller) {
  CQVHtmlInspector& inspector = controller.GetHtmlInspector();
  MarkStyle(controller);
  if (inspector.m_pComputedView != nullptr) inspector.m_pComputedView->GetListCtrl()->InsertItem(0, "mark");
  if (inspector.m_pLayoutView != nullptr) inspector.m_pLayoutView->m_entries.push_back({"mark", {}});
}

// The tree's state and "views cleared" or "views kept" (the Computed and
// Layout tabs emptied since MarkViews, or not; the Style tab, which a
// refresh may fill again at once, is StyleTab's).
inline std::vector<std::string> HtmlTab(CQVWebToolController& controller) {
  CQVHtmlInspector& inspector = controller.GetHtmlInspector();
  const bool cleared = inspector.m_pComputedView != nullptr &&
                       inspector.m_pComputedView->GetListCtrl()->GetItemCount() == 0 &&
                       inspector.m_pLayoutView != nullptr && inspector.m_pLayoutView->m_entries.empty();
  return {TreeState(controller), cleared ? "views cleared" : "views kept"};
}

}  // namespace qv_test
