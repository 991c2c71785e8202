#pragma once

// The Design workspace (mode 0): the page in up to four panes side by side,
// one per engine the user turned on and optionally one with the design
// image, in a fixed grid of four cells (two rows of two). The panes keep
// their order in the workspace's layout record (CQVDesignLayout, owned
// here): entry i is shown in cell i. Turning a pane off closes the gap:
// every later pane is made anew one cell back, and the cell after the last
// pane shows the empty placeholder again.
//
//   CQVWorkspaceDesign* design = ...;       // made by the tab's frame by class
//   design->ToggleEngine(2);                // engine 2's pane in the next cell
//   design->ToggleImagePanel();             // the image pane after it
//   design->GetPaneCount(false);            // 2
//
// How much of the grid shows follows the pane count: one pane fills the
// view, two lie side by side, three or four take the four quarters. The
// grid's bars are one-pixel gaps that the mouse cannot move.
//
// Which engines and whether the image have a pane is also kept in the
// workspace's record (engineShown, imagePanelShown), which the main frame
// reads for its commands' checked states.
//
// Threads: the user-interface thread.

#include <array>
#include <memory>

#include "app/controls/view.h"
#include "app/workspaces/design_layout.h"
#include "app/workspaces/workspace.h"

class CQVWorkspaceDesignImageView;
class wxClassInfo;

// The empty content of a cell: a plain light grey area (0xE6E6E6) with the
// arrow cursor; no state, no handlers.
class CQVWorkspaceDesignDefaultView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceDesignDefaultView);

 public:
  static constexpr unsigned int kBackground = 0xE6E6E6;

  CQVWorkspaceDesignDefaultView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;
};

// One cell of the grid: holds exactly one content window (an engine frame,
// the image frame or the placeholder) over its whole client area.
class CQVWorkspaceDesignPane : public CView {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceDesignPane);

 public:
  // The control id of a view made as content.
  static constexpr int kContentViewId = 1010;

  CQVWorkspaceDesignPane();

  // The pane's window with the placeholder as its content.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Destroys the current content (an engine view lets its engine browser
  // go), makes an object of the class and creates it over the pane: a frame
  // class as a frame, shown, with its initial update; a view class as a
  // child with kContentViewId. Answers the new content; null when the class
  // is neither or its window could not be made (the pane is then empty).
  wxWindow* SetContent(const wxClassInfo* contentClass);
  wxWindow* GetContent() const { return content_; }

 private:
  void OnSize(wxSizeEvent& event);

  wxWindow* content_ = nullptr;
};

// The four cells: column 0 and row 0 take their ideal sizes (none below
// 0), column 1 and row 1 what is left after a one-pixel gap; a cell with
// no room is hidden.
class CQVDesignGrid : public wxWindow {
 public:
  static constexpr int kGap = 1;

  CQVDesignGrid(wxWindow* parent, wxWindowID id);

  CQVWorkspaceDesignPane* GetCell(int cell) const;
  void SetCell(int cell, CQVWorkspaceDesignPane* pane);
  // The ideal width of column 0 and height of row 0; the cells are laid out
  // again at once.
  void SetIdealSizes(int column0, int row0);
  int GetColumn0() const { return column0_; }
  int GetRow0() const { return row0_; }
  // The rectangle of a cell in the grid's client area.
  wxRect GetCellRect(int cell) const;
  void LayoutCells();

 private:
  void OnSize(wxSizeEvent& event);

  std::array<CQVWorkspaceDesignPane*, CQVDesignLayout::kCellCount> cells_{};
  int column0_ = 0;
  int row0_ = 0;
};

class CQVWorkspaceDesign : public CQVWorkspace {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceDesign);

 public:
  CQVWorkspaceDesign();
  ~CQVWorkspaceDesign() override;

  // The view's window, the grid and a pane in each cell (0, 1, 2, 3). False
  // when a window cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void ToggleEngine(int engineIndex) override;
  void ToggleImagePanel() override;
  int GetPaneCount(bool enginesOnly) override;

  CQVDesignLayout* GetLayout() const { return layout_.get(); }
  // The image pane's view; null while the image pane is off.
  CQVWorkspaceDesignImageView* GetImageView() const;
  CQVDesignGrid* GetGrid() const { return grid_; }
  // The pane of a cell; null for a number outside 0-3.
  CQVWorkspaceDesignPane* GetPane(int cell) const;
  // The column 0 width and row 0 height for a client size and pane count.
  static wxSize IdealSizes(const wxSize& client, int paneCount);
  // Lays the cells out for the current client size.
  void LayoutCells();

 private:
  void OnSize(wxSizeEvent& event);
  // The content of entry cell in that cell, attached to this workspace.
  void CreatePaneContent(int cell);
  // Erases the entry and makes every later pane anew one cell back.
  void RemovePane(const CQVDesignPaneEntry& entry);

  std::unique_ptr<CQVDesignLayout> layout_;
  CQVDesignGrid* grid_ = nullptr;
};
