#pragma once

// The busy indicator of the tool panes: a view that shows the program's
// small looping picture "LOADING.GIF" (from the program's data folder,
// resource_images.h) in its middle while a pane's content is being
// prepared. It takes no input: it is disabled, has no border and no scroll
// bars, and a right click on it shows no menu (nor reaches its parents).
// The picture plays while the view is shown. It is drawn by the generic
// animation control: the toolkit's own would draw it greyed out, as the
// picture of a disabled window. No page view is embedded to play it: the
// picture alone shows that the pane is busy.
//
//   frame->CreateChildView(wxCLASSINFO(CIndicatorView), true);
//
// User-interface thread only.

#include "app/controls/view.h"

class wxGenericAnimationCtrl;
class wxShowEvent;
class wxSizeEvent;

class CIndicatorView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CIndicatorView);

 public:
  // The picture's file name in the data folder.
  static constexpr const char* kPictureName = "LOADING.GIF";

  CIndicatorView();

  // The view (borderless child, no scroll bars, whatever style is asked)
  // with its picture. False when the window cannot be made; a picture that
  // cannot be read leaves the view blank.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Starts the picture again from its first frame.
  void OnInitialUpdate() override;

  // Whether the picture was read.
  bool HasPicture() const;
  wxGenericAnimationCtrl* GetAnimationCtrl() const { return animation_; }

 private:
  void OnShow(wxShowEvent& event);
  void OnSize(wxSizeEvent& event);
  void Center();

  wxGenericAnimationCtrl* animation_ = nullptr;
};
