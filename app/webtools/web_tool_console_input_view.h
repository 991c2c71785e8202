#pragma once

// The console's input: the script being written. Ctrl+Enter runs it
// (WM_QV_RUNSCRIPT to the frame that holds the view); Enter breaks the line;
// Escape does nothing. The text stays after a run.
//
// User-interface thread only.

#include "app/controls/ex_rich_edit_view.h"

// Runs the console's script (no parameters, result 0); the number is
// private to the console frame.
constexpr unsigned int WM_QV_RUNSCRIPT = 0x940;

class CQVWebToolConsoleInputView : public CExRichEditView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolConsoleInputView);

 public:
  CQVWebToolConsoleInputView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  wxString GetText() const;

 private:
  void OnKeyDown(wxKeyEvent& event);
};
