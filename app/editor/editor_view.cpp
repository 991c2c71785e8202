/*
 * Shows a document as UTF-8 text in a Scintilla control, while content_ keeps its bytes and
 * charset. Loading decodes through content_, and FillControl puts the text in the control; saving
 * takes the control's text through WriteText and content_ to the file. The control's save point
 * tells whether the text is modified: fills and successful saves set it, and OnSavePoint passes
 * its changes on. Create must come before loading or editing, as it sets the code page, styles and
 * events. The replace dialog and printing work on the same control and keep their settings between
 * uses.
 */
#include "app/editor/editor_view.h"

#include <wx/cmndata.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>

#include "app/controls/control_ids.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/message_boxes.h"
#include "app/editor/editor_file.h"
#include "app/editor/editor_ids.h"
#include "app/utl/module_text.h"

wxIMPLEMENT_DYNAMIC_CLASS(CEditorView, CExRichEditView);

namespace {

std::string PathBytes(const wxString& path) {
  return utl::ToUtf8(path);
}

// The colours of the HTML lexer's styles, with the embedded scripts'.
struct StyleColour {
  int style;
  unsigned long colour;  // 0xRRGGBB
  bool bold;
};

// Styles missing here keep the default look that StyleClearAll spreads. Unknown tags and
// attributes have the colours of the known ones, so a word outside kHtmlTags looks no different.
const StyleColour kHtmlStyles[] = {
    {wxSTC_H_DEFAULT, 0x000000, false},
    {wxSTC_H_TAG, 0x800000, false},
    {wxSTC_H_TAGUNKNOWN, 0x800000, false},
    {wxSTC_H_ATTRIBUTE, 0xFF0000, false},
    {wxSTC_H_ATTRIBUTEUNKNOWN, 0xFF0000, false},
    {wxSTC_H_NUMBER, 0x0000FF, false},
    {wxSTC_H_DOUBLESTRING, 0x0000FF, false},
    {wxSTC_H_SINGLESTRING, 0x0000FF, false},
    {wxSTC_H_VALUE, 0x0000FF, false},
    {wxSTC_H_OTHER, 0x800080, false},
    {wxSTC_H_COMMENT, 0x008000, false},
    {wxSTC_H_ENTITY, 0x800080, false},
    {wxSTC_H_TAGEND, 0x800000, false},
    {wxSTC_H_XMLSTART, 0x0000FF, false},
    {wxSTC_H_XMLEND, 0x0000FF, false},
    {wxSTC_H_SCRIPT, 0x800000, false},
    {wxSTC_H_CDATA, 0xFF8000, false},
    {wxSTC_H_QUESTION, 0x0000FF, false},
    {wxSTC_H_SGML_DEFAULT, 0x000080, false},
    {wxSTC_H_SGML_COMMAND, 0x000080, true},
    // Client-side script inside the page.
    {wxSTC_HJ_DEFAULT, 0x000000, false},
    {wxSTC_HJ_COMMENT, 0x008000, false},
    {wxSTC_HJ_COMMENTLINE, 0x008000, false},
    {wxSTC_HJ_COMMENTDOC, 0x008000, false},
    {wxSTC_HJ_NUMBER, 0x008080, false},
    {wxSTC_HJ_WORD, 0x000000, false},
    {wxSTC_HJ_KEYWORD, 0x0000FF, true},
    {wxSTC_HJ_DOUBLESTRING, 0xA31515, false},
    {wxSTC_HJ_SINGLESTRING, 0xA31515, false},
    {wxSTC_HJ_SYMBOLS, 0x000000, false},
    {wxSTC_HJ_REGEX, 0x800080, false},
    {wxSTC_HJA_DEFAULT, 0x000000, false},
    {wxSTC_HJA_COMMENT, 0x008000, false},
    {wxSTC_HJA_COMMENTLINE, 0x008000, false},
    {wxSTC_HJA_NUMBER, 0x008080, false},
    {wxSTC_HJA_KEYWORD, 0x0000FF, true},
    {wxSTC_HJA_DOUBLESTRING, 0xA31515, false},
    {wxSTC_HJA_SINGLESTRING, 0xA31515, false},
};

// The lexer looks up elements and attributes in one list, so both stand here, in lower case. The
// literals are joined as they are: each piece but the last must end in a space, or two words would
// merge into one.
const char kHtmlTags[] =
    "a abbr address area article aside audio b base bdi bdo blockquote body br button canvas caption cite "
    "code "
    "col colgroup data datalist dd del details dfn dialog div dl dt em embed fieldset figcaption figure "
    "footer "
    "form h1 h2 h3 h4 h5 h6 head header hr html i iframe img input ins kbd label legend li link main map "
    "mark "
    "meta meter nav noscript object ol optgroup option output p param picture pre progress q rp rt ruby s "
    "samp "
    "script section select small source span strong style sub summary sup svg table tbody td template "
    "textarea "
    "tfoot th thead time title tr track u ul var video wbr "
    // attributes
    "accept accesskey action align alt async autocomplete autofocus autoplay border charset checked class "
    "cols "
    "colspan content contenteditable controls coords crossorigin data datetime default defer dir disabled "
    "download draggable enctype for form headers height hidden high href hreflang http-equiv id integrity "
    "lang "
    "list loop low max maxlength media method min multiple muted name novalidate onblur onchange onclick "
    "onfocus oninput onkeydown onkeyup onload onmousedown onmouseover onmouseup onsubmit open pattern "
    "placeholder poster preload readonly rel required reversed rows rowspan sandbox scope selected shape "
    "size "
    "sizes span spellcheck src srcdoc srcset start step style tabindex target title type usemap value width "
    "wrap";

const char kScriptWords[] =
    "break case catch class const continue debugger default delete do else export extends false finally for "
    "function if import in instanceof let new null return super switch this throw true try typeof undefined "
    "var void while with yield async await";

// The casts keep the low eight bits of each shift: 0x2B91AF gives red 0x2B, green 0x91 and blue
// 0xAF.
wxColour Colour(unsigned long rgb) {
  return wxColour(static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                  static_cast<unsigned char>(rgb));
}

// One page after another of the control's text, through its range
// formatting.
class EditorPrintout : public wxPrintout {
 public:
  // Borrows the control, which must outlive the printout, but copies the page setup, so later
  // changes to the view's settings do not reach a printout already made.
  EditorPrintout(wxStyledTextCtrl* edit, const wxPageSetupDialogData& setup, const wxString& title)
      : wxPrintout(title), edit_(edit), setup_(setup) {}

