#pragma once

// An edit inside a tool bar: the message face at 8 points on white, framed by
// one pixel of the chrome's edit-frame colour (its slot shows that frame
// around it). Enter tells the tool bar (ControlNotifyEvent, code 13, sent
// by the slot to the bar with this edit as sender) and gives the keyboard
// back to the widget that had it before the edit took it; the Enter
// character is not typed.
//
// User-interface thread only.

#include <memory>

#include "app/controls/ex_edit.h"

class FocusReturn;

class CTBEdit : public CExEdit {
 public:
  CTBEdit(wxWindow* parent, wxWindowID id);
  ~CTBEdit() override;

 private:
  void OnKeyDown(wxKeyEvent& event);

  std::unique_ptr<FocusReturn> back_;
};
