#include "app/webtools/web_tool_css_edit_view.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/message_boxes.h"
#include "app/webtools/web_tree_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolCssEditView, CExRichEditView);

bool CQVWebToolCssEditView::FindCaseFolded(std::string_view bytes, int from, const wxString& text, int& start,
                                           int& end) {
  std::vector<UChar32> wanted;
  for (wxUniChar c : text)
    wanted.push_back(u_foldCase(static_cast<UChar32>(c.GetValue()), U_FOLD_CASE_DEFAULT));
  if (wanted.empty() || from < 0) return false;
  const char* units = bytes.data();
  const auto length = static_cast<std::int32_t>(bytes.size());
  for (std::int32_t at = from; at < length;) {
    std::int32_t next = at;
    std::size_t matched = 0;
    while (matched < wanted.size() && next < length) {
      UChar32 c = 0;
      U8_NEXT(units, next, length, c);
      if (c < 0) c = 0xFFFD;  // a byte that is no UTF-8 reads as U+FFFD
      if (u_foldCase(c, U_FOLD_CASE_DEFAULT) != wanted[matched]) break;
      ++matched;
    }
    if (matched == wanted.size()) {
      start = static_cast<int>(at);
      end = static_cast<int>(next);
      return true;
    }
    U8_FWD_1(units, at, length);
  }
  return false;
}

int CQVWebToolCssEditView::InkAboveAscent(const wxFont& font) {
  // The tallest of the letters a style sheet's comments and contents
  // commonly hold, drawn with the top of their line one line below the
  // bitmap's top: every inked row above that line is ink above the ascent.
  const wxString tall = wxString::FromUTF8(
      "\xC3\x80\xC3\x81\xC3\x82\xC3\x83\xC3\x84\xC3\x85\xC3\x89\xC3\x8A\xC3\x8D\xC3\x8E\xC3\x91"
      "\xC3\x93\xC3\x94\xC3\x96\xC3\x9A\xC3\x9C\xC3\x9D\xC4\x8C\xC5\x98\xC5\xA0\xC5\xBD\xC5\xB8"
      "\xE2\x82\xAC$|{}()[]");
  wxMemoryDC measure;
  measure.SetFont(font);
  wxCoord width = 0, height = 0;
  measure.GetTextExtent(tall, &width, &height);
  if (width <= 0 || height <= 0) return 0;
  wxBitmap bitmap(width + 4, height * 3, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetFont(font);
  dc.SetTextForeground(*wxBLACK);
  dc.DrawText(tall, 2, height);
  dc.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      if (image.GetRed(x, y) < 200 || image.GetGreen(x, y) < 200 || image.GetBlue(x, y) < 200)
        return std::min(height - y, height / 2);
    }
  }
  return 0;
}

CQVWebToolCssEditView::CQVWebToolCssEditView() = default;

bool CQVWebToolCssEditView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name) {
  if (!CExRichEditView::Create(parent, id, pos, size, style, name)) return false;
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  const wxFont font(wxFontInfo(8).Family(wxFONTFAMILY_TELETYPE).FaceName("Courier New"));
  edit->StyleSetFont(wxSTC_STYLE_DEFAULT, font);
  edit->StyleClearAll();
  // A line is as high as the font's ascent and descent, but accents on
  // capitals and the like stand higher: drawn above their line, they are
  // cut off on the first one, at the editor's edge. The lines get that
  // much more room above.
  edit->SetExtraAscent(InkAboveAscent(font));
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
  // Positions are the editor's (bytes of its UTF-8 text): the match's end
  // comes from the search itself, never from the text's length in
  // characters.
  int found = -1, end = -1;
  if (matchCase) {
    found = edit->FindText(edit->GetSelectionEnd(), edit->GetLength(), text, wxSTC_FIND_MATCHCASE, &end);
  } else if (!FindCaseFolded(GetTextBytes(), edit->GetSelectionEnd(), text, found, end)) {
    found = -1;
  }
  if (found >= 0) {
    edit->SetSelection(found, end);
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