  // Finds where the pages start by measuring without drawing: FormatRange returns the position at
  // which the next page begins. If a text of 5000 bytes breaks at 1800 and 3500, starts_ holds 0,
  // 1800 and 3500, which makes three pages.
  void OnPreparePrinting() override {
    starts_.clear();
    wxDC* dc = GetDC();
    if (dc == nullptr) return;
    const wxRect page = PageRect(*dc);
    const int length = edit_->GetLength();
    int at = 0;
    // The body runs once even for an empty text, which so gets one page.
    do {
      starts_.push_back(at);
      const int next = edit_->FormatRange(false, at, length, dc, dc, page, page);
      // Without this, a call that gets no further would add the same start for ever.
      if (next <= at) break;
      at = next;
    } while (at < length);
  }

  bool HasPage(int page) override { return page >= 1 && page <= static_cast<int>(starts_.size()); }

  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = 1;
    *maxPage = static_cast<int>(starts_.size());
    *from = 1;
    *to = *maxPage;
  }

  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    if (dc == nullptr || !HasPage(page)) return false;
    const wxRect rect = PageRect(*dc);
    // Page numbers count from 1, starts_ from 0: page 2 begins at starts_[1]. The range runs to
    // the end of the text, but drawing stops when the page is full.
    edit_->FormatRange(true, starts_[page - 1], edit_->GetLength(), dc, dc, rect, rect);
    return true;
  }

 private:
  // The printable area inside the page setup's margins, in the DC's
  // units, with the text at its size on the screen.
  wxRect PageRect(wxDC&) {
    // This sets the DC's scale, so it must come before the margins are turned into logical units.
    // Measuring and drawing both take their rectangle from here, so their page breaks agree.
    MapScreenSizeToPage();
    return GetLogicalPageMarginsRect(setup_);
  }

  wxStyledTextCtrl* edit_;
  const wxPageSetupDialogData setup_;
  std::vector<int> starts_;
};

}  // namespace

