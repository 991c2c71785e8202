/*
 * Supplies the common behaviour of views: window creation, an empty activation hook, a search up
 * the parent chain for the enclosing frame, and a factory working from run-time class information.
 * The factory only constructs the object, so Create must follow before it is used as a window.
 */
#include "app/controls/view.h"

#include <stdexcept>

#include "app/controls/frame_wnd.h"

wxIMPLEMENT_DYNAMIC_CLASS(CView, wxWindow);

CView::CView() = default;

bool CView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name) {
  return wxWindow::Create(parent, id, pos, size, style, name);
}

void CView::OnActivateView(bool, CView*, CView*) {}

CFrameWnd* CView::GetParentFrame() const {
  for (wxWindow* window = GetParent(); window != nullptr; window = window->GetParent()) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(window)) return frame;
  }
  return nullptr;
}

CView* CView::CreateByClass(const wxClassInfo* viewClass) {
  if (viewClass == nullptr) throw std::invalid_argument("no view class");
  if (!viewClass->IsKindOf(wxCLASSINFO(CView)) || !viewClass->IsDynamic()) {
    throw std::invalid_argument("not a view class: " +
                                std::string(wxString(viewClass->GetClassName()).utf8_str()));
  }
  wxObject* object = viewClass->CreateObject();
  auto* view = wxDynamicCast(object, CView);
  if (view == nullptr) {
    // The object is still owned here, so it is freed before the throw.
    delete object;
    throw std::invalid_argument("not a view class");
  }
  return view;
}
