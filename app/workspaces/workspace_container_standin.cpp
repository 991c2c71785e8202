/*
 * Fills a panel with the tab's workspace frame, made in the constructor, and hands mode messages
 * on to it.
 */
#include "app/workspaces/workspace_container_standin.h"

#include <wx/sizer.h>

#include "app/utl/main_frame_messages.h"
#include "app/workspaces/workspace_dummy_frame_standin.h"

CQVWorkspaceContainer::CQVWorkspaceContainer(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  frame_ = new CQVWorkspaceDummyFrame(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // Proportion 1 stretches the frame vertically and wxEXPAND horizontally, so it follows the
  // panel's size.
  sizer->Add(frame_, 1, wxEXPAND);
  SetSizer(sizer);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceContainer::OnSetWorkspaceMode, this,
       utl::WM_QV_SETWORKSPACEMODE);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
}

void CQVWorkspaceContainer::OnSetWorkspaceMode(utl::PrivateMessageEvent& message) {
  utl::SendPrivateMessage(frame_, utl::WM_QV_SETWORKSPACEMODE,
                          static_cast<std::intptr_t>(message.GetWParam()), message.GetLParam());
  // Set after the frame has handled the message; its own result is dropped.
  message.SetResult(0);
}