CEditorView::CEditorView() : replaceData_(wxFR_DOWN) {}

CEditorView::~CEditorView() {
  if (replaceDialog_ != nullptr) replaceDialog_->Destroy();
}

bool CEditorView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name) {
  if (!CExRichEditView::Create(parent, id, pos, size, style, name)) return false;
  content_.Reset(GetDefaultEncoding());
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  ApplyHtmlStyles();
  SetLineNumbers(false);
  // With this code page GetTextRaw gives UTF-8, the form in which text passes between the control
  // and content_.
  edit->SetCodePage(wxSTC_CP_UTF8);
  // No one here listens to each change of the text: the control would send
  // an event up through the view, the tabs and the window for every one
  // (a Replace All of 100,000 matches, and its Undo, sends 400,000), each
  // searched for through every handler on its way. What the editor follows,
  // whether the text differs from the saved one, comes with the save-point
  // events, which this mask does not touch.
  edit->SetModEventMask(0);
  edit->Bind(wxEVT_STC_SAVEPOINTREACHED, &CEditorView::OnSavePoint, this);
  edit->Bind(wxEVT_STC_SAVEPOINTLEFT, &CEditorView::OnSavePoint, this);
  for (int command :
       {ID_EDIT_REPLACE, ID_EDIT_SELECT_ALL, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP})
    Bind(wxEVT_MENU, &CEditorView::OnCommand, this, command);
  return true;
}

void CEditorView::ApplyHtmlStyles() {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  edit->SetLexer(wxSTC_LEX_HTML);
  edit->StyleSetFont(wxSTC_STYLE_DEFAULT, MakePointFont(100, "Courier New"));
  // Copies the default style to all the others, so the font must be set before it and the colours
  // after it; a later call would wipe the colours out.
  edit->StyleClearAll();
  for (const StyleColour& style : kHtmlStyles) {
    edit->StyleSetForeground(style.style, Colour(style.colour));
    edit->StyleSetBold(style.style, style.bold);
  }
  edit->SetKeyWords(0, kHtmlTags);
  edit->SetKeyWords(1, kScriptWords);
  edit->StyleSetForeground(wxSTC_STYLE_LINENUMBER, Colour(0x2B91AF));
  edit->SetMarginType(0, wxSTC_MARGIN_NUMBER);
}

// Called by OnSavePoint with true when the text leaves its saved state and with false when it
// comes back to it.
void CEditorView::OnModifiedChanged(bool) {}

// Replaces only the kept bytes; the text in the control stays as it is.
void CEditorView::SetRawBytes(const std::string& bytes) {
  content_.SetBytes(bytes);
  OnRawBytesChanged();
}

// Called after the kept bytes were set, filled, loaded or saved.
void CEditorView::OnRawBytesChanged() {}

std::wstring CEditorView::GetDefaultEncoding() const {
  return L"UTF-8";
}

void CEditorView::GetText(wxString& out) const {
  // The length goes along with the data, so that a zero byte in the text does not end it early.
  const wxCharBuffer text = GetRichEditCtrl()->GetTextRaw();
  out = wxString::FromUTF8(text.data(), text.length());
}

bool CEditorView::IsModified() const {
  return GetRichEditCtrl()->GetModify();
}

