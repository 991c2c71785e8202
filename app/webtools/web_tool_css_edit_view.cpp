#include "app/webtools/web_tool_css_edit_view.h"

#include "app/controls/control_ids.h"
#include "app/controls/message_boxes.h"
#include "app/webtools/web_tree_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolCssEditView, CExRichEditView);

CQVWebToolCssEditView::CQVWebToolCssEditView() = default;

bool CQVWebToolCssEditView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name) {
  if (!CExRichEditView::Create(parent, id, pos, size, style, name)) return false;
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  edit->StyleSetFont(wxSTC_STYLE_DEFAULT,
                     wxFont(wxFontInfo(8).Family(wxFONTFAMILY_TELETYPE).FaceName("Courier New")));
  edit->StyleClearAll();
  // Bound after the base's handler, so asked first: the program's dialog,
  // not the editor's own.
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnEditFind(); }, ID_EDIT_FIND);
  return true;
}

wxString CQVWebToolCssEditView::GetText() const {
  return GetRichEditCtrl()->GetText();
}

void CQVWebToolCssEditView::LoadText(const wxString& text) {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  edit->SetText(text);
  edit->EmptyUndoBuffer();
  edit->SetSelection(0, 0);
}

void CQVWebToolCssEditView::OnEditFind() {
  wxString text = m_strLastFindText;
  bool matchCase = m_bMatchCase != 0;
  if (!CQVWebTreeView::RunFindDialog(this, text, matchCase)) return;
  FindNext(text, matchCase);
  m_bMatchCase = matchCase ? 1 : 0;
}

void CQVWebToolCssEditView::OnFindNextKey() {
  FindNext(m_strLastFindText, m_bMatchCase != 0);
}

bool CQVWebToolCssEditView::FindNext(const wxString& text, bool matchCase) {
  if (text.empty()) return false;
  const wxString previous = m_strLastFindText;
  m_strLastFindText = text;
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  const int flags = matchCase ? wxSTC_FIND_MATCHCASE : 0;
  const int found = edit->FindText(edit->GetSelectionEnd(), edit->GetLength(), text, flags);
  if (found >= 0) {
    edit->SetSelection(found, found + static_cast<int>(text.length()));
    edit->EnsureCaretVisible();
    return true;
  }
  if (text != previous) {
    ShowNotFoundMessage(text);
    edit->SetFocus();
    return false;
  }
  const bool again = AskContinueFromBeginning(text) == IDYES;
  edit->SetFocus();
  if (!again) return false;
  edit->SetSelection(0, 0);
  return FindNext(text, matchCase);
}
