#pragma once

// The address bar of the main window: a wide element holding an editable
// combo (CRibbonAddressBarEditCtrl) with the earlier addresses in its list.
//
//   auto* bar = new CRibbonAddressBar(strip, ID_ADDRESS_BAR, 700);
//   frame->Bind(wxEVT_MENU, &CMainFrame::OnAddressBar, frame, ID_ADDRESS_BAR);
//   ...
//   bar->CommitEditText();
//   Navigate(bar->GetEditText());
//   bar->AddItem(address);                      // the drop-down history
//
// Enter in the field (or a choice from the list) stores the field's text as
// the element's edit text, sends the element's command (a wxEVT_MENU event
// of its command id, offered to the element and then up to the main frame) at once,
// closes the list, and gives the keyboard back to where it was. The keyboard
// goes back at the main loop's next pass, ahead of input, once what the
// command queued (the loads it sent to the engines) has been handled: the
// field's repaint on losing the keyboard does not hold the engines back.
//
// The drawn flag: while cleared, the element keeps its room, draws nothing
// and hides its field at its next paint; setting it again does not show the
// field (ShowEdit does). User-interface thread only.

#include <wx/window.h>

#include <vector>

#include "app/controls/ribbon_address_bar_edit_ctrl.h"

class CRibbonAddressBar : public wxWindow {
 public:
  // commandId: the command the element sends (wx window ids stop below
  // 32767, so the window itself has an id of wx's choosing).
  CRibbonAddressBar(wxWindow* parent, int commandId, int width);
  ~CRibbonAddressBar() override;

  int GetCommandId() const { return commandId_; }

  // The field; null when it could not be created.
  CRibbonAddressBarEditCtrl* GetEditCtrl() const { return edit_; }

  // The element's edit text: what the field held at the last commit, or
  // what SetEditText set.
  const wxString& GetEditText() const { return editText_; }
  // Sets the element's edit text and the field's.
  void SetEditText(const wxString& text);
  // The field's current text becomes the element's edit text.
  void CommitEditText();

  // Gives the field the keyboard and selects its whole text.
  void FocusEdit();

  // Sends the element's command to the main frame now.
  void NotifyCommand();

  bool IsDrawn() const { return drawn_; }
  // Sets the drawn flag and repaints the element (see the header comment).
  void SetDrawn(bool drawn);
  // Shows the field again (after the drawn flag was set back).
  void ShowEdit();

  // The element's width (its height follows the field's).
  void SetWidth(int width);

  // The drop-down list of earlier addresses.
  int AddItem(const wxString& text);
  unsigned int GetCount() const;
  wxString GetItem(unsigned int index) const;
  int FindItem(const wxString& text) const;  // exact text; wxNOT_FOUND
  void DeleteItem(unsigned int index);
  void RemoveAllItems();
  // The list becomes exactly these texts in this order; the field's text
  // stays. Items already in place are kept, so refilling it after one
  // address was added changes one or two rows, not the whole list.
  void SetItems(const std::vector<wxString>& texts);

  // See CRibbonAddressBarEditCtrl::KeyHook.
  void SetKeyHook(CRibbonAddressBarEditCtrl::KeyHook hook);

  // Called by the field on Enter and on a choice from its list.
  void OnEditReturn();

 protected:
  // Creates the field as a child of this element; null when it could not be
  // created (the object is then gone).
  virtual CRibbonAddressBarEditCtrl* CreateEdit(long style);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void LayoutEdit();

  int commandId_;
  CRibbonAddressBarEditCtrl* edit_ = nullptr;
  wxString editText_;
  bool drawn_ = true;
  int width_;
};