// Replaces the whole text and leaves it unmodified, with the caret at the start. With keepUndo the
// clearing and the adding form one undo step, so a single Undo brings the old text back; without
// it the history is emptied, so Undo cannot reach the previous document.
void CEditorView::FillControl(const std::string& utf8, bool keepUndo) {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  const bool readOnly = edit->GetReadOnly();
  // A read-only control refuses changes made by code too, so the state is lifted for the filling
  // and put back afterwards.
  edit->SetReadOnly(false);
  if (keepUndo) {
    edit->BeginUndoAction();
    edit->ClearAll();
    edit->AppendTextRaw(utf8.data(), static_cast<int>(utf8.size()));
    edit->EndUndoAction();
  } else {
    edit->SetUndoCollection(false);
    edit->ClearAll();
    edit->AppendTextRaw(utf8.data(), static_cast<int>(utf8.size()));
    edit->SetUndoCollection(true);
    edit->EmptyUndoBuffer();
  }
  edit->SetReadOnly(readOnly);
  edit->GotoPos(0);
  // Must follow the filling, which with undo kept moves the control away from its save point.
  edit->SetSavePoint();
}

wxWindow* CEditorView::MessageOwner() {
  return wxGetTopLevelParent(this);
}

void CEditorView::SetContent(const std::string& bytes, const std::wstring& encoding) {
  std::string utf8;
  content_.Fill(bytes, encoding, GetDefaultEncoding(), utf8);
  OnRawBytesChanged();
  FillControl(utf8, false);
}

// FillControl runs only after the decoding has worked, so a charset that fails leaves the text and
// its history untouched. A change that works can be undone, unlike a load.
bool CEditorView::ReinterpretWithEncoding(const std::wstring& encoding) {
  std::string utf8;
  if (!content_.Reinterpret(encoding, utf8)) {
    ShowCharsetErrorMessage(wxString(encoding), MessageOwner());
    return false;
  }
  FillControl(utf8, true);
  return true;
}

// Fails in two ways. A file that does not open is reported through openError alone, without a box,
// so that the caller can tell the user; one that opens but fails while being read gets its box
// here and leaves openError as it was. In both cases the control keeps its text.
bool CEditorView::LoadFile(const wxString& path, std::error_code* openError) {
  std::string utf8;
  std::error_code error;
  const ReadFileResult read = content_.Load(PathBytes(path), GetDefaultEncoding(), utf8, error);
  if (!read.ok) {
    if (!read.opened) {
      if (openError != nullptr) *openError = error;
      return false;
    }
    ShowFileReadErrorMessage(path, wxString::FromUTF8(error.message()), MessageOwner());
    return false;
  }
  OnRawBytesChanged();
  FillControl(utf8, false);
  return true;
}

// Both failures show a box and return before the save point is set, so a text that was not saved
// still counts as modified. After a success the save point makes the control report the text as
// unmodified.
bool CEditorView::WriteText(const wxString& path, const std::wstring& encoding) {
  const wxCharBuffer text = GetRichEditCtrl()->GetTextRaw();
  const std::string utf8(text.data(), text.length());
  std::error_code error;
  switch (content_.Save(PathBytes(path), utf8, encoding, error)) {
    case SaveFailure::None:
      break;
    case SaveFailure::Charset:
      ShowCharsetErrorMessage(wxString(encoding), MessageOwner());
      return false;
    case SaveFailure::File:
      ShowFileSaveErrorMessage(path, wxString::FromUTF8(error.message()), MessageOwner());
      return false;
  }
  GetRichEditCtrl()->SetSavePoint();
  OnRawBytesChanged();
  return true;
}

bool CEditorView::SaveFile(const wxString& path) {
  return WriteText(path, content_.encoding());
}

bool CEditorView::SaveFileWithEncoding(const wxString& path, const std::wstring& encoding) {
  return WriteText(path, encoding);
}

void CEditorView::SetLineNumbers(bool shown) {
  lineNumbers_ = shown;
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  // Measured in the line-number style, with room for five digits and some space; the width does
  // not grow with the text. Width 0 hides the margin.
  edit->SetMarginWidth(0, shown ? edit->TextWidth(wxSTC_STYLE_LINENUMBER, "_99999") : 0);
  // No selection margin.
  edit->SetMarginWidth(1, 0);
}

bool CEditorView::HasLineNumbers() const {
  return lineNumbers_;
}

void CEditorView::GoToLine(int line) {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  const int index = std::max(0, line - 1);
  edit->GotoLine(index);
  edit->SetFirstVisibleLine(std::max(0, index - edit->LinesOnScreen() / 3));
}

