/*
 * Draws a button through a ribbon art provider and turns a mouse click on it into a menu command.
 * Both constructors end in Init, which fills in missing pictures, binds the handlers and sets the
 * first size. After that the setters and mouse handlers change the drawn, checked, hovered and
 * pressed flags and ask for a repaint, and OnPaint hands the art provider the state that State
 * works out from them. Measuring and painting both fetch the provider through Art.
 */
#include "app/controls/ex_ribbon_button.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/control.h>

namespace {

// A picture that shows nothing, for a button without one: the art provider
// draws only with pictures. One pixel wide, so a text-only button is as
// wide as its text.
wxBitmap EmptyImage(int width, int height) {
  wxImage image(width, height);
  // InitAlpha makes each pixel opaque, so the loop has to clear them one by one; without it the
  // picture would be a black box.
  image.InitAlpha();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.SetAlpha(x, y, 0);
  return wxBitmap(image);
}

// The static pointer is weak, so it does not keep the provider alive: the provider goes with the
// last button that holds it, and the next call makes a new one.
std::shared_ptr<wxRibbonArtProvider> SharedDefaultArt() {
  static std::weak_ptr<wxRibbonArtProvider> shared;
  std::shared_ptr<wxRibbonArtProvider> art = shared.lock();
  if (!art) {
    art = std::make_shared<wxRibbonDefaultArtProvider>();
    shared = art;
  }
  return art;
}

}  // namespace

wxBitmap MakeDisabledRibbonImage(const wxBitmap& picture) {
  if (!picture.IsOk()) return wxNullBitmap;
  wxImage image = picture.ConvertToImage().ConvertToDisabled();
  // A picture without alpha gets an opaque channel first, so that there is something to fade: 255
  // becomes 85, while a transparent 0 stays 0.
  if (!image.HasAlpha()) image.InitAlpha();
  unsigned char* alpha = image.GetAlpha();
  const int pixels = image.GetWidth() * image.GetHeight();
  // A third of the opacity is left.
  for (int i = 0; i < pixels; ++i) alpha[i] = static_cast<unsigned char>(alpha[i] / 3);
  return wxBitmap(image);
}

CExMFCRibbonButton::CExMFCRibbonButton(wxWindow* parent)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE) {
  Init();
}

CExMFCRibbonButton::CExMFCRibbonButton(wxWindow* parent, int commandId, const wxString& text,
                                       const wxBitmap& smallImage, const wxBitmap& largeImage)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      commandId_(commandId),
      text_(text),
      smallImage_(smallImage),
      largeImage_(largeImage),
      large_(largeImage.IsOk()) {
  SetLabel(text);
  Init();
}

CExMFCRibbonButton::~CExMFCRibbonButton() {
  // A window must not be destroyed while it holds the mouse, which can happen when the button goes
  // away between press and release.
  if (HasCapture()) ReleaseMouse();
}

void CExMFCRibbonButton::Init() {
  // A button with neither picture nor text still measures as a 16 by 16 icon; with text the blank
  // picture is one pixel wide.
  if (!smallImage_.IsOk()) smallImage_ = EmptyImage(text_.empty() ? 16 : 1, 16);
  // large_ was set from the caller's picture before this point, so filling in a blank one here
  // does not turn a small button into a large one.
  if (!largeImage_.IsOk()) largeImage_ = EmptyImage(32, 32);
  // Only the art provider's drawing: what lies under the button shows.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CExMFCRibbonButton::OnPaint, this);
  Bind(wxEVT_ENTER_WINDOW, &CExMFCRibbonButton::OnMouse, this);
  Bind(wxEVT_LEAVE_WINDOW, &CExMFCRibbonButton::OnMouse, this);
  Bind(wxEVT_LEFT_DOWN, &CExMFCRibbonButton::OnMouse, this);
  Bind(wxEVT_LEFT_DCLICK, &CExMFCRibbonButton::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CExMFCRibbonButton::OnMouse, this);
  Bind(wxEVT_MOTION, &CExMFCRibbonButton::OnMouse, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CExMFCRibbonButton::OnCaptureLost, this);
  // This comes after the pictures are filled in, because the best size is measured from them.
  SetInitialSize(DoGetBestSize());
}

// While the button is not drawn OnMouse ignores the mouse, so no later event would clear the hover
// and press or let go of the capture; it is done here.
void CExMFCRibbonButton::SetDrawn(bool drawn) {
  drawn_ = drawn;
  if (!drawn_) {
    hovered_ = pressed_ = false;
    if (HasCapture()) ReleaseMouse();
  }
  Refresh();
}

void CExMFCRibbonButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Refresh();
}

