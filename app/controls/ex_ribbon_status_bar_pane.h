#pragma once

// A status-bar pane: an image from its image list beside one or two lines of
// text ("\n" between them), drawn with no hot or pressed look. Images that
// are not loaded (wxNullBitmap, a file that did not load) are never drawn:
// the text keeps the room of the largest loaded image, or none. While its
// shown flag is cleared it draws nothing but keeps its place and size. A
// click (press and release over it) sends a wxEVT_MENU event of its command,
// offered to it and then up to the frame.
//
//   auto* pane = new CExMFCRibbonStatusBarPane(statusBar, ID_VALIDATE_PAGE);
//   pane->SetImages({notValidated, valid, invalid});
//   pane->SetImageIndex(1);
//   pane->SetText("0 error(s)\n3 warning(s)");
//
// User-interface thread only.

#include <wx/bitmap.h>
#include <wx/control.h>

#include <vector>

class CExMFCRibbonStatusBarPane : public wxControl {
 public:
  CExMFCRibbonStatusBarPane(wxWindow* parent, int commandId, const wxString& text = wxEmptyString);

  int GetCommandId() const { return commandId_; }

  bool GetShown() const { return shown_; }
  void SetShown(bool shown);

  void SetImages(std::vector<wxBitmap> images);
  void SetImageIndex(int index);
  int GetImageIndex() const { return imageIndex_; }

  void SetText(const wxString& text);
  const wxString& GetText() const { return text_; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);

  int commandId_;
  std::vector<wxBitmap> images_;
  int imageIndex_ = -1;
  wxString text_;
  bool shown_ = true;
  bool pressed_ = false;
};
