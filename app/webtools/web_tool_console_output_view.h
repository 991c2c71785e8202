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
// shows the end. A failed script's entry is its engine's name over the
// error (ConsoleErrorText, "Error: ..." unless the message names its
// error), that text drawn in the error colour:
//
//   WebKit:
//   ReferenceError: Can't find variable: nosuchfn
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
  // Appends "<name>:\n<ConsoleErrorText(message)>", the error's text in
  // the error colour (kErrorStyle), and scrolls to the end.
  void AppendError(const wxString& browserName, const wxString& message);
  // The style of the error texts, and their colour.
  static constexpr int kErrorStyle = 1;
  static const wxColour& ErrorColour();
  // Empties the output.
  void Clear();
  wxString GetText() const;

  CQVWebToolController* controller = nullptr;

 private:
  // Appends the entry's name line (after a line break unless the output
  // is empty); the caller appends the text and scrolls.
  void AppendName(const wxString& browserName);
};
