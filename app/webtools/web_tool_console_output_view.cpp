#include "app/webtools/web_tool_console_output_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolConsoleOutputView, CExRichEditView);

CQVWebToolConsoleOutputView::CQVWebToolConsoleOutputView() = default;

bool CQVWebToolConsoleOutputView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name) {
  if (!CExRichEditView::Create(parent, id, pos, size, style, name)) return false;
  GetRichEditCtrl()->SetReadOnly(true);
  GetRichEditCtrl()->SetUndoCollection(false);
  return true;
}

void CQVWebToolConsoleOutputView::AppendEntry(const wxString& browserName, const wxString& text) {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  // Only the new entry is handed to the control: a page that logs in a
  // loop costs the same per line however long the output has grown.
  wxString entry = edit->GetLength() == 0 ? wxString() : wxString("\n");
  entry << browserName << ":\n" << text;
  edit->SetReadOnly(false);
  edit->AppendText(entry);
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
