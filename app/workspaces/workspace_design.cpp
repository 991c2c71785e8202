/*
 * Shows up to kCellCount engine or image panes in a two by two grid. The layout record holds the
 * ordered list of panes, and an entry's position in it is its cell number. Toggling an engine or
 * the image panel changes that list first, then fills or rebuilds the cells from it, and finally
 * lays the grid out for the new count. Each cell owns one content window, a pane frame or the
 * placeholder, and swaps it through SetContent. The frames keep a pointer to the layout record, so
 * they must go before it does.
 */
#include "app/workspaces/workspace_design.h"

#include <algorithm>
#include <stdexcept>

#include "app/controls/child_frame_wnd.h"
#include "app/controls/control_ids.h"
#include "app/controls/gui_helpers.h"
#include "app/workspaces/context.h"
#include "app/workspaces/design_browser_frame.h"
#include "app/workspaces/design_frame.h"
#include "app/workspaces/design_image_frame.h"
#include "engine/statistics/statistics_value.h"

// ---------------------------------------------------------------------------
// Placeholder

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDesignDefaultView, CView);

CQVWorkspaceDesignDefaultView::CQVWorkspaceDesignDefaultView() = default;

bool CQVWorkspaceDesignDefaultView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxString& name) {
  if (!CView::Create(parent, id, pos, size, style, name)) return false;
  // kBackground is packed as 0xRRGGBB; a value of 0x102030 would give red 0x10, green 0x20 and
  // blue 0x30.
  SetBackgroundColour(wxColour((kBackground >> 16) & 0xFF, (kBackground >> 8) & 0xFF, kBackground & 0xFF));
  SetCursor(wxCursor(wxCURSOR_ARROW));
  return true;
}

// ---------------------------------------------------------------------------
// Cell

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDesignPane, CView);

CQVWorkspaceDesignPane::CQVWorkspaceDesignPane() = default;

bool CQVWorkspaceDesignPane::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                    long style, const wxString& name) {
  if (!CView::Create(parent, id, pos, size, style | wxCLIP_CHILDREN, name)) return false;
  Bind(wxEVT_SIZE, &CQVWorkspaceDesignPane::OnSize, this);
  // A new cell starts with the placeholder, so it has a background before any pane is put into it.
  SetContent(wxCLASSINFO(CQVWorkspaceDesignDefaultView));
  return true;
}

// Swaps the cell's content and returns the new window. The old content goes first in every case,
// so a null class, a class of neither kind or a failed creation leaves the cell empty and returns
// null.
wxWindow* CQVWorkspaceDesignPane::SetContent(const wxClassInfo* contentClass) {
  if (content_ != nullptr) {
    wxWindow* old = content_;
    // Cleared before Destroy, so that a size event arriving meanwhile finds no content in OnSize.
    content_ = nullptr;
    // A child window goes at once: a browser view lets its engine browser
    // go before the new content makes another.
    old->Destroy();
  }
  if (contentClass == nullptr) return nullptr;
  const wxRect area(wxPoint(0, 0), GetClientSize());
  if (contentClass->IsKindOf(wxCLASSINFO(CChildFrameWnd))) {
    CChildFrameWnd* frame = nullptr;
    try {
      // A class that cannot be made into a child frame counts as a failed creation, not as an
      // error for the caller.
      frame = CChildFrameWnd::CreateByClass(contentClass);
    } catch (const std::invalid_argument&) {
      return nullptr;
    }
    if (!frame->Create(this, wxID_ANY, area.GetPosition(), area.GetSize())) {
      DestroyUncreatedWindow(frame);
      return nullptr;
    }
    content_ = frame;
    frame->Show();
    frame->RecalcLayout(true);
    // Runs before SetContent returns, and so before CreatePaneContent attaches the frame to the
    // workspace: the view has no key or layout record from there yet.
    if (CView* view = frame->GetChildView()) view->OnInitialUpdate();
    return content_;
  }
  if (contentClass->IsKindOf(wxCLASSINFO(CView))) {
    CView* view = CView::CreateByClass(contentClass);
    if (!view->Create(this, kContentViewId, area.GetPosition(), area.GetSize())) {
      DestroyUncreatedWindow(view);
      return nullptr;
    }
    content_ = view;
    return content_;
  }
  return nullptr;
}

void CQVWorkspaceDesignPane::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (content_ != nullptr) {
    content_->SetSize(0, 0, event.GetSize().GetWidth(), event.GetSize().GetHeight());
    content_->Refresh();
  }
}

// ---------------------------------------------------------------------------
// Grid

CQVDesignGrid::CQVDesignGrid(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxCLIP_CHILDREN) {
  Bind(wxEVT_SIZE, &CQVDesignGrid::OnSize, this);
}

