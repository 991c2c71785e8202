#pragma once

// Stand-in for the window of one main tab, until the workspaces are built:
// a panel filled by the tab's workspace frame (CQVWorkspaceDummyFrame). What
// is real: the tab key, WM_QV_SETWORKSPACEMODE (0x930) passed on to the
// frame with the same parameters, and closing it destroys it with everything
// it holds. It is not yet a view of the control library's view frames.
//
// Threads: the user-interface thread.

#include <wx/panel.h>

#include <cstdint>

#include "app/utl/private_message.h"

class CQVWorkspaceDummyFrame;

class CQVWorkspaceContainer : public wxPanel {
 public:
  explicit CQVWorkspaceContainer(wxWindow* parent);

  CQVWorkspaceDummyFrame* GetFrame() const { return frame_; }

  // The tab's key; -1 until the main tabbed view stores it.
  std::int32_t tabKey = -1;

 private:
  void OnSetWorkspaceMode(utl::PrivateMessageEvent& message);

  CQVWorkspaceDummyFrame* frame_ = nullptr;
};
