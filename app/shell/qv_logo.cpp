/*
 * Shows the logo picture and reports the picture's size as the control's best size, so that sizers
 * give it room.
 */
#include "app/shell/qv_logo.h"

#include <wx/dcclient.h>

#include "app/controls/resource_images.h"

CQVLogo::CQVLogo(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE) {
  Bind(wxEVT_PAINT, &CQVLogo::OnPaint, this);
}

wxSize CQVLogo::DoGetBestSize() const {
  // Sizing may come before the first painting; the picture is then loaded just to be measured.
  const wxBitmap logo = logo_.IsOk() ? logo_ : LoadResourceBitmap(IDB_LOGO);
  return logo.IsOk() ? logo.GetSize() : wxSize(1, 1);
}

void CQVLogo::OnPaint(wxPaintEvent& /*event*/) {
  wxPaintDC dc(this);
  if (!tried_) {
    // Set before loading, so a failed load is not repeated at each repaint.
    tried_ = true;
    logo_ = LoadResourceBitmap(IDB_LOGO);
  }
  if (logo_.IsOk()) dc.DrawBitmap(logo_, 0, 0, false);
}
