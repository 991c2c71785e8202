#pragma once

// The tabbed view of a web tool pane: the four tools by index, HTML 0, CSS
// 1, Validator 2 and Console 3, tabs on top, no close button, no dragging,
// the active label in bold (the toolkit's tab art). Activating a tab gives
// its tool the keyboard and counts the tab's usage counter; leaving the CSS
// tab applies its edits or brings the inspector up to date.
//
//   tabs->AttachController(controller);   // the controller reaches the tools
//   tabs->SetActiveTab(CQVWebToolTabbedView::kConsoleTab);
//
// Made by its pane (CQVWebTool) as the pane frame's view. User-interface
// thread only.

#include "app/controls/tabbed_view.h"

class CQVWebToolController;
class CQVWebToolConsoleFrame;
class CQVWebToolCssFrame;
class CQVWebToolValidatorFrame;

class CQVWebToolTabbedView : public CTabbedView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolTabbedView);

 public:
  static constexpr int kHtmlTab = 0;
  static constexpr int kCssTab = 1;
  static constexpr int kValidatorTab = 2;
  static constexpr int kConsoleTab = 3;

  CQVWebToolTabbedView();

  // The tab control with the four tools; false when a tool cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The tabbed view and the controller point at each other; the controller
  // gets the CSS and console frames.
  void AttachController(CQVWebToolController* controller);
  CQVWebToolController* GetController() const { return controller_; }

  // Selects a tab by index; an index outside 0-3 changes nothing.
  void SetActiveTab(int index);
  int GetActiveTab() const;

  CQVWebToolCssFrame* GetCssFrame() const;
  CQVWebToolValidatorFrame* GetValidatorFrame() const;
  CQVWebToolConsoleFrame* GetConsoleFrame() const;

  void OnActiveTabChanged(int tab) override;
  void OnActiveTabChanging(int tab) override;

 private:
  // The frame hosted by the view frame of a tab.
  template <class Frame>
  Frame* FrameOf(int tab) const;

  CQVWebToolController* controller_ = nullptr;
};
