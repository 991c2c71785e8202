/*
 * Hosts one view in a panel laid out by a sizer. Create makes the sizer before it calls
 * OnCreateClient, because placing a view needs it; CreateChildView then makes the view, activates
 * it and places it. Each later Layout finds the pane by id again, so a swapped view is picked up.
 */
#include "app/controls/child_frame_wnd.h"

#include <wx/sizer.h>

#include <stdexcept>

#include "app/controls/control_ids.h"

wxIMPLEMENT_DYNAMIC_CLASS(CChildFrameWnd, wxPanel);

CChildFrameWnd::CChildFrameWnd() : CFrameWnd(this) {}

bool CChildFrameWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long,
                            const wxString& name) {
  if (!wxPanel::Create(parent, id, pos, size, wxBORDER_NONE | wxCLIP_CHILDREN | wxTAB_TRAVERSAL, name)) {
    return false;
  }
  sizer_ = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer_);
  OnCreateClient();
  return true;
}

bool CChildFrameWnd::OnCreateClient() {
  if (m_pViewClass != nullptr && !m_pView) CreateChildView(m_pViewClass, false);
  return true;
}

bool CChildFrameWnd::CreateChildView(const wxClassInfo* viewClass, bool recalcLayout) {
  // m_pView is a weak reference: it turns null when the view is destroyed, and a new view can then
  // be made.
  if (m_pView || viewClass == nullptr) return false;
  CView* view = CView::CreateByClass(viewClass);
  if (!view->Create(this, AFX_IDW_PANE_FIRST)) {
    delete view;
    return false;
  }
  m_pView = view;
  SetActiveView(view, true);
  PlaceWindows();
  if (recalcLayout) RecalcLayout(true);
  return true;
}

void CChildFrameWnd::RecalcLayout(bool) {
  Layout();
}

bool CChildFrameWnd::Layout() {
  PlaceWindows();
  return wxPanel::Layout();
}

void CChildFrameWnd::PlaceWindows() {
  // Null until Create has set it, so an earlier layout places nothing.
  if (sizer_ == nullptr) return;
  wxWindow* pane = nullptr;
  for (wxWindow* child : GetChildren()) {
    if (child->GetId() == AFX_IDW_PANE_FIRST && !child->IsTopLevel()) {
      pane = child;
      break;
    }
  }
  if (pane != nullptr && pane != pane_.get()) {
    // Only an old pane that still exists and is still in the sizer can be swapped in position;
    // otherwise the new one is appended at the end.
    if (pane_.get() != nullptr && sizer_->GetItem(pane_.get()) != nullptr) {
      sizer_->Replace(pane_.get(), pane);
    } else if (sizer_->GetItem(pane) == nullptr) {
      sizer_->Add(pane, 1, wxEXPAND);
    }
    pane_ = pane;
  }
}

CChildFrameWnd* CChildFrameWnd::CreateByClass(const wxClassInfo* frameClass) {
  if (frameClass == nullptr) throw std::invalid_argument("no frame class");
  // IsDynamic rules out classes registered without a creator function, for which CreateObject
  // would return null.
  if (!frameClass->IsKindOf(wxCLASSINFO(CChildFrameWnd)) || !frameClass->IsDynamic()) {
    throw std::invalid_argument("not a frame class: " +
                                std::string(wxString(frameClass->GetClassName()).utf8_str()));
  }
  wxObject* object = frameClass->CreateObject();
  auto* frame = wxDynamicCast(object, CChildFrameWnd);
  if (frame == nullptr) {
    delete object;
    throw std::invalid_argument("not a frame class");
  }
  return frame;
}
