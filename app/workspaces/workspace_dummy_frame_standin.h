#pragma once

// Stand-in for a tab's workspace frame, until the workspaces are built: a
// frame window (a child panel with its own wxAuiManager) that docks the
// tab's web tool pane and makes the tab's three workspace views on first
// use, one shown at a time. What is real: SetContext and the mode switch
// (WM_QV_SETWORKSPACEMODE, 0x930) with its WM_QV_WORKSPACECHANGED (0x950).
// What is not: no docking state is loaded or saved (SaveWebToolState stores
// nothing), and the views are the stand-in workspace panels.
//
//   // wParam: the handler that is to receive 0x950 (the main frame), as a
//   // number; lParam: the mode.
//   utl::SendPrivateMessage(frame, utl::WM_QV_SETWORKSPACEMODE,
//                           reinterpret_cast<std::intptr_t>(mainFrame), kWorkspaceModeView);
//
// Threads: the user-interface thread.

#include <wx/aui/framemanager.h>
#include <wx/panel.h>

#include <cstdint>

#include "app/utl/private_message.h"
#include "app/workspaces/workspace_key.h"

class CQVWebTool;
class CQVWorkspace;

class CQVWorkspaceDummyFrame : public wxPanel {
 public:
  explicit CQVWorkspaceDummyFrame(wxWindow* parent);
  ~CQVWorkspaceDummyFrame() override;

  // Stores the tab key; makes the tab's record and its Design record; makes
  // the web tool pane for the Design record, docked and hidden, with its
  // reopen flag 0; stores the pane's window in the tab record unless the
  // record holds one. When the pane cannot be made (it exists already: a
  // second call), nothing follows the records.
  void SetContext(std::int32_t tabKey);

  // Stores nothing yet.
  void SaveWebToolState();

  std::int32_t GetTabKey() const { return tabKey_; }
  CQVWebTool* GetWebTool() const { return webTool_; }
  // The view of a mode (0-2), null until made; the view shown now.
  CQVWorkspace* GetView(std::int32_t mode) const;
  CQVWorkspace* GetCurrentView() const { return current_; }
  wxAuiManager& GetDockingManager() { return manager_; }

 private:
  // Switches the tab to the mode of lParam and tells the handler of wParam.
  void OnSetWorkspaceMode(utl::PrivateMessageEvent& message);
  CQVWorkspace* MakeView(std::int32_t mode);

  wxAuiManager manager_;
  // The centre of the docking manager; holds the workspace views.
  wxPanel* centre_ = nullptr;
  std::int32_t tabKey_ = -1;
  CQVWorkspace* views_[3] = {nullptr, nullptr, nullptr};
  CQVWorkspace* current_ = nullptr;
  CQVWebTool* webTool_ = nullptr;
};
