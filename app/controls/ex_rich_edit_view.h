#pragma once

// A plain-text edit view (no styling of the text, no lexer): a 9-point
// monospace editor whose selection stays visible without the keyboard, with
// the usual editing keys and a find-next hook. Base of the CSS text tool's
// editor.
//
// Keys (without Ctrl unless said): Ctrl+C copies, Ctrl+X cuts, Ctrl+V pastes,
// Ctrl+Z undoes, Ctrl+Y redoes, Ctrl+F sends ID_EDIT_FIND to the editor
// itself (the view shows its find dialog); Esc does nothing; F3 (with or
// without Shift) calls OnFindNextKey. Other keys, Ctrl+F3 among them, are
// the editor's own. A right-button release inside the editor shows the
// program's edit menu (ShowEditContextMenu) for the parent frame at the
// pointer, and the keyboard's menu key (Shift+F10, the Menu key) shows it
// beside the caret; the frame hands the chosen command to its active view.
// The keyboard given to the view goes on to its editor.
//
// User-interface thread only.

#include <wx/fdrepdlg.h>
#include <wx/stc/stc.h>

#include "app/controls/view.h"

class CExRichEditView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CExRichEditView);

 public:
  CExRichEditView();
  ~CExRichEditView() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  wxStyledTextCtrl* GetRichEditCtrl() const { return edit_; }

  // F3 was pressed (not with Ctrl). Empty by default.
  virtual void OnFindNextKey();

  // A right-button release inside the editor at the screen point, or the
  // menu key with the caret there: the program's edit menu for the parent
  // frame by default.
  virtual void ShowContextMenu(const wxPoint& screen);

  // Finds the next occurrence of the find dialog's text after the selection
  // (wrapping once to the start) and selects it; false when there is none.
  bool FindNext();

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnRightUp(wxMouseEvent& event);
  // The menu key's event (it carries no point); a right click's goes on.
  void OnContextMenu(wxContextMenuEvent& event);
  void OnEditCommand(wxCommandEvent& event);
  void OnFindDialog(wxFindDialogEvent& event);

  wxStyledTextCtrl* edit_ = nullptr;
  wxFindReplaceData findData_;
  wxFindReplaceDialog* findDialog_ = nullptr;
};
