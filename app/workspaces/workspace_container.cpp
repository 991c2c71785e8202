/*
 * Ties a tab's container to its workspace frame: the constructor names the frame class, the base
 * class hosts the frame, and a mode message sent to the container goes on to that frame.
 */
#include "app/workspaces/workspace_container.h"

#include "app/utl/main_frame_messages.h"
#include "app/workspaces/workspace_dummy_frame.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceContainer, CViewFrameWnd);

CQVWorkspaceContainer::CQVWorkspaceContainer() {
  // Both constructors pass through here, so the class is set before Create runs. GetFrame's
  // static_cast relies on it.
  m_pFrameClass = wxCLASSINFO(CQVWorkspaceDummyFrame);
}

CQVWorkspaceContainer::CQVWorkspaceContainer(wxWindow* parent) : CQVWorkspaceContainer() {
  Create(parent, wxID_ANY);
}

bool CQVWorkspaceContainer::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name) {
  if (!CViewFrameWnd::Create(parent, id, pos, size, style, name)) return false;
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceContainer::OnSetWorkspaceMode, this,
       utl::WM_QV_SETWORKSPACEMODE);
  // wxWidgets does not destroy a child window on a close event by itself.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
  return true;
}

CQVWorkspaceDummyFrame* CQVWorkspaceContainer::GetFrame() const {
  return static_cast<CQVWorkspaceDummyFrame*>(CViewFrameWnd::GetFrame());
}

void CQVWorkspaceContainer::OnSetWorkspaceMode(utl::PrivateMessageEvent& message) {
  // The answer is 0 with or without a frame; the frame's own result is not handed back.
  message.SetResult(0);
  if (CQVWorkspaceDummyFrame* frame = GetFrame()) {
    utl::SendPrivateMessage(frame, utl::WM_QV_SETWORKSPACEMODE,
                            static_cast<std::intptr_t>(message.GetWParam()), message.GetLParam());
  }
}
