#pragma once

// The web tool's HTML tab: the element tree with its tool bar on the left
// (two thirds of the width at first) and the inspector's Style, Computed
// and Layout tabs on the right; the split is kept in the profile
// ("Settings\WebTool", "WtHtmlClientWidth", "WtHtmlSplitPos").
//
// User-interface thread only.

#include "app/controls/view_split_2h.h"

class CQVWebToolHtmlMainFrame;
class CQVWebToolHtmlTabbedView;

class CQVWebToolHtmlSplitView : public CViewSplit2H {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlSplitView);

 public:
  CQVWebToolHtmlSplitView();

  // The left pane's frame and the right pane's tabs; null before creation.
  CQVWebToolHtmlMainFrame* GetMainFrame() const;
  CQVWebToolHtmlTabbedView* GetTabbedView() const;
};