CQVWorkspaceDesignPane* CQVDesignGrid::GetCell(int cell) const {
  if (cell < 0 || cell >= CQVDesignLayout::kCellCount) return nullptr;
  return cells_[static_cast<std::size_t>(cell)];
}

// The grid only notes the pointer. The pane is the grid's child window, and wxWidgets destroys it
// with the grid.
void CQVDesignGrid::SetCell(int cell, CQVWorkspaceDesignPane* pane) {
  if (cell < 0 || cell >= CQVDesignLayout::kCellCount) return;
  cells_[static_cast<std::size_t>(cell)] = pane;
}

void CQVDesignGrid::SetIdealSizes(int column0, int row0) {
  column0_ = std::max(0, column0);
  row0_ = std::max(0, row0);
  LayoutCells();
}

// Cells are numbered row by row: 0 and 1 on top, 2 and 3 below. The first column and row take
// their ideal size, cut to the client area, and the second ones get what is left after the gap.
// With a gap of 4, a client area of 800 x 600 and ideals of 400 and 300, cell 3 is at (404, 304)
// and measures 396 x 296.
wxRect CQVDesignGrid::GetCellRect(int cell) const {
  const wxSize client = GetClientSize();
  const int column0 = std::min(column0_, client.GetWidth());
  const int row0 = std::min(row0_, client.GetHeight());
  const int column1 = std::max(0, client.GetWidth() - column0 - kGap);
  const int row1 = std::max(0, client.GetHeight() - row0 - kGap);
  switch (cell) {
    case 0:
      return wxRect(0, 0, column0, row0);
    case 1:
      return wxRect(column0 + kGap, 0, column1, row0);
    case 2:
      return wxRect(0, row0 + kGap, column0, row1);
    case 3:
      return wxRect(column0 + kGap, row0 + kGap, column1, row1);
    default:
      return wxRect();
  }
}

void CQVDesignGrid::LayoutCells() {
  for (int cell = 0; cell < CQVDesignLayout::kCellCount; ++cell) {
    CQVWorkspaceDesignPane* pane = cells_[static_cast<std::size_t>(cell)];
    if (pane == nullptr) continue;
    const wxRect rect = GetCellRect(cell);
    // With a single pane the ideal size is the whole client area, which leaves nothing for the
    // second column and row, so cells 1 to 3 are hidden. A hidden cell keeps its last size.
    const bool visible = rect.GetWidth() > 0 && rect.GetHeight() > 0;
    if (visible) pane->SetSize(rect);
    pane->Show(visible);
  }
}

void CQVDesignGrid::OnSize(wxSizeEvent& event) {
  event.Skip();
  LayoutCells();
}

// ---------------------------------------------------------------------------
// Workspace

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDesign, CQVWorkspace);

CQVWorkspaceDesign::CQVWorkspaceDesign() : layout_(std::make_unique<CQVDesignLayout>()) {}

// Members are destroyed before the base class destructor runs, so leaving the children to wxWindow
// would free the layout record while they still use it.
CQVWorkspaceDesign::~CQVWorkspaceDesign() {
  // The panes' frames and views point to the layout record and write to it
  // as they go: they go first.
  DestroyChildren();
}

bool CQVWorkspaceDesign::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                long style, const wxString& name) {
  if (!CQVWorkspace::Create(parent, id, pos, size, style | wxCLIP_CHILDREN, name)) return false;
  grid_ = new CQVDesignGrid(this, AFX_IDW_PANE_FIRST);
  for (int cell = 0; cell < CQVDesignLayout::kCellCount; ++cell) {
    auto* pane = new CQVWorkspaceDesignPane;
    if (!pane->Create(grid_, wxID_ANY)) {
      delete pane;
      return false;
    }
    grid_->SetCell(cell, pane);
  }
  Bind(wxEVT_SIZE, &CQVWorkspaceDesign::OnSize, this);
  // Gives the cells their first layout, as size events sent before the Bind did not reach OnSize.
  LayoutCells();
  return true;
}

CQVWorkspaceDesignPane* CQVWorkspaceDesign::GetPane(int cell) const {
  return grid_ != nullptr ? grid_->GetCell(cell) : nullptr;
}

// The size of the first column and row for a number of panes. For a client area of 801 x 600, one
// pane gives 801 x 600, two give 400 x 600, and three or four give 400 x 300.
wxSize CQVWorkspaceDesign::IdealSizes(const wxSize& client, int paneCount) {
  if (paneCount <= 1) return client;
  if (paneCount == 2) return wxSize(client.GetWidth() / 2, client.GetHeight());
  return wxSize(client.GetWidth() / 2, client.GetHeight() / 2);
}

