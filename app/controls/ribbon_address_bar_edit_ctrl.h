#pragma once

// The text field of the address bar: an editable combo whose field behaves
// like a browser's address field.
// - Taking the keyboard selects the whole text (after the toolkit's own
//   focus handling, through WM_ADDRESSBAR_SELECTALL posted to itself), so
//   typing replaces it; losing it collapses the selection to the start. A
//   key that reaches the field before that posted selection runs (typed on
//   while the program was busy) cancels it: what was typed stays, and the
//   next key does not replace it.
// - Left at the start and Right at the end do nothing; Tab, Up and Down stay
//   in the field (they do nothing); Alt+Down opens the list.
// - Enter (or a choice from the list) hands the text to the address bar,
//   which runs its command, and gives the keyboard back to the widget that
//   had it before the field (an engine's socket too).
// - Every key goes to the main window's key hook first, when one is set;
//   keys the hook takes never reach the field.
// - The list is as wide as the field (never wider than the screen): a long
//   address shows its start and its end with "..." in the middle, and a
//   choice still puts the whole address in the field.
//
// Created by CRibbonAddressBar. User-interface thread only.

#include <wx/combobox.h>

#include <functional>
#include <memory>

#include "app/utl/private_message.h"

class CRibbonAddressBar;
class FocusReturn;

class CRibbonAddressBarEditCtrl : public wxComboBox {
 public:
  // The main window's handling of a key typed in the field, before the
  // field's own: true when it took the key.
  using KeyHook = std::function<bool(wxKeyEvent&)>;

  CRibbonAddressBarEditCtrl(CRibbonAddressBar* element);
  ~CRibbonAddressBarEditCtrl() override;

  // Creates the window as a child of parent with the control id; false when
  // it could not be created.
  bool Create(wxWindow* parent, wxWindowID id, long style);

  CRibbonAddressBar* GetElement() const { return element_; }

  void SetKeyHook(KeyHook hook) { keyHook_ = std::move(hook); }

  // Gives the keyboard back to the widget that had it before the field;
  // false when there is none (the field keeps it).
  bool ReturnFocus();

  // Whether the drop-down list is open.
  bool IsListShown() const;
  // Closes the drop-down list when it is open.
  void CloseList();

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnSelectAll(utl::PrivateMessageEvent& message);
  void OnListChoice(wxCommandEvent& event);
  // Lets the list's rows give up their middle where they are wider than the
  // field (or the screen), so that the list is no wider; again on each size.
  void ShortenListRows();

  CRibbonAddressBar* element_;
  KeyHook keyHook_;
  std::unique_ptr<FocusReturn> focusReturn_;
  // The keyboard arrived and its posted selection has not run yet, with no
  // key typed in between.
  bool selectAllPending_ = false;
};
