#pragma once

// The console's output: the answers of the engines and their pages'
// console lines, read-only, each entry under the engine's name:
//
//   WebKit:
//   42
//   Test:
//   OK
//
// Entries are joined by a line break; nothing else is added. An entry is
// appended at the end of the text, whatever its length, and the view then
// shows the end.
//
// User-interface thread only.

#include "app/controls/ex_rich_edit_view.h"

class CQVWebToolController;

class CQVWebToolConsoleOutputView : public CExRichEditView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolConsoleOutputView);

 public:
  CQVWebToolConsoleOutputView();

  // A read-only editor.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Appends "<name>:\n<text>", after a line break unless the output is
  // empty, and scrolls to the end.
  void AppendEntry(const wxString& browserName, const wxString& text);
  // Empties the output.
  void Clear();
  wxString GetText() const;

  CQVWebToolController* controller = nullptr;
};
