#include "app/controls/frame_wnd.h"

#include <wx/event.h>
#include <wx/sizer.h>

#include "app/controls/control_ids.h"

class CFrameWnd::CommandRouter : public wxEvtHandler {
 public:
  explicit CommandRouter(CFrameWnd* frame) : frame_(frame) {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
      if (!frame_->RouteCommand(event)) event.Skip();
    });
  }

 private:
  CFrameWnd* frame_;
};

CFrameWnd::CFrameWnd(wxWindow* self) : self_(self), router_(new CommandRouter(this)) {
  self_->PushEventHandler(router_);
  self_->Bind(wxEVT_SIZE, &CFrameWnd::OnSize, this);
}

CFrameWnd::~CFrameWnd() {
  self_->Unbind(wxEVT_SIZE, &CFrameWnd::OnSize, this);
  // A window must have no pushed handlers left when it is destroyed.
  self_->RemoveEventHandler(router_);
  delete router_;
}

void CFrameWnd::SetActiveView(CView* view, bool notify) {
  CView* old = activeView_.get();
  if (old == view) return;
  // No active view while the old one is told, as a view that asks during
  // its deactivation must not see itself.
  activeView_ = nullptr;
  if (old != nullptr && notify) old->OnActivateView(false, view, old);
  activeView_ = view;
  if (view != nullptr && notify) view->OnActivateView(true, view, old);
}

void CFrameWnd::RecalcLayout(bool) {
  if (self_->GetSizer() != nullptr) {
    self_->Layout();
    return;
  }
  for (wxWindow* child : self_->GetChildren()) {
    if (child->GetId() == AFX_IDW_PANE_FIRST && !child->IsTopLevel()) {
      child->SetSize(self_->GetClientSize());
      child->Move(0, 0);
      return;
    }
  }
}

bool CFrameWnd::RouteCommand(wxCommandEvent& event) {
  CView* view = activeView_.get();
  // A command that came up from inside the active view was offered to it
  // already on its way here.
  bool fromView = false;
  for (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow); window != nullptr && view != nullptr;
       window = window->GetParent()) {
    if (window == view) {
      fromView = true;
      break;
    }
  }
  if (view == nullptr || routing_ || fromView) return false;
  routing_ = true;
  const bool handled = view->GetEventHandler()->ProcessEventLocally(event);
  routing_ = false;
  return handled;
}

void CFrameWnd::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (self_->GetSizer() == nullptr) RecalcLayout(false);
}
