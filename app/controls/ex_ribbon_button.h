#pragma once

// A ribbon-style button that can be an invisible spacer: drawn by the ribbon
// art provider of the ribbon it sits in (or a default one), so its text
// colour is always the art provider's. A click (press and release over it)
// sends a wxEVT_MENU event of its command id, offered to it and then up to
// the main frame; a button of command 0 (a spacer) sends nothing.
//
//   auto* go = new CExMFCRibbonButton(strip, ID_GO, "Go", goIcon);
//   go->SetDrawn(false);        // keeps its room, draws nothing, takes no clicks
//   design->SetChecked(true);   // drawn pressed while its command is checked
//
// A disabled button draws its pictures faded to grey, its text in the art
// provider's disabled colour, and takes no clicks.
//
// User-interface thread only.

#include <wx/bitmap.h>
#include <wx/control.h>

#include <memory>

class wxRibbonArtProvider;

class CExMFCRibbonButton : public wxControl {
 public:
  // A spacer: no command, no text, no image.
  explicit CExMFCRibbonButton(wxWindow* parent);
  CExMFCRibbonButton(wxWindow* parent, int commandId, const wxString& text,
                     const wxBitmap& smallImage = wxNullBitmap, const wxBitmap& largeImage = wxNullBitmap);
  ~CExMFCRibbonButton() override;

  int GetCommandId() const { return commandId_; }

  bool IsDrawn() const { return drawn_; }
  // Sets the drawn flag and repaints; the button's room never changes.
  void SetDrawn(bool drawn);

  bool IsChecked() const { return checked_; }
  // Checked, the button is drawn as the ribbon draws a checked button
  // (pressed); repaints when the state changes.
  void SetChecked(bool checked);

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void Init();
  wxRibbonArtProvider* Art() const;
  long State() const;
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  int commandId_ = 0;
  wxString text_;
  wxBitmap smallImage_;
  wxBitmap largeImage_;
  bool large_ = false;
  bool drawn_ = true;
  bool checked_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
  // Outside any ribbon: the default art provider every such button shares
  // (making one decodes the ribbon's pictures), kept while one of them lives.
  mutable std::shared_ptr<wxRibbonArtProvider> ownArt_;
  // The pictures' disabled looks, made when first drawn.
  wxBitmap smallDisabled_;
  wxBitmap largeDisabled_;
};

// The disabled look of a ribbon picture: grey, and faded so that it stands
// apart from the enabled one even when the picture is grey already (as many
// themes' navigation pictures are). An invalid bitmap gives an invalid one.
wxBitmap MakeDisabledRibbonImage(const wxBitmap& picture);
