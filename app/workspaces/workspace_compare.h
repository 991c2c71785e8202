#pragma once

// The Compare workspace of a tab (mode 2): two pages side by side in the
// same engine, each pane with its own address, history, typed addresses
// and CSS package (compare_frames.h). The view holds one compare frame that
// covers it; the tab's frame creates the view by class and binds it with
// SetContext, which starts both panes on engine 0 with "about:blank".
//
//   workspace->SetContext({tab, kWorkspaceModeCompare});
//   workspace->ToggleEngine(1);        // engine 1 alone marked shown; both panes on it
//   workspace->ImportDesignPage();     // the Design page and CSS changes into the left pane
//
// Threads: the user-interface thread.

#include "app/workspaces/workspace.h"

class CQVWorkspaceCompareFrame;

class CQVWorkspaceCompare : public CQVWorkspace {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceCompare);

 public:
  CQVWorkspaceCompare();

  // The view and its compare frame, which follows the view's size.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Stores the key and attaches the compare frame.
  void SetContext(const CQVWorkspaceKey& key) override;
  // Every engine of the engine list is marked hidden and this one shown,
  // then both panes move to it: exactly one engine is compared.
  void ToggleEngine(int engineIndex) override;
  // The left pane takes the Design workspace's CSS changes, and its page
  // when it shows another one.
  void ImportDesignPage() override;

  CQVWorkspaceCompareFrame* GetCompareFrame() const { return frame_; }

 private:
  void OnSize(wxSizeEvent& event);

  CQVWorkspaceCompareFrame* frame_ = nullptr;
};
