/*
 * Shows a read-only log in which each entry is an engine's name line followed by its text, with
 * errors in their own colour. The control refuses changes from code as well while read-only, so
 * the writing methods unlock it, change it and lock it again.
 */
#include "app/webtools/web_tool_console_output_view.h"

#include "app/webtools/web_tool_console_entry.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolConsoleOutputView, CExRichEditView);

CQVWebToolConsoleOutputView::CQVWebToolConsoleOutputView() = default;

bool CQVWebToolConsoleOutputView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name) {
  if (!CExRichEditView::Create(parent, id, pos, size, style, name)) return false;
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  edit->StyleSetForeground(kErrorStyle, ErrorColour());
  edit->SetReadOnly(true);
  // Otherwise the undo history would keep a record of the appended text.
  edit->SetUndoCollection(false);
  return true;
}

const wxColour& CQVWebToolConsoleOutputView::ErrorColour() {
  static const wxColour red(0xC0, 0x1C, 0x28);
  return red;
}

// Only the new entry is handed to the control: a page that logs in a loop
// costs the same per line however long the output has grown.
void CQVWebToolConsoleOutputView::AppendName(const wxString& browserName) {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  // The break goes before an entry, not after it: "A:\n1" is followed by "\nB:\n2", so no empty
  // line trails.
  wxString line = edit->GetLength() == 0 ? wxString() : wxString("\n");
  line << browserName << ":\n";
  // Left writable on return; the caller appends its text and then locks the control.
  edit->SetReadOnly(false);
  edit->AppendText(line);
}

void CQVWebToolConsoleOutputView::AppendEntry(const wxString& browserName, const wxString& text) {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  AppendName(browserName);
  edit->AppendText(text);
  edit->SetReadOnly(true);
  edit->ScrollToEnd();
}

void CQVWebToolConsoleOutputView::AppendError(const wxString& browserName, const wxString& message) {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  AppendName(browserName);
  // Styling counts bytes of the control's UTF-8 text, so the range comes from GetLength and not
  // from the message's length: "é" is one character but two bytes.
  const int start = edit->GetLength();
  edit->AppendText(ConsoleErrorText(message));
  edit->StartStyling(start);
  edit->SetStyling(edit->GetLength() - start, kErrorStyle);
  edit->SetReadOnly(true);
  edit->ScrollToEnd();
}

void CQVWebToolConsoleOutputView::Clear() {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  edit->SetReadOnly(false);
  edit->ClearAll();
  edit->SetReadOnly(true);
}

wxString CQVWebToolConsoleOutputView::GetText() const {
  return GetRichEditCtrl()->GetText();
}
