#pragma once

// The window of one main tab: a view of the main tabbed view that hosts the
// tab's workspace frame (CQVWorkspaceDummyFrame) over its whole area. The
// main tabbed view stores the tab's key in it after adding the tab, and
// passes WM_QV_SETWORKSPACEMODE (0x930) to it; the container hands that
// message on to its frame with the same parameters and answers 0. Closing
// the container destroys it with everything it holds.
//
//   auto* container = new CQVWorkspaceContainer;
//   container->Create(tabs, wxID_ANY);
//   container->tabKey = key;
//   container->GetFrame()->SetContext(key);
//
// Threads: the user-interface thread.

#include <cstdint>

#include "app/controls/view_frame_wnd.h"
#include "app/utl/private_message.h"

class CQVWorkspaceDummyFrame;

class CQVWorkspaceContainer : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceContainer);

 public:
  CQVWorkspaceContainer();
  // Made and created at once under parent.
  explicit CQVWorkspaceContainer(wxWindow* parent);

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The tab's frame; null before Create, or when it could not be made.
  CQVWorkspaceDummyFrame* GetFrame() const;

  // The tab's key; -1 until the main tabbed view stores it.
  std::int32_t tabKey = -1;

 private:
  void OnSetWorkspaceMode(utl::PrivateMessageEvent& message);
};
