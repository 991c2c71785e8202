#pragma once

// The inspector's tabs beside the element tree: Style (the rules of the
// inspected element), Computed (its computed style) and Layout (its box
// model in every engine), tabs on top, without close button, dragging or
// tab menu. Activating a tab brings it up to date with the inspected
// element and counts the tab's usage counter.
//
// User-interface thread only.

#include "app/controls/tabbed_view.h"

class CQVWebToolController;
class CQVWebToolHtmlComputedView;
class CQVWebToolHtmlLayoutView;
class CQVWebToolHtmlStyleView;

class CQVWebToolHtmlTabbedView : public CTabbedView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlTabbedView);

 public:
  static constexpr int kStyleTab = 0;
  static constexpr int kComputedTab = 1;
  static constexpr int kLayoutTab = 2;

  CQVWebToolHtmlTabbedView();

  // The tab control with the three tabs; false when one cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The tabs and the inspector point at each other; the Computed tab gets
  // its two columns.
  void AttachController(CQVWebToolController* controller);

  // The active tab's index, -1 without.
  int GetActiveTab() const;
  void SetActiveTab(int index);

  CQVWebToolHtmlStyleView* GetStyleView() const;
  CQVWebToolHtmlComputedView* GetComputedView() const;
  CQVWebToolHtmlLayoutView* GetLayoutView() const;

  void OnActiveTabChanged(int tab) override;

 private:
  CQVWebToolController* m_pController = nullptr;
};
