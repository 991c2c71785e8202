#include "app/controls/ribbon_address_bar_edit_ctrl.h"

#include "app/controls/control_ids.h"
#include "app/controls/focus_return.h"
#include "app/controls/ribbon_address_bar.h"

CRibbonAddressBarEditCtrl::CRibbonAddressBarEditCtrl(CRibbonAddressBar* element) : element_(element) {}

CRibbonAddressBarEditCtrl::~CRibbonAddressBarEditCtrl() = default;

bool CRibbonAddressBarEditCtrl::Create(wxWindow* parent, wxWindowID id, long style) {
  if (!wxComboBox::Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                          style | wxCB_DROPDOWN | wxWANTS_CHARS)) {
    return false;
  }
  ShortenListRows();
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    ShortenListRows();
  });
  focusReturn_ = std::make_unique<FocusReturn>(this);
  Bind(wxEVT_KEY_DOWN, &CRibbonAddressBarEditCtrl::OnKeyDown, this);
  Bind(wxEVT_SET_FOCUS, &CRibbonAddressBarEditCtrl::OnSetFocus, this);
  Bind(wxEVT_KILL_FOCUS, &CRibbonAddressBarEditCtrl::OnKillFocus, this);
  Bind(wxEVT_COMBOBOX, &CRibbonAddressBarEditCtrl::OnListChoice, this);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CRibbonAddressBarEditCtrl::OnSelectAll, this, WM_ADDRESSBAR_SELECTALL);
  return true;
}

bool CRibbonAddressBarEditCtrl::ReturnFocus() {
  return focusReturn_ && focusReturn_->GiveBack();
}

void CRibbonAddressBarEditCtrl::OnKeyDown(wxKeyEvent& event) {
  // The main window sees every key first; Ctrl+Tab and Shift+Tab are its
  // shortcuts before they are anything of the field's.
  if (keyHook_ && keyHook_(event)) return;
  // The field has the key: a selection still posted for the keyboard's
  // arrival would take in what this key types, and the next key would
  // replace it.
  selectAllPending_ = false;
  long from = 0, to = 0;
  switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      GetSelection(&from, &to);
      if (from > 0) event.Skip();
      return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      GetSelection(&from, &to);
      if (from < GetLastPosition()) event.Skip();
      return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      if (element_ != nullptr) element_->OnEditReturn();
      return;
    case WXK_TAB:
      return;
    case WXK_UP:
    case WXK_DOWN:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
      // Alt+Down opens the list; otherwise the arrows stay in the field.
      if (event.AltDown()) event.Skip();
      return;
    default:
      event.Skip();
  }
}

void CRibbonAddressBarEditCtrl::OnSetFocus(wxFocusEvent& event) {
  event.Skip();
  // Selected once the toolkit has placed the caret for the click or focus.
  selectAllPending_ = true;
  utl::PostPrivateMessage(this, WM_ADDRESSBAR_SELECTALL);
}

void CRibbonAddressBarEditCtrl::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (element_ != nullptr) element_->Refresh();
  SetSelection(0, 0);
  Refresh();
  Update();
}

void CRibbonAddressBarEditCtrl::OnSelectAll(utl::PrivateMessageEvent& message) {
  if (!selectAllPending_) {
    message.SetResult(0);
    return;
  }
  selectAllPending_ = false;
  SelectAll();
  message.SetResult(0);
}

void CRibbonAddressBarEditCtrl::OnListChoice(wxCommandEvent& event) {
  event.Skip();
  // An address chosen from the list opens like a typed one.
  if (element_ != nullptr) element_->OnEditReturn();
}
