#pragma once

// The CSS tab's text editor: a style sheet as plain text, each line with
// room above it for accented capitals (the first one shows whole). Its
// find is the program's find dialog (through the web trees' dialog
// runner), searching forward from the selection and selecting exactly the
// match, in any script; a text missing after the caret is reported the
// first time and offers to continue from the top the next time.
//
//   view->FindNext("color", false);   // selects the next "color"
//
// User-interface thread only.

#include <string>
#include <string_view>

#include "app/controls/ex_rich_edit_view.h"

class CQVWebToolCssEditView : public CExRichEditView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolCssEditView);

 public:
  CQVWebToolCssEditView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The whole text.
  wxString GetText() const;
  // The whole text as the editor holds it (UTF-8), read in place: no copy,
  // valid until the text next changes.
  std::string_view GetTextBytes() const;
  // Replaces the text; the editor's undo history starts anew, so Ctrl+Z
  // never brings back a text loaded before.
  void LoadText(const wxString& text);
  // The same with the text as UTF-8 bytes (as GetTextBytes gives them).
  void LoadTextBytes(const std::string& bytes);

  // Grows with every change of the text (typing, undo and redo, a load);
  // the same value read twice means the text did not change in between.
  unsigned long GetChangeCount() const { return m_nChangeCount; }

  // Find with the dialog, preset with the last find text; on OK searches
  // for the typed text and keeps the dialog's "Match case".
  void OnEditFind();
  // F3: the last find text again.
  void OnFindNextKey() override;
  // Searches forward from the selection and selects a match. None: the
  // "not found" message, or for the text searched last the question
  // whether to continue from the top (Yes: the search from the start).
  // An empty text does nothing. True when a match was selected.
  bool FindNext(const wxString& text, bool matchCase);

  wxString m_strLastFindText;
  int m_bMatchCase = 0;

  // Where text stands in bytes (UTF-8) at or after byte from, every
  // character compared case-folded (as Unicode folds it: "\u00E9" finds
  // "\u00C9"): the match's byte range [start, end); false for none.
  static bool FindCaseFolded(std::string_view bytes, int from, const wxString& text, int& start, int& end);
  // How many pixels the tallest common letters of font (accented
  // capitals, "€", brackets) stand above the font's ascent, at most half
  // its height: the room each line gets above it.
  static int InkAboveAscent(const wxFont& font);

 private:
  unsigned long m_nChangeCount = 0;
};