void CQVWorkspaceDesign::LayoutCells() {
  if (grid_ == nullptr) return;
  const wxSize client = GetClientSize();
  grid_->SetSize(0, 0, client.GetWidth(), client.GetHeight());
  const wxSize ideal = IdealSizes(client, static_cast<int>(layout_->panes.size()));
  // The resize above may already have laid the cells out with the previous ideals; this lays them
  // out again for the present number of panes.
  grid_->SetIdealSizes(ideal.GetWidth(), ideal.GetHeight());
  grid_->Refresh();
}

void CQVWorkspaceDesign::OnSize(wxSizeEvent& event) {
  event.Skip();
  LayoutCells();
}

// Builds the content for the entry that the layout record holds at this cell, so the entry must be
// in the list before the call. Whatever the cell held is destroyed, even a frame of the same kind.
void CQVWorkspaceDesign::CreatePaneContent(int cell) {
  CQVWorkspaceDesignPane* pane = GetPane(cell);
  const CQVDesignPaneEntry* entry = layout_->PaneAt(cell);
  if (pane == nullptr || entry == nullptr) return;
  const wxClassInfo* frameClass = entry->kind == CQVDesignPaneEntry::kEngine
                                      ? wxCLASSINFO(CQVWorkspaceDesignBrowserFrame)
                                      : wxCLASSINFO(CQVWorkspaceDesignImageFrame);
  if (auto* frame = dynamic_cast<CQVWorkspaceDesignFrame*>(pane->SetContent(frameClass)))
    frame->AttachToWorkspace(key_, layout_.get(), cell);
}

// Removes the entry, then rebuilds the cells whose entries moved up. With panes A, B, C, D and B
// removed, three remain: cell 3 gets the placeholder, cell 2 is rebuilt with D and cell 1 with C.
void CQVWorkspaceDesign::RemovePane(const CQVDesignPaneEntry& entry) {
  const int first = layout_->RemovePane(entry);
  const int count = static_cast<int>(layout_->panes.size());
  if (count < CQVDesignLayout::kCellCount) {
    if (CQVWorkspaceDesignPane* pane = GetPane(count))
      pane->SetContent(wxCLASSINFO(CQVWorkspaceDesignDefaultView));
  }
  // Runs from the last cell down, so a pane's old window is gone before its new one is made: cell
  // 2 drops C before cell 1 creates it. Upwards, C would exist twice for a moment.
  for (int cell = count - 1; cell >= first; --cell) CreatePaneContent(cell);
}

void CQVWorkspaceDesign::ToggleEngine(int engineIndex) {
  std::map<std::int32_t, std::int32_t>& shown = GetContextData(key_)->settings->engineShown;
  // An engine without an entry gets one with 0 here and so counts as hidden.
  if (shown[engineIndex] == 0) {
    // No pane beyond the last cell: the main frame offers no fifth one.
    if (layout_->panes.size() >= static_cast<std::size_t>(CQVDesignLayout::kCellCount)) return;
    // Appended first, because CreatePaneContent reads the entry back by its cell number.
    layout_->panes.push_back({CQVDesignPaneEntry::kEngine, engineIndex});
    CreatePaneContent(static_cast<int>(layout_->panes.size()) - 1);
    shown[engineIndex] = 1;
  } else {
    shown[engineIndex] = 0;
    RemovePane({CQVDesignPaneEntry::kEngine, engineIndex});
    // Erased only after the pane is gone, since its windows write to the layout record as they go.
    layout_->offsets.erase(engineIndex);
  }
  LayoutCells();
}

void CQVWorkspaceDesign::ToggleImagePanel() {
  std::int32_t& shown = GetContextData(key_)->settings->imagePanelShown;
  if (shown == 0) {
    if (layout_->panes.size() >= static_cast<std::size_t>(CQVDesignLayout::kCellCount)) return;
    layout_->panes.push_back({CQVDesignPaneEntry::kImage, 0});
    CreatePaneContent(static_cast<int>(layout_->panes.size()) - 1);
    shown = 1;
    // Counts only the openings of the panel, not the closings.
    qvengine::get_statistics_value(u"select_image_panel_n")++;
  } else {
    shown = 0;
    RemovePane({CQVDesignPaneEntry::kImage, 0});
    layout_->ResetImage();
  }
  LayoutCells();
}

// Finds the image view through the pane list, as its cell changes when panes before it are
// removed. Null when the panel is not shown or its frame could not be made.
CQVWorkspaceDesignImageView* CQVWorkspaceDesign::GetImageView() const {
  const int cell = layout_->FindPane({CQVDesignPaneEntry::kImage, 0});
  CQVWorkspaceDesignPane* pane = GetPane(cell);
  auto* frame = pane != nullptr ? dynamic_cast<CQVWorkspaceDesignImageFrame*>(pane->GetContent()) : nullptr;
  return frame != nullptr ? frame->GetImageView() : nullptr;
}

int CQVWorkspaceDesign::GetPaneCount(bool enginesOnly) {
  return layout_->CountPanes(enginesOnly);
}
