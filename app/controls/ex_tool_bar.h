#pragma once

// The flat tool bar of the program's frames (tool windows, web tool windows,
// workspace frames). It is made from a tool-bar resource (tool_bar_resources.h)
// chosen by the screen's resolution and shows its buttons in three looks
// made at run time from one picture: faded (lightened twice by 0.04) while
// normal, the plain picture under the mouse, grey and faded (lightened
// three times by 0.08) while disabled. Tool tips are the buttons' short
// texts (string table: "status text\ntool tip"); a click sends wxEVT_TOOL
// (wxEVT_MENU) with the command id, which reaches the frame.
//
//   auto* bar = new CExToolBar;
//   if (!bar->CreateForDpi(frame, 392, 393, 394, 16, 16)) ...   // 16 at 96 dpi, 20 at 120, 24 above
//
// The bar paints its face and buttons with an art of its own: the face in
// GetFaceColour, the hovered button with its plain picture (wx's default
// art stores that picture but never draws it).
//
// User-interface thread only.

#include <wx/aui/auibar.h>

struct ToolBarChoice {
  unsigned int id = 0;
  int cx = 0;
  int cy = 0;
};

// The resource and image size for a screen: above 120 dpi (vertical) the
// large set, above 96 the 120 set, else the 96 set at cx x cy. Sizes of a
// set other than the 96 one scale with MulDiv(size, dpi, 96).
ToolBarChoice ChooseToolBarResource(int dpiX, int dpiY, unsigned int id96, unsigned int id120,
                                    unsigned int idLarge, int cx, int cy);

class CExToolBar : public wxAuiToolBar {
 public:
  // The window id of a frame's tool bar.
  static constexpr int kToolBarId = 59392 - 0x8000;

  CExToolBar();

  // Creates the bar in parent and loads the resource chosen for the screen
  // (ScreenDpiX/Y). False when the window or the resource cannot be made.
  bool CreateForDpi(wxWindow* parent, unsigned int id96, unsigned int id120, unsigned int idLarge, int cx,
                    int cy);
  // The same with one resource.
  bool CreateToolBar(wxWindow* parent, unsigned int id, int cx, int cy);

  // Gives the buttons their three looks from the picture strip of the id,
  // cx x cy per button. A look whose processing fails keeps the plain
  // pixels; a missing picture leaves the buttons without pictures.
  void LoadImages(unsigned int bitmapId, int cx, int cy);

  // The resource the bar was made from (0 before).
  unsigned int GetResourceId() const { return resourceId_; }
  wxSize GetImageSize() const { return imageSize_; }

  // The colour behind the buttons; the system's button face by default.
  virtual wxColour GetFaceColour() const;

  // Turns the button at index into a slot of width pixels for control
  // (a child of this bar) with the given id. False when index is out of
  // range.
  bool MakeControlSlot(int index, int id, wxWindow* control, int width);
  // The rectangle of the item at index, in the bar's client coordinates.
  wxRect GetItemRectByIndex(int index) const;

 protected:
  bool CreateBar(wxWindow* parent);
  bool LoadResource(unsigned int id, int cx, int cy);

 private:
  unsigned int resourceId_ = 0;
  wxSize imageSize_;
};