// The nearest ribbon up the parent chain that has a provider wins. The search runs at each call,
// so a provider changed on the ribbon is used from the next paint on.
wxRibbonArtProvider* CExMFCRibbonButton::Art() const {
  for (wxWindow* window = GetParent(); window != nullptr; window = window->GetParent()) {
    if (auto* ribbon = wxDynamicCast(window, wxRibbonControl)) {
      if (ribbon->GetArtProvider() != nullptr) return ribbon->GetArtProvider();
    }
  }
  if (!ownArt_) ownArt_ = SharedDefaultArt();
  return ownArt_.get();
}

wxSize CExMFCRibbonButton::DoGetBestSize() const {
  wxClientDC dc(const_cast<CExMFCRibbonButton*>(this));
  const bool large = large_;
  const wxSize smallSize = smallImage_.GetSize();
  const wxSize largeSize = largeImage_.GetSize();
  wxSize size;
  wxRect normal, dropdown;
  if (Art()->GetButtonBarButtonSize(
          dc, const_cast<CExMFCRibbonButton*>(this), wxRIBBON_BUTTON_NORMAL,
          large ? wxRIBBON_BUTTONBAR_BUTTON_LARGE : wxRIBBON_BUTTONBAR_BUTTON_MEDIUM, text_, 0, largeSize,
          smallSize, &size, &normal, &dropdown)) {
    return size;
  }
  // Used when the provider gives no size: a 16-pixel-high small picture makes a button 22 high.
  return wxSize(dc.GetTextExtent(text_).GetWidth() + 8, smallSize.GetHeight() + 6);
}

// Disabled outranks the mouse flags, and a press shows only while the pointer is over the button,
// so dragging off it takes the pressed look away. The checked bit is added to whichever state was
// chosen.
long CExMFCRibbonButton::State() const {
  long state = large_ ? wxRIBBON_BUTTONBAR_BUTTON_LARGE : wxRIBBON_BUTTONBAR_BUTTON_MEDIUM;
  if (!IsEnabled()) {
    state |= wxRIBBON_BUTTONBAR_BUTTON_DISABLED;
  } else if (pressed_ && hovered_) {
    state |= wxRIBBON_BUTTONBAR_BUTTON_NORMAL_ACTIVE;
  } else if (hovered_) {
    state |= wxRIBBON_BUTTONBAR_BUTTON_NORMAL_HOVERED;
  }
  if (checked_) state |= wxRIBBON_BUTTONBAR_BUTTON_TOGGLED;
  return state;
}

void CExMFCRibbonButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (!drawn_) return;
  dc.SetFont(GetFont());
  const bool enabled = IsEnabled();
  // Both disabled pictures are made together, so testing the small one is enough.
  if (!enabled && !smallDisabled_.IsOk()) {
    smallDisabled_ = MakeDisabledRibbonImage(smallImage_);
    largeDisabled_ = MakeDisabledRibbonImage(largeImage_);
  }
  // The art providers draw the check of a toggle button only.
  Art()->DrawButtonBarButton(dc, this, wxRect(GetClientSize()),
                             checked_ ? wxRIBBON_BUTTON_TOGGLE : wxRIBBON_BUTTON_NORMAL, State(), text_,
                             enabled ? largeImage_ : largeDisabled_, enabled ? smallImage_ : smallDisabled_);
}

void CExMFCRibbonButton::OnMouse(wxMouseEvent& event) {
  // A button that is not drawn is a gap: the mouse passes it by.
  if (!drawn_ || !IsEnabled()) return;
  const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
  const wxEventType type = event.GetEventType();
  // The second press of a quick pair arrives as a double click and must count as a press, or that
  // click would be lost. The capture brings the release here even when it happens outside the
  // button.
  if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
    pressed_ = true;
    if (!HasCapture()) CaptureMouse();
  } else if (type == wxEVT_LEFT_UP) {
    const bool click = pressed_ && inside;
    pressed_ = false;
    if (HasCapture()) ReleaseMouse();
    if (click && commandId_ != 0) {
      // The command's handlers run inside this call; the press is already cleared and the mouse
      // released, so a handler may open a dialog.
      wxCommandEvent command(wxEVT_MENU, commandId_);
      command.SetEventObject(this);
      ProcessWindowEvent(command);
    }
  }
  // A leave event counts as outside whatever position it carries. Plain motion repaints only when
  // the hover changes.
  const bool hovered = type == wxEVT_LEAVE_WINDOW ? false : inside;
  if (hovered != hovered_ || type != wxEVT_MOTION) {
    hovered_ = hovered;
    Refresh();
  }
}

// The capture is already gone here, so the press is dropped without a release and no command is
// sent.
void CExMFCRibbonButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
  pressed_ = false;
  Refresh();
}
