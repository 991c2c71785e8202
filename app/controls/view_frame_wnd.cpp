/*
 * Creates the view's window, then a child frame of the configured class, and resizes that frame
 * with the view.
 */
#include "app/controls/view_frame_wnd.h"

#include <wx/event.h>

wxIMPLEMENT_DYNAMIC_CLASS(CViewFrameWnd, CView);

CViewFrameWnd::CViewFrameWnd() = default;

bool CViewFrameWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long,
                           const wxString& name) {
  if (!CView::Create(parent, id, pos, size, wxBORDER_NONE | wxCLIP_CHILDREN, name)) return false;
  Bind(wxEVT_SIZE, &CViewFrameWnd::OnSize, this);
  if (m_pFrameClass == nullptr) return true;
  CChildFrameWnd* frame = CChildFrameWnd::CreateByClass(m_pFrameClass);
  if (!frame->Create(this, wxID_ANY, wxPoint(0, 0), GetClientSize())) {
    // m_pFrame is set only after Create succeeds, so OnSize never handles a frame whose window
    // failed.
    delete frame;
    return true;
  }
  m_pFrame = frame;
  return true;
}

void CViewFrameWnd::OnSize(wxSizeEvent& event) {
  event.Skip();
  // The weak reference turns null once the frame is destroyed.
  if (CChildFrameWnd* frame = m_pFrame.get()) frame->SetSize(0, 0, GetClientSize().x, GetClientSize().y);
}
