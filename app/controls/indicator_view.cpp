/*
 * Shows a looping picture centred in a borderless, disabled view. Create loads the picture into a
 * generic animation control, binds the events and starts playing if the view is already shown.
 * After that, show events start and stop the picture and size events centre it again. A picture
 * that fails to load leaves a blank control that is not played.
 */
#include "app/controls/indicator_view.h"

#include <wx/animate.h>
#include <wx/filename.h>
#include <wx/generic/animate.h>

#include "app/controls/resource_images.h"

wxIMPLEMENT_DYNAMIC_CLASS(CIndicatorView, CView);

CIndicatorView::CIndicatorView() = default;

bool CIndicatorView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long,
                            const wxString& name) {
  if (!CView::Create(parent, id, pos, size, wxBORDER_NONE, name)) return false;
  // The animation must be of the generic kind, since the control below accepts only animations
  // made by its own implementation.
  wxAnimation picture = wxGenericAnimationCtrl::CreateCompatibleAnimation();
  const wxString path = wxFileName(GetResourceFolder(), kPictureName).GetFullPath();
  if (!wxFileName::FileExists(path) || !picture.LoadFile(path)) picture = wxAnimation();
  animation_ = new wxGenericAnimationCtrl(this, wxID_ANY, picture, wxDefaultPosition, wxDefaultSize,
                                          wxAC_NO_AUTORESIZE | wxBORDER_NONE);
  // With wxAC_NO_AUTORESIZE the control does not take the picture's size by itself, and Center()
  // measures the control.
  if (picture.IsOk()) animation_->SetSize(picture.GetSize());
  // Neither the view nor the picture takes the mouse or the keyboard, and
  // no context menu goes up from here.
  Disable();
  animation_->Disable();
  for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(animation_)}) {
    // Handled without Skip(), so the event stops here instead of passing to the parent.
    window->Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
  }
  Bind(wxEVT_SHOW, &CIndicatorView::OnShow, this);
  Bind(wxEVT_SIZE, &CIndicatorView::OnSize, this);
  Center();
  if (IsShown() && picture.IsOk()) animation_->Play();
  return true;
}

bool CIndicatorView::HasPicture() const {
  return animation_ != nullptr && animation_->GetAnimation().IsOk();
}

void CIndicatorView::OnInitialUpdate() {
  if (!HasPicture()) return;
  animation_->Stop();
  animation_->Play();
}

void CIndicatorView::OnShow(wxShowEvent& event) {
  event.Skip();
  if (!HasPicture()) return;
  if (event.IsShown()) {
    animation_->Play();
  } else {
    animation_->Stop();
  }
}

void CIndicatorView::OnSize(wxSizeEvent& event) {
  event.Skip();
  Center();
}

void CIndicatorView::Center() {
  if (animation_ == nullptr) return;
  const wxSize client = GetClientSize();
  const wxSize picture = animation_->GetSize();
  // A 200x100 client area and a 32x32 picture give (84, 34); a smaller client area gives negative
  // offsets, cutting both edges.
  animation_->Move((client.x - picture.x) / 2, (client.y - picture.y) / 2);
}
