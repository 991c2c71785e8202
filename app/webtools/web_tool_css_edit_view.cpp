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
  edit->Bind(wxEVT_STC_MODIFIED, [this](wxStyledTextEvent& event) {
    if ((event.GetModificationType() & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)) != 0) ++m_nChangeCount;
    event.Skip();
  });
  // Bound after the base's handler, so asked first: the program's dialog,
  // not the editor's own.
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnEditFind(); }, ID_EDIT_FIND);
  return true;
}

wxString CQVWebToolCssEditView::GetText() const {
  return GetRichEditCtrl()->GetText();
}

std::string_view CQVWebToolCssEditView::GetTextBytes() const {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  const int length = edit->GetLength();
  if (length <= 0) return std::string_view();
  return std::string_view(edit->GetCharacterPointer(), static_cast<std::size_t>(length));
}

void CQVWebToolCssEditView::LoadText(const wxString& text) {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  edit->SetText(text);
  edit->EmptyUndoBuffer();
  edit->SetSelection(0, 0);
}

void CQVWebToolCssEditView::LoadTextBytes(const std::string& bytes) {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  // Cleared first: the raw setter stops at the first NUL and an empty
  // text would leave the old one.
  edit->ClearAll();
  if (!bytes.empty()) edit->AppendTextRaw(bytes.data(), static_cast<int>(bytes.size()));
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
