/*
 * Styles the edit and turns Enter into a notification, after which the keyboard goes back.
 */
#include "app/controls/tb_edit.h"

#include "app/controls/control_notify.h"
#include "app/controls/focus_return.h"
#include "app/controls/gui_helpers.h"

CTBEdit::CTBEdit(wxWindow* parent, wxWindowID id)
    : CExEdit(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE) {
  wxFont font;
  CreateMessageFaceFont(font, 80);
  SetFont(font);
  SetBackgroundColour(*wxWHITE);
  back_ = std::make_unique<FocusReturn>(this);
  // Bound after the base's handler, so it runs first and takes Enter.
  Bind(wxEVT_KEY_DOWN, &CTBEdit::OnKeyDown, this);
}

// Defined here because the header only forward-declares FocusReturn, and destroying the unique_ptr
// needs the complete type.
CTBEdit::~CTBEdit() = default;

void CTBEdit::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_RETURN && event.GetKeyCode() != WXK_NUMPAD_ENTER) {
    event.Skip();
    return;
  }
  SendControlNotify(this, 13);
  back_->GiveBack();
}