void CEditorView::OnSavePoint(wxStyledTextEvent& event) {
  OnModifiedChanged(event.GetEventType() == wxEVT_STC_SAVEPOINTLEFT);
}

void CEditorView::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_EDIT_REPLACE:
      ShowReplaceDialog();
      break;
    case ID_EDIT_SELECT_ALL:
      GetRichEditCtrl()->SelectAll();
      break;
    case ID_FILE_PRINT:
      Print();
      break;
    case ID_FILE_PRINT_PREVIEW:
      PrintPreview();
      break;
    case ID_FILE_PRINT_SETUP:
      PageSetup();
      break;
    default:
      event.Skip();
  }
}

// The dialog is modeless and there is one per view: a second call raises the open one. Its find
// text is taken from the selection only when the dialog is made, and only if the selection has no
// line break; otherwise the last text stays, since replaceData_ outlives each dialog.
void CEditorView::ShowReplaceDialog() {
  if (replaceDialog_ == nullptr) {
    const wxString selected = GetRichEditCtrl()->GetSelectedText();
    if (!selected.empty() && selected.find('\n') == wxString::npos) replaceData_.SetFindString(selected);
    replaceDialog_ =
        new wxFindReplaceDialog(this, &replaceData_, "Replace", wxFR_REPLACEDIALOG | wxFR_NOUPDOWN);
    for (auto type :
         {wxEVT_FIND, wxEVT_FIND_NEXT, wxEVT_FIND_REPLACE, wxEVT_FIND_REPLACE_ALL, wxEVT_FIND_CLOSE})
      replaceDialog_->Bind(type, &CEditorView::OnReplaceDialog, this);
  }
  replaceDialog_->Show();
  replaceDialog_->Raise();
}

namespace {

// The direction flag is not carried over, because the searches here run forward only.
int SearchFlags(int flags) {
  int search = 0;
  if (flags & wxFR_MATCHCASE) search |= wxSTC_FIND_MATCHCASE;
  if (flags & wxFR_WHOLEWORD) search |= wxSTC_FIND_WHOLEWORD;
  return search;
}

}  // namespace

// Searches from the selection to the end and, if that finds nothing, through the whole text, so
// that matches before the start or across it are found too. With fromSelectionStart the selection
// itself can match; without it the search begins behind it. When the only occurrence is already
// selected, the second pass selects it again.
bool CEditorView::FindFromSelection(const wxString& what, int flags, bool fromSelectionStart) {
  if (what.empty()) return false;
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  const int start = fromSelectionStart ? edit->GetSelectionStart() : edit->GetSelectionEnd();
  edit->SetSearchFlags(SearchFlags(flags));
  edit->SetTargetStart(start);
  edit->SetTargetEnd(edit->GetLength());
  int found = edit->SearchInTarget(what);
  if (found < 0) {
    edit->SetTargetStart(0);
    edit->SetTargetEnd(edit->GetLength());
    found = edit->SearchInTarget(what);
  }
  if (found < 0) return false;
  // A successful search moves the target onto the match, so the target's ends are the match's
  // ends.
  edit->SetSelection(edit->GetTargetStart(), edit->GetTargetEnd());
  edit->EnsureCaretVisible();
  return true;
}

// Goes through the text once, as one undo step, and returns the number of replacements. An empty
// search text is refused, as it gives nothing to look for.
int CEditorView::ReplaceAll(const wxString& what, const wxString& with, int flags) {
  if (what.empty()) return 0;
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  edit->SetSearchFlags(SearchFlags(flags));
  int count = 0;
  int from = 0;
  edit->BeginUndoAction();
  for (;;) {
    edit->SetTargetStart(from);
    // The length is read again each time, because every replacement may change it.
    edit->SetTargetEnd(edit->GetLength());
    if (edit->SearchInTarget(what) < 0) break;
    const int replaced = edit->ReplaceTarget(with);
    // Going on behind the new text keeps a replacement from being replaced again. With "a"
    // replaced by "aa" in "aa", from becomes 2, then 4; the loop ends with "aaaa" and a count of
    // 2. Starting again from 0 would not end.
    from = edit->GetTargetStart() + replaced;
    ++count;
  }
  edit->EndUndoAction();
  return count;
}

