/*
 * Keeps one step of undo for a single-line field by watching its keys and text events. OnKeyDown
 * acts on the editing keys or swallows them, and lets the rest through to OnChar, which marks
 * printable input in typing_. OnText uses that mark to choose between extending the current typing
 * run and saving a new undo text, which UndoLastChange swaps with the current one.
 */
#include "app/controls/ex_edit.h"

#include "app/controls/control_ids.h"
#include "app/controls/control_notify.h"

CExEdit::CExEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                 const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, (style & ~wxTE_MULTILINE) | wxWANTS_CHARS), current_(value) {
  undoText_ = value;
  Bind(wxEVT_KEY_DOWN, &CExEdit::OnKeyDown, this);
  Bind(wxEVT_CHAR, &CExEdit::OnChar, this);
  Bind(wxEVT_TEXT, &CExEdit::OnText, this);
}

void CExEdit::UndoLastChange() {
  const wxString before = undoText_;
  const long caret = undoCaret_;
  undoing_ = true;
  ChangeValue(before);
  undoing_ = false;
  // The undone text becomes the next undo text before current_ is overwritten: with "ab" typed
  // into an empty field, the first call leaves "" and the second brings "ab" back.
  undoText_ = current_;
  undoCaret_ = GetInsertionPoint();
  current_ = before;
  typingRun_ = false;
  // The saved caret may lie past the end of a shorter restored text.
  SetInsertionPoint(std::min<long>(caret, GetLastPosition()));
}

void CExEdit::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (event.ControlDown() && !event.AltDown()) {
    switch (key) {
      case 'A':
        SelectAll();
        return;
      case 'C':
        Copy();
        return;
      case 'V':
        typingRun_ = false;
        Paste();
        return;
      case 'X':
        typingRun_ = false;
        Cut();
        return;
      case 'Z':
        UndoLastChange();
        return;
      default:
        break;
    }
  }
  switch (key) {
    case WXK_TAB:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
      // Kept by the field: nothing moves the keyboard elsewhere.
      return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      SendControlNotify(this, EXEN_RETURN);
      return;
    case WXK_BACK:
    case WXK_DELETE:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_HOME:
    case WXK_END:
      // Ends the run, so typing "ab", Left, then "c" undoes to "ab" and not to the empty text.
      typingRun_ = false;
      break;
    default:
      break;
  }
  event.Skip();
}

void CExEdit::OnChar(wxKeyEvent& event) {
  const int key = event.GetUnicodeKey();
  if (key == '\r' || key == '\n' || key == '\t') return;  // never inserted
  typing_ = key >= 0x20 && !event.ControlDown();
  event.Skip();
}

void CExEdit::OnText(wxCommandEvent& event) {
  event.Skip();
  if (undoing_) return;
  const wxString now = GetValue();
  if (now == current_) return;
  // A character typed right after another one joins its change.
  if (!(typing_ && typingRun_)) {
    undoText_ = current_;
    undoCaret_ = GetInsertionPoint();
  }
  // The mark is used up here, so a later change that no typed character caused starts its own undo
  // step.
  typingRun_ = typing_;
  typing_ = false;
  current_ = now;
}
