#pragma once

// The frame of one workspace tab, inside its container (CQVWorkspaceContainer).
// Its own docking manager (wxAuiManager) docks the tab's web tool pane; the
// manager's centre pane is the frame's shown workspace view. The tab's three
// workspace views (Design, View, Compare) are made on first use, by run-time
// class, as views of this frame with the main pane id, and live until the
// frame goes; SwitchView exchanges them (the old one is hidden and keeps its
// windows and its engine browsers).
//
//   frame->SetContext(tabKey);                       // records, web tool pane
//   // wParam: the handler that is to receive 0x950 (the main frame), as a
//   // number; lParam: the mode.
//   utl::SendPrivateMessage(frame, utl::WM_QV_SETWORKSPACEMODE,
//                           reinterpret_cast<std::intptr_t>(mainFrame), kWorkspaceModeView);
//
// Docking state: the web tool pane's own info text and then the manager's
// perspective text, kept in the user's profile (through the workspace
// host, workspace_host.h) in the section kDockingSection, entries
// kPaneEntry and kDockingEntry, then the depth the pane's dock takes
// (kDepthEntry), the depths it keeps at each side (kSideDepthsEntry, beside
// the depth entry, which keeps its meaning for a program that reads only
// it) and its tool tab (kTabEntry). SaveWebToolState writes them;
// SetContext loads them before it hides the pane (WebToolDockingState
// decides what counts). A layout that is missing, cut or not well formed is
// not applied (the default docking stays) and reports nothing.
//
// The pane's dock keeps its depth while the pane is hidden, folded or
// floating (CExDockingManager), and never takes the centre below
// kCentreMinimum, a page area still worth looking at: the main window keeps
// the frame at least GetLayoutMinimum.
//
// Threads: the user-interface thread.

#include <wx/aui/framemanager.h>

#include <cstdint>

#include "app/controls/child_frame_wnd.h"
#include "app/controls/ex_docking_manager.h"
#include "app/utl/private_message.h"
#include "app/workspaces/workspace_key.h"

class IQVWebToolPane;
class CQVWorkspace;

class CQVWorkspaceDummyFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceDummyFrame);

 public:
  // Where the docking state lives in profile.ini.
  static constexpr const char* kDockingSection = "Settings\\WorkspaceWt";
  static constexpr const char* kPaneEntry = "PaneState";
  static constexpr const char* kDockingEntry = "DockingState";
  static constexpr const char* kDepthEntry = "PaneDepth";
  static constexpr const char* kSideDepthsEntry = "SideDepths";
  static constexpr const char* kTabEntry = "ActiveTab";
  // What the centre (the shown workspace) keeps when a pane docks beside it.
  static constexpr int kCentreMinimumWidth = 240;
  static constexpr int kCentreMinimumHeight = 220;
  // The docking manager's names of the web tool pane and of the centre.
  static constexpr const char* kWebToolPaneName = "WebTool";
  static constexpr const char* kCentrePaneName = "workspace";

  CQVWorkspaceDummyFrame();
  // Made and created at once under parent.
  explicit CQVWorkspaceDummyFrame(wxWindow* parent);
  ~CQVWorkspaceDummyFrame() override;

  // The frame's window (a borderless child), then its docking manager.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Stores the tab key; makes the tab's record and its Design record; has
  // the workspace host make the web tool pane for the Design record and
  // docks it (bottom); loads the saved docking state; hides the pane as its
  // close button does, with its reopen flag 0; stores the pane in the tab
  // record unless the record holds one. When the pane cannot be made (no
  // host, or this frame made one already: a second call), nothing follows
  // the records.
  void SetContext(std::int32_t tabKey);

  // Writes the pane's info, the manager's perspective, the pane's depth,
  // its depths at each side and its tool tab into the profile. Nothing
  // without a pane or a host.
  void SaveWebToolState();
  // The frame's smallest size: the centre's minimum with the docked panes
  // at theirs.
  wxSize GetLayoutMinimum() const { return manager_.GetLayoutMinimum(); }

  // Lays the frame out again: the active view becomes the docking
  // manager's centre pane, then the manager lays out.
  void RecalcLayout(bool notify = true) override;
  bool Layout() override;

  std::int32_t GetTabKey() const { return tabKey_; }
  IQVWebToolPane* GetWebTool() const { return webTool_; }
  // The view of a mode (0-2), null until made; the view shown now.
  CQVWorkspace* GetView(std::int32_t mode) const;
  CQVWorkspace* GetCurrentView() const { return current_; }
  CExDockingManager& GetDockingManager() { return manager_; }

  // Whether a pane info text and a perspective text read from the profile
  // are whole and well formed (every field known, numbers where numbers
  // belong, the web tool pane named): only such a state is applied
  // (WebToolDockingState::IsLayoutWellFormed).
  static bool IsDockingStateWellFormed(const wxString& paneInfo, const wxString& perspective);

 protected:
  // The active view takes the centre of the docking manager (without an
  // update).
  void PlaceWindows() override;

 private:
  // Switches the tab to the mode of lParam and tells the handler of wParam.
  void OnSetWorkspaceMode(utl::PrivateMessageEvent& message);
  CQVWorkspace* MakeView(std::int32_t mode);
  void LoadWebToolState();

  CExDockingManager manager_;
  // The window in the manager's centre now; null before the first view.
  wxWindow* centre_ = nullptr;
  std::int32_t tabKey_ = -1;
  CQVWorkspace* views_[3] = {nullptr, nullptr, nullptr};
  CQVWorkspace* current_ = nullptr;
  IQVWebToolPane* webTool_ = nullptr;
};