void CEditorView::OnReplaceDialog(wxFindDialogEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_FIND_CLOSE) {
    replaceDialog_->Destroy();
    // Makes the next ShowReplaceDialog create a new dialog instead of showing the destroyed one.
    replaceDialog_ = nullptr;
    return;
  }
  const wxString what = event.GetFindString();
  const int flags = event.GetFlags();
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  if (type == wxEVT_FIND_REPLACE_ALL) {
    ReplaceAll(what, event.GetReplaceString(), flags);
    return;
  }
  if (type == wxEVT_FIND_REPLACE) {
    // The selection is replaced when it is an occurrence, then the next
    // one is selected.
    const int start = edit->GetSelectionStart();
    // The search is confined to the selection and must cover it from end to end: when "cat" is
    // sought, a selected "cats" is not replaced.
    edit->SetSearchFlags(SearchFlags(flags));
    edit->SetTargetStart(start);
    edit->SetTargetEnd(edit->GetSelectionEnd());
    if (start != edit->GetSelectionEnd() && edit->SearchInTarget(what) == start &&
        edit->GetTargetEnd() == edit->GetSelectionEnd()) {
      const int replaced = edit->ReplaceTarget(event.GetReplaceString());
      // The caret goes behind the new text, since the search below starts at the selection's end
      // and should not begin inside the replacement.
      edit->SetSelection(start + replaced, start + replaced);
    }
  }
  // Find, Find Next and Replace all end here; Replace All and closing have returned before.
  if (!FindFromSelection(what, flags, false)) ShowNotFoundMessage(what);
}

// The print data and page setup are made on first use and kept for later printing, previews and
// page setup. A cancelled or failed job leaves the kept print data as it was.
void CEditorView::Print() {
  if (!printData_) printData_ = std::make_unique<wxPrintData>();
  if (!pageSetup_) pageSetup_ = std::make_unique<wxPageSetupDialogData>(*printData_);
  wxPrintDialogData data(*printData_);
  wxPrinter printer(&data);
  EditorPrintout printout(GetRichEditCtrl(), *pageSetup_, wxGetTopLevelParent(this)->GetLabel());
  if (printer.Print(this, &printout, true)) *printData_ = printer.GetPrintDialogData().GetPrintData();
}

void CEditorView::PrintPreview() {
  if (!printData_) printData_ = std::make_unique<wxPrintData>();
  if (!pageSetup_) pageSetup_ = std::make_unique<wxPageSetupDialogData>(*printData_);
  wxPrintDialogData data(*printData_);
  const wxString title = wxGetTopLevelParent(this)->GetLabel();
  // One printout draws the preview and the other serves printing from the preview window. The
  // preview owns both, so deleting it frees them as well.
  auto* preview = new wxPrintPreview(new EditorPrintout(GetRichEditCtrl(), *pageSetup_, title),
                                     new EditorPrintout(GetRichEditCtrl(), *pageSetup_, title), &data);
  if (!preview->IsOk()) {
    delete preview;
    return;
  }
  // The frame takes over the preview and deletes it on closing, so nothing is deleted here after
  // this point.
  auto* frame =
      new wxPreviewFrame(preview, wxGetTopLevelParent(this), title, wxDefaultPosition, wxSize(700, 800));
  frame->Initialize();
  frame->Show();
}

// Cancel leaves both kept objects unchanged. On OK the print data is taken from the new page
// setup, so that paper and orientation agree in the two.
void CEditorView::PageSetup() {
  if (!printData_) printData_ = std::make_unique<wxPrintData>();
  if (!pageSetup_) pageSetup_ = std::make_unique<wxPageSetupDialogData>(*printData_);
  wxPageSetupDialog dialog(this, pageSetup_.get());
  if (dialog.ShowModal() == wxID_OK) {
    *pageSetup_ = dialog.GetPageSetupData();
    *printData_ = pageSetup_->GetPrintData();
  }
}
