/*
 * Creates the grid window with its four cells and places them by hand from the client size and
 * rulerSize_. view_ is set only once all four windows exist, so a non-null view_ also tells that
 * layout may run. Size events and ruler size changes both end in LayoutCells.
 */
#include "app/workspaces/rulers.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <stdexcept>

#include "app/controls/view.h"
#include "app/workspaces/ruler_corner.h"
#include "app/workspaces/ruler_view.h"

CQVRulers::CQVRulers() = default;

CView* CQVRulers::Create(wxWindow* parent, const wxClassInfo* viewClass, wxWindowID id) {
  if (!wxWindow::Create(parent, id, wxDefaultPosition,
                        parent != nullptr ? parent->GetClientSize() : wxDefaultSize,
                        wxBORDER_NONE | wxCLIP_CHILDREN)) {
    return nullptr;
  }
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  Bind(wxEVT_SIZE, &CQVRulers::OnSize, this);
  Bind(wxEVT_PAINT, &CQVRulers::OnPaint, this);

  CView* view = nullptr;
  try {
    view = CView::CreateByClass(viewClass);
  } catch (const std::invalid_argument&) {
    // Destroy deletes this object, so no member may be touched after it.
    Destroy();
    return nullptr;
  }
  corner_ = new CQVRulerCorner;
  horizontal_ = new CQVRulerView;
  vertical_ = new CQVRulerView;
  horizontal_->SetHorizontal(true);
  vertical_->SetHorizontal(false);
  // The chain stops at the first failure, leaving the later cells without a window.
  const bool made = corner_->Create(this, wxID_ANY) && horizontal_->Create(this, wxID_ANY) &&
                    vertical_->Create(this, wxID_ANY) && view->Create(this, wxID_ANY);
  if (!made) {
    // Cells not made as windows are plain objects the grid does not own.
    for (wxWindow* cell : std::initializer_list<wxWindow*>{corner_, horizontal_, vertical_, view}) {
      if (cell->GetHandle() == nullptr) delete cell;
    }
    Destroy();
    return nullptr;
  }
  view_ = view;
  LayoutCells();
  return view_;
}

void CQVRulers::ShowRulers(bool show) {
  SetRulersSize(show ? kRulerThickness : 0, 0);
}

void CQVRulers::SetRulersSize(int idealSize, int minimumSize) {
  // An ideal of 10 with a minimum of 15 gives 0, and so does a negative ideal.
  const int size = idealSize < minimumSize ? 0 : std::max(0, idealSize);
  if (size == rulerSize_) return;
  rulerSize_ = size;
  LayoutCells();
  Refresh();
}

void CQVRulers::LayoutCells() {
  // A size event can arrive while Create is still making the cells.
  if (view_ == nullptr) return;
  const wxSize client = GetClientSize();
  const int r = rulerSize_;
  // With r = 19 the view starts at 20 and pixel 19 stays uncovered as the bar; a 300 x 200 client
  // leaves it 280 x 180.
  const int start = r > 0 ? r + kBarWidth : 0;
  // Clamped because a client of 19 would give -1, which wx takes as a default size.
  const int width = std::max(0, client.x - start);
  const int height = std::max(0, client.y - start);
  corner_->Show(r > 0);
  horizontal_->Show(r > 0);
  vertical_->Show(r > 0);
  if (r > 0) {
    corner_->SetSize(0, 0, r, r);
    horizontal_->SetSize(start, 0, width, r);
    vertical_->SetSize(0, start, r, height);
  }
  view_->SetSize(start, start, width, height);
}

void CQVRulers::OnSize(wxSizeEvent& event) {
  event.Skip();
  LayoutCells();
}

void CQVRulers::OnPaint(wxPaintEvent&) {
  // The bars are what the cells leave uncovered: the grid's background.
  wxPaintDC dc(this);
}
