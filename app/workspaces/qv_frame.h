#pragma once

// The base of every small frame inside a workspace tab: the frames that
// hold one engine's browser view, the design image frame and the compare
// frames. A child frame (CChildFrameWnd: a borderless panel, never a
// top-level window) with two optional bars above its view, a title bar and
// a tool bar, and one set of operations that the workspace calls on all its
// frames together through its frame list (CQVFrameList, frame_list.h).
//
//   class CEngineFrame : public CQVFrame {
//    public:
//     CEngineFrame() {
//       SetTitleBarPane(new CQVTitleBar);      // windows made later, in Create
//       SetToolBarPane(new CEngineToolBar);
//       m_pViewClass = wxCLASSINFO(CEngineView);
//     }
//     void ClosePane() override { ... }        // the base does nothing
//   };
//   frame->ShowTitleBar(0);                    // hidden, the view takes the room
//
// Ownership: the frame owns both panes (window objects, created as windows
// of this frame or not yet); replacing a pane deletes the previous one, and
// the destructor deletes the tool bar pane first, then the title bar pane.
// The panes' windows lie at the top of the frame, the title bar above the
// tool bar, and the main view below them takes the rest.
//
// User-interface thread only.

#include "app/controls/child_frame_wnd.h"
#include "app/workspaces/frame_interface.h"
#include "app/workspaces/workspace_key.h"

class wxString;

class CQVFrame : public CChildFrameWnd, public IQVFrame {
  wxDECLARE_DYNAMIC_CLASS(CQVFrame);

 public:
  CQVFrame();
  ~CQVFrame() override;

  // Shows (show != 0) or hides the title bar pane when it exists as a
  // window, then lays the frame out again; nothing otherwise.
  void ShowTitleBar(int show) override;
  // The same for the tool bar pane.
  void ShowToolBar(int show) override;
  // Put text into the tool bar's first and second text field; nothing here.
  virtual void SetToolBarText1(const wxString& text);
  virtual void SetToolBarText2(const wxString& text);
  // Asks the main window to hide this pane; nothing here.
  virtual void ClosePane();

  // The panes; null when the frame has none.
  wxWindow* GetTitleBarPane() const { return m_pTitleBar; }
  wxWindow* GetToolBarPane() const { return m_pToolBar; }

  // The workspace the frame belongs to; tab -1, mode -1 until bound.
  CQVWorkspaceKey GetWorkspaceKey() const { return m_workspaceKey; }
  void SetWorkspaceKey(const CQVWorkspaceKey& key) { m_workspaceKey = key; }

 protected:
  // Take a pane (or null) for the frame to own; the previous one is
  // deleted. Its window, when made as a child of this frame, goes to its
  // place at the next layout.
  void SetTitleBarPane(wxWindow* pane);
  void SetToolBarPane(wxWindow* pane);

  // The bars first, then the main view under them.
  void PlaceWindows() override;

  CQVWorkspaceKey m_workspaceKey;

 private:
  // Whether a pane is a window of this frame (made, and a child of it).
  bool IsPaneWindow(wxWindow* pane) const;

  wxWindow* m_pTitleBar = nullptr;
  wxWindow* m_pToolBar = nullptr;
};
