#pragma once

// The cell where the two rulers meet: the ruler's face, the rulers' menu
// (IDR_RULERS) for the main window on a context-menu request, and no
// keyboard (handed back as by the rulers).
//
// Made by CQVRulers (rulers.h). User-interface thread only.

#include <memory>

#include "app/controls/view.h"

class FocusReturn;

class CQVRulerCorner : public CView {
  wxDECLARE_DYNAMIC_CLASS(CQVRulerCorner);

 public:
  CQVRulerCorner();
  ~CQVRulerCorner() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnSetFocus(wxFocusEvent& event);

  std::unique_ptr<FocusReturn> focusReturn_;
};
