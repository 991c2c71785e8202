#pragma once

// The frame of an engine pane of the Design workspace: a design frame
// whose title bar reads the engine's name, whose tool bar starts with the
// "Select browser" box (the pane's own engine first, then every engine
// that has no pane in this workspace), and whose view is a
// CQVWorkspaceDesignBrowserView.
//
//   auto* frame = static_cast<CQVWorkspaceDesignBrowserFrame*>(pane->SetContent(
//       wxCLASSINFO(CQVWorkspaceDesignBrowserFrame)));
//   frame->Attach(key, layout, cell);             // engine from layout->panes[cell]
//
// Closing the pane (close button, Close command) posts the engine's ribbon
// command to the main window, which turns the engine off as its button
// does. The frame joins the workspace's frame list in Attach and leaves it
// when destroyed.
//
// User-interface thread only.

#include <vector>

#include "app/workspaces/design_frame.h"

class CQVWorkspaceDesignBrowserView;

class CQVWorkspaceDesignBrowserFrame : public CQVWorkspaceDesignFrame {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceDesignBrowserFrame);

 public:
  CQVWorkspaceDesignBrowserFrame();
  ~CQVWorkspaceDesignBrowserFrame() override;

  // The design frame, then the title bar and the tool bar with the box,
  // labels and edits. False when any of them cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Binds the frame to its workspace and cell: caption and box read the
  // engine's name, the view starts its engine browser, the bars follow the
  // workspace's shown flags, and the frame joins the frame list.
  void Attach(const CQVWorkspaceKey& key, CQVDesignLayout* layout, int cell);
  void AttachToWorkspace(const CQVWorkspaceKey& key, CQVDesignLayout* layout, int cell) override;

  // Posts the engine's ribbon command to the main window.
  void ClosePane() override;

  // Fills the box as its drop-down does (created and valid browser only).
  void FillBrowserBox();
  // Switches the pane to the engine of the box's item (created and valid
  // browser only; nothing for the pane's own engine).
  void SelectBrowserItem(int item);

  CQVWorkspaceDesignBrowserView* GetBrowserView() const;
  int GetCell() const { return cell_; }
  int GetEngineIndex() const;
  // The engines of the box's items, in item order.
  const std::vector<int>& GetBoxEngines() const { return boxEngines_; }

 private:
  void OnDropDown(wxCommandEvent& event);
  void OnSelect(wxCommandEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void SetCaption(const wxString& caption);

  CQVDesignLayout* layout_ = nullptr;
  std::vector<int> boxEngines_;
  int cell_ = -1;
  bool inFrameList_ = false;
};
