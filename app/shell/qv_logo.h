#pragma once

// The logo of the About box: picture 400 drawn at the control's top left,
// loaded on first painting; nothing is drawn when the picture cannot be
// loaded.
//
// User-interface thread only.

#include <wx/bitmap.h>
#include <wx/window.h>

constexpr unsigned int IDB_LOGO = 400;

class CQVLogo : public wxWindow {
 public:
  CQVLogo(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize);

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);

  wxBitmap logo_;
  bool tried_ = false;
};
