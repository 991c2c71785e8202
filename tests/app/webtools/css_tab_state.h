#pragma once

// What a web tool pane's CSS tab shows, in words, for tests that drive the
// controller.
//
//   qv_test::MarkCssTab(controller);            // a mark entry in the box
//   controller.Navigate(url);
//   EXPECT_EQ(qv_test::CssTab(controller), "loading");
//
// States: "kept" (the mark is still listed: nothing refilled or emptied
// the box since MarkCssTab), "sheets <n>" (the box enabled with n entries,
// a current sheet, the rule tree built), "loading" (the box empty and
// disabled, the tree's loading item), "no sheets" (the same with the tree's
// "Document loading failed."), "empty" (the same with an empty tree),
// "other". User-interface thread only.

#include <string>

#include "app/controls/ex_tree_ctrl.h"
#include "app/controls/tb_combo_box.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_css_tree_view.h"

namespace qv_test {

inline void MarkCssTab(CQVWebToolController& controller) {
  controller.GetCssFrame()->GetStyleSheetBox()->Append("mark");
}

inline std::string CssTab(CQVWebToolController& controller) {
  CQVWebToolCssFrame* frame = controller.GetCssFrame();
  if (frame == nullptr) return "no frame";
  CTBComboBox* box = frame->GetStyleSheetBox();
  CQVWebToolCssTreeView* view = frame->GetTreeView();
  CExTreeCtrl* tree = view->m_pTree;
  if (box->FindString("mark", true) != wxNOT_FOUND) return "kept";
  const unsigned int count = box->GetCount();
  if (count > 0 && box->IsEnabled() && frame->GetCurrentStyleSheet() != nullptr && view->m_bLoaded != 0)
    return "sheets " + std::to_string(count);
  if (count > 0 || box->IsEnabled() || frame->GetCurrentStyleSheet() != nullptr) return "other";
  if (tree->GetCount() == 0) return "empty";
  if (tree->GetCount() == 1) {
    const wxString text = tree->GetItemText(tree->GetRootItem());
    if (text == "Loading...") return "loading";
    if (text == "Document loading failed.") return "no sheets";
  }
  return "other";
}

}  // namespace qv_test
