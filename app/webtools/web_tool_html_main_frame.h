#pragma once

// The left pane of the web tool's HTML tab: a tool bar with Inspect
// Elements, the "Target:" box of the document engine's condition targets and
// Find, over the element tree (CQVWebToolHtmlMainView).
//
//   frame->AttachController(controller);   // the inspector reaches the frame and its tree
//   frame->FillTargetBox();                // at a drop-down, after each load
//
// Inspect Elements toggles inspect mode: every engine of the Design
// workspace outlines the element under the pointer and reports it; a pick
// ends the mode. The command is available once every engine started
// loading the page and the element tree is built.
//
// The target box lists the registered targets (the universal one first) by
// description, each item holding the target's address. Targets register as
// engines start, maybe after the pane was made, and a description changes
// once a load evaluated its target: the box is refilled as it drops down
// and after each load, keeping the chosen target; until the user chooses,
// each fill selects the stored filter text. Choosing an item (also the one
// already chosen) rebuilds the element tree for it.
//
// User-interface thread only.

#include "app/controls/child_frame_wnd.h"
#include "app/controls/view_frame_wnd.h"

class CQVToolBar;
class CQVWebToolController;
class CQVWebToolHtmlMainView;
class CTBComboBox;
class CTBStatic;
class wxUpdateUIEvent;

// The bar's commands and slots.
constexpr int ID_WEBTOOL_INSPECT_ELEMENTS = 32923;
constexpr int ID_WEBTOOL_TARGET_LABEL = 32961;
constexpr int ID_WEBTOOL_TARGET = 32965;

class CQVWebToolHtmlMainFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlMainFrame);

 public:
  static constexpr int kTargetBoxWidth = 70;

  CQVWebToolHtmlMainFrame();

  // The frame, its element tree and its bar; false when one cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The frame, its tree and the inspector point at each other; the target
  // box is filled.
  void AttachController(CQVWebToolController* controller);
  // Refills the target box (see above).
  void FillTargetBox();

  // Inspect Elements: counts its use, toggles inspect mode in every engine.
  void OnInspectElements();
  // The user chose an item of the target box.
  void OnTargetChanged();

  CQVWebToolHtmlMainView* GetElementTree() const;
  CQVToolBar* GetToolBar() const { return bar_; }
  CTBComboBox* GetTargetBox() const { return target_; }
  CTBStatic* GetTargetLabel() const { return label_; }

  // 1 while inspect mode is on.
  int m_bInspectMode = 0;

 protected:
  void PlaceWindows() override;

 private:
  void OnUpdateInspectElements(wxUpdateUIEvent& event);

  CQVToolBar* bar_ = nullptr;
  CTBStatic* label_ = nullptr;
  CTBComboBox* target_ = nullptr;
  CQVWebToolController* m_pController = nullptr;
};

// The HTML tab's left pane as a view: hosts the frame.
class CQVWebToolHtmlMainViewFrame : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlMainViewFrame);

 public:
  CQVWebToolHtmlMainViewFrame() { m_pFrameClass = wxCLASSINFO(CQVWebToolHtmlMainFrame); }
};
